/*
 * Builds the tray window's column and keeps it in step with the shared sources. The constructor
 * lays out the header, the update slot, the permissions slot, the model card, the toggles card,
 * the recent slot and the footer, then connects each source's change signal to the parts it feeds.
 * Every update asks presentation() for a fresh MenuBarPresentation, so the widgets hold nothing
 * beyond what they show. Cards that come and go are rebuilt whole into hidden slots by fill(),
 * which also redoes the tab order. The header, the model card and the switches are updated in
 * place.
 */
#include "ui/menubar/MenuBarView.h"

#include "ai/AIStatus.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/HistoryStore.h"
#include "core/Permissions.h"
#include "ui/brand/BrandMark.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/widgets/ElidedLabel.h"
#include "ui/kit/widgets/KeyCap.h"
#include "ui/kit/widgets/SwitchToggle.h"
#include "ui/menubar/MenuBarButton.h"
#include "ui/menubar/MenuBarCard.h"
#include "ui/menubar/MenuBarHeaderBox.h"
#include "ui/menubar/MenuBarMotion.h"
#include "ui/menubar/MenuBarPresentation.h"
#include "ui/menubar/MenuBarRecentRow.h"
#include "ui/menubar/MenuBarRules.h"
#include "ui/menubar/MenuBarTokens.h"
#include "ui/shared/StatusDot.h"
#include "updates/Updater.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace nolvea {

namespace {

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color,
                  QWidget* parent = nullptr) {
    // Plain-text format means markup in the string is shown as typed, and the colour comes through
    // the palette's WindowText.
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

ElidedLabel* elided(const QString& text, const QFont& font, const QColor& color) {
    // Coloured the same way as textLabel, for a label that keeps the full text and shows what
    // fits.
    auto* label = new ElidedLabel;
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    label->setFullText(text);
    return label;
}

// A symbol in a frame of `frame` pixels wide; it says nothing to a screen reader.
QLabel* symbolLabel(const QString& symbol, int side, const QColor& color, int frame) {
    auto* label = new QLabel;
    label->setFixedWidth(frame);
    label->setAlignment(Qt::AlignCenter);
    // The pixmap is drawn once, at the label's device pixel ratio when it is created.
    label->setPixmap(Symbols::pixmap(symbol, side, color, label->devicePixelRatioF()));
    label->setAccessibleName(QString());
    label->setAccessibleDescription(QString());
    return label;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0); // the owner's own margins pad it
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* row(int spacing) {
    // The row is made without an owner; the caller adds it to a parent layout.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

MenuBarPresentation MenuBarView::presentation() const {
    // A footer place counts as reachable when its callback is set. Quit is not part of this check
    // because it is always offered.
    const MenuBarRules::Reachable reachable{bool(m_actions.openHistory),
                                            bool(m_actions.openSettings), bool(m_actions.runDemo)};
    return MenuBarPresentation::of(MenuBarInputs::of(m_sources, reachable));
}

MenuBarView::MenuBarView(Sources sources, MenuBarActions actions, QWidget* parent)
    : QWidget(parent)
    , m_sources(sources)
    , m_actions(std::move(actions)) {
    setAccessibleName(QStringLiteral("Nolvea"));
    setFixedWidth(MenuBarTokens::kWidth);
    setContentsMargins(14, 14, 14, 14);
    auto* layout = column(this, 12);
    // Makes an empty, hidden holder with a bare column; fill() later either puts a card in it or
    // leaves it hidden.
    auto slot = [] {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        w->hide();
        return w;
    };
    m_header = new MenuBarHeaderBox(buildHeader());
    layout->addWidget(m_header);
    layout->addWidget(m_updateSlot = slot());
    layout->addWidget(m_permissionsSlot = slot());
    layout->addWidget(buildModelCard());
    layout->addWidget(buildTogglesCard());
    layout->addWidget(m_recentSlot = slot());
    layout->addWidget(buildFooter());

    // Each signal refreshes only what it feeds. A change of stage touches the header, the mark and
    // the key cap's pressed look; a change of mode touches the header and the mark.
    AppState& state = m_sources.state;
    connect(&state, &AppState::stageChanged, this, [this] {
        updateHeader();
        updateBrandMark();
        // The key cap is rebuilt only by updateKeyCap; this line flips the pressed look of the cap
        // already shown.
        if (m_keyCap) m_keyCap->setPressed(presentation().keyPressed);
    });
    connect(&state, &AppState::modeChanged, this, [this] {
        updateHeader();
        updateBrandMark();
    });
    connect(&state, &AppState::statusTextChanged, this, &MenuBarView::updateHeader);
    connect(&state, &AppState::levelsChanged, this, [this] {
        // Level samples arrive often, so the mark is redrawn only while the window is visible;
        // showEvent catches it up when the window appears.
        if (isVisible()) updateBrandMark();
    });
    connect(&m_sources.settings, &AppSettings::hotkeyChanged, this, [this] {
        updateHeader();
        updateKeyCap();
    });
    connect(&m_sources.settings, &AppSettings::modelChanged, this, &MenuBarView::updateModelCard);
    connect(&m_sources.settings, &AppSettings::aiProviderChanged, this,
            &MenuBarView::updateModelCard);
    connect(&m_sources.ai, &AIStatus::connectionChanged, this, &MenuBarView::updateModelCard);
    connect(&m_sources.ai, &AIStatus::titleChanged, this, &MenuBarView::updateModelCard);
    connect(&m_sources.permissions, &Permissions::grantedChanged, this, [this] {
        // The key's binding comes with the permissions: the header may name it now.
        updateHeader();
        rebuildPermissionsCard();
    });
    connect(&m_sources.updater, &Updater::phaseChanged, this, &MenuBarView::rebuildUpdateCard);
    connect(&m_sources.history, &HistoryStore::entriesChanged, this,
            &MenuBarView::rebuildRecentCard);

    // The widgets above were built empty and take their first content here; the key cap and the
    // switches filled themselves while they were built.
    updateHeader();
    updateBrandMark();
    updateModelCard();
    rebuildUpdateCard();
    rebuildPermissionsCard();
    rebuildRecentCard();
}

QSize MenuBarView::sizeHint() const {
    // Wrapping texts take their lines at the column's real width.
    const int height = heightForWidth(MenuBarTokens::kWidth);
    return {MenuBarTokens::kWidth, height > 0 ? height : QWidget::sizeHint().height()};
}

void MenuBarView::refreshOnAppear() {
    // Both sources check again; if anything changed, their change signals rebuild the cards.
    m_sources.permissions.refresh();
    m_sources.ai.refresh();
}

void MenuBarView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Catches up on the levels that were skipped while the window was hidden.
    updateBrandMark();
}

void MenuBarView::fill(QWidget* slot, QWidget* card) {
    auto* layout = slot->layout();
    // Deletes every widget and layout item already in the slot before adding the new card, so
    // rebuilding never stacks one card on another.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (card) layout->addWidget(card);
    // With a null card the slot stays empty and hidden, so the column's layout gives it no room.
    slot->setVisible(card != nullptr);
    // The new card's buttons must join the tab chain in the column's order.
    orderTabs();
}

QList<QWidget*> MenuBarView::tabStops() const {
    // The sections in the column's order; inside one, its widgets were made as they are read.
    QList<QWidget*> stops;
    // Only widgets placed directly in the column's layout count as sections; stretches and spacers
    // have no widget and are skipped.
    for (int i = 0; i < layout()->count(); ++i)
        if (QWidget* section = layout()->itemAt(i)->widget())
            for (QWidget* w : section->findChildren<QWidget*>())
                if (w->focusPolicy() & Qt::TabFocus) stops << w;
    return stops;
}

void MenuBarView::orderTabs() {
    const QList<QWidget*> stops = tabStops();
    // Links each stop to the next one: with stops A, B and C this sets A before B and B before C.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

QWidget* MenuBarView::firstStop() const {
    // Skips stops that are hidden, such as those in an empty slot, and stops that are disabled,
    // such as an unreachable footer button. Returns null when no stop qualifies.
    for (QWidget* w : tabStops())
        if (w->isVisibleTo(this) && w->isEnabled()) return w;
    return nullptr;
}

QWidget* MenuBarView::buildHeader() {
    auto* header = new QWidget;
    header->setContentsMargins(4, 0, 4, 0);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_mark = new BrandMark;
    m_mark->setFixedSize(38, 34);
    m_mark->setAccessibleName(QStringLiteral("Marca da Nolvea"));
    layout->addWidget(m_mark);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // Uses the brand face when it is installed, and otherwise the system face at the same size and
    // weight.
    QFont titleFont = BrandFont::isAvailable()
                          ? BrandFont::font(BrandFont::Face::semiBold, 16, QFont::DemiBold)
                          : MenuBarTokens::font(16, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    texts->addWidget(textLabel(QStringLiteral("Nolvea"), titleFont, GlassInk::primary()));
    m_status = textLabel(QString(), MenuBarTokens::font(12), GlassInk::secondary());
    m_status->setWordWrap(true);
    texts->addWidget(m_status);
    // One status gives way to the next by a cross-fade.
    m_statusChange = new ReplaceTransition(
        m_status, MenuBarMotion::spring(MenuBarMotion::Change::status), &Transitions::fade);
    layout->addLayout(texts, 1);

    m_keyCapSlot = new QHBoxLayout;
    m_keyCapSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_keyCapSlot);
    updateKeyCap();
    return header;
}

void MenuBarView::updateKeyCap() {
    // The cap is replaced rather than edited: the old one is deleted, which removes it from the
    // slot, and a new one is built with the current label and pressed state.
    delete m_keyCap;
    const MenuBarPresentation p = presentation();
    m_keyCap = new KeyCap(p.keyCap, 26, p.keyPressed);
    m_keyCap->setAccessibleName(p.keyCapName);
    m_keyCapSlot->addWidget(m_keyCap);
}

void MenuBarView::updateHeader() {
    const QString line = presentation().statusLine;
    // An unchanged line returns early, so repeating a status never starts the cross-fade.
    if (line == m_status->text()) return;
    m_statusChange->aboutToChange();
    m_status->setText(line);
}

void MenuBarView::updateBrandMark() {
    m_mark->setInputs(presentation().brandMark);
}

QWidget* MenuBarView::buildModelCard() {
    auto* card = new MenuBarCard;
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The dot starts at the current connection; both titles start empty and updateModelCard fills
    // them from the constructor.
    m_dot = new StatusDot(presentation().connection);
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_aiTitle = elided(QString(), MenuBarTokens::font(12, QFont::DemiBold), GlassInk::primary());
    m_modelLine = elided(QString(), MenuBarTokens::monospace(11), GlassInk::secondary());
    texts->addWidget(m_aiTitle);
    texts->addWidget(m_modelLine);
    layout->addLayout(texts, 1);
    return card;
}

void MenuBarView::updateModelCard() {
    const MenuBarPresentation p = presentation();
    m_dot->setConnection(p.connection);
    m_aiTitle->setFullText(p.aiTitle);
    m_modelLine->setFullText(p.modelLine);
}

QWidget* MenuBarView::buildTogglesCard() {
    auto* card = new MenuBarCard;
    auto* layout = column(card, 10);
    AppSettings& settings = m_sources.settings;
    const auto& rows = MenuBarRules::switches();
    for (size_t i = 0; i < rows.size(); ++i) {
        const MenuBarRules::SwitchRow& spec = rows[i];
        const QString symbolName = spec.symbol;
        auto* line = row(10);
        auto* symbol = new QLabel;
        symbol->setFixedWidth(18);
        symbol->setAlignment(Qt::AlignCenter);
        line->addWidget(symbol);
        line->addWidget(textLabel(spec.title, MenuBarTokens::font(13), GlassInk::primary()), 1);
        auto* toggle = new SwitchToggle(spec.title);
        line->addWidget(toggle);
        layout->addLayout(line);

        // The symbol's colour follows the switch, the old one shrinking away as the new grows.
        auto* swap =
            new ReplaceTransition(symbol, MenuBarMotion::spring(MenuBarMotion::Change::toggle),
                                  &MenuBarMotion::toggleSymbol);
        // Shared, mutable memory of the state last drawn. It is empty until the first show(), so
        // the first drawing skips the transition.
        const auto shownOn = std::make_shared<std::optional<bool>>();
        const auto show = [this, i, symbol, toggle, symbolName, swap, shownOn] {
            // The value is read back from the settings through presentation(), so the switch
            // mirrors the stored value even when something else changed it.
            const bool on = presentation().switches[qsizetype(i)].on;
            // Setting the value the switch already has emits no toggled signal; a different value
            // emits toggled, which writes that same value back to the settings.
            toggle->setChecked(on);
            // Only a change between on and off redraws the symbol and starts its transition.
            if (*shownOn == on) return;
            if (shownOn->has_value()) swap->aboutToChange();
            *shownOn = on;
            symbol->setPixmap(Symbols::pixmap(symbolName, 12,
                                              on ? Brand::roxoClaro() : GlassInk::secondary(),
                                              symbol->devicePixelRatioF()));
        };
        show();
        const BoundSetting<bool> setting = spec.setting;
        // A click writes the setting. The setting's changed signal then runs show(), which
        // confirms the switch and swaps the symbol's colour.
        connect(toggle, &QAbstractButton::toggled, this,
                [setting, &settings](bool on) { setting.write(settings, on); });
        // The toggle is the connection's context, so the connection ends when the toggle is
        // deleted.
        connect(&settings, *setting.changed, toggle, show);
    }
    return card;
}

void MenuBarView::rebuildUpdateCard() {
    const auto offer = presentation().update;
    // Without an offer, the slot is emptied and hidden.
    if (!offer) return fill(m_updateSlot, nullptr);
    auto* card = new MenuBarCard;
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(symbolLabel(QStringLiteral("sparkles"), 14, Brand::roxoClaro(), 20));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(
        elided(offer->title, MenuBarTokens::font(12, QFont::DemiBold), GlassInk::primary()));
    texts->addWidget(elided(offer->notes, MenuBarTokens::font(11), GlassInk::secondary()));
    layout->addLayout(texts, 1);
    auto* install = new MenuBarButton(QStringLiteral("Atualizar"), QString(), false,
                                      MenuBarButton::Size::small, Brand::roxo());
    install->setAccessibleName(QStringLiteral("Atualizar para a versão ") + offer->release.version);
    // Captured by value because offer is local to this call and the click handler outlives it.
    const UpdateRelease release = offer->release;
    connect(install, &QAbstractButton::clicked, this,
            [this, release] { m_sources.updater.install(release); });
    layout->addWidget(install);
    fill(m_updateSlot, card);
}

void MenuBarView::rebuildPermissionsCard() {
    const auto missing = presentation().missingPermissions;
    if (missing.isEmpty()) return fill(m_permissionsSlot, nullptr);
    // The heading is orange, and the card's backing is a 12% tint of the same orange.
    const QColor orange(255, 149, 0);
    auto* card = new MenuBarCard(Brand::withOpacity(orange, 0.12));
    auto* layout = column(card, 8);
    auto* heading = row(6);
    heading->addWidget(
        symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 12, orange, 14));
    heading->addWidget(textLabel(QStringLiteral("Faltam permissões"),
                                 MenuBarTokens::font(12, QFont::DemiBold), orange),
                       1);
    layout->addLayout(heading);
    for (const PermissionRow& r : missing) {
        auto* line = row(8);
        line->addWidget(symbolLabel(r.symbol, 12, GlassInk::primary(), 18));
        line->addWidget(textLabel(r.name, MenuBarTokens::font(12), GlassInk::primary()), 1);
        auto* allow = new MenuBarButton(QStringLiteral("Permitir"), QString(), false,
                                        MenuBarButton::Size::small, Brand::roxo());
        allow->setAccessibleName(QStringLiteral("Permitir ") + r.name);
        // Each button requests its own kind. A grant fires grantedChanged, which rebuilds this
        // card without that row.
        const PermissionKind kind = r.kind;
        connect(allow, &QAbstractButton::clicked, this,
                [this, kind] { m_sources.permissions.request(kind); });
        line->addWidget(allow);
        layout->addLayout(line);
    }
    fill(m_permissionsSlot, card);
}

void MenuBarView::rebuildRecentCard() {
    const auto rows = presentation().recent;
    if (rows.isEmpty()) return fill(m_recentSlot, nullptr);
    auto* card = new MenuBarCard;
    auto* layout = column(card, 8);
    QFont headingFont = MenuBarTokens::font(10, QFont::DemiBold);
    layout->addWidget(textLabel(QStringLiteral("Recentes"), headingFont, GlassInk::secondary()));
    for (const MenuBarRules::RecentRow& r : rows) {
        auto* button = new MenuBarRecentRow(r.symbol, r.output);
        const QString output = r.output;
        // Captures the full output rather than the clipped preview, so a copy gives the whole
        // text.
        connect(button, &QAbstractButton::clicked, this, [output] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(output);
        });
        layout->addWidget(button);
    }
    fill(m_recentSlot, card);
}

QWidget* MenuBarView::buildFooter() {
    auto* footer = new QWidget;
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Buttons follow the order of MenuBarRules::footer, and the stretch added before Demo pushes
    // Demo and Quit to the right end.
    for (const MenuBarRules::FooterButton& b : presentation().footer) {
        if (b.action == MenuBarRules::Action::demo) layout->addStretch(1);
        auto* button =
            new MenuBarButton(b.title, b.symbol, b.iconOnly, MenuBarButton::Size::regular);
        button->setToolTip(b.tooltip);
        button->setAccessibleDescription(b.tooltip);
        button->setEnabled(b.enabled);
        std::function<void()> action;
        switch (b.action) {
        case MenuBarRules::Action::history:
            action = m_actions.openHistory;
            break;
        case MenuBarRules::Action::settings:
            action = m_actions.openSettings;
            break;
        case MenuBarRules::Action::demo:
            action = m_actions.runDemo;
            break;
        case MenuBarRules::Action::quit:
            action = m_actions.quit;
            break;
        }
        // An unset callback connects nothing; such a button is also disabled, since reachability
        // was derived from the same callbacks.
        if (action) connect(button, &QAbstractButton::clicked, this, [action] { action(); });
        layout->addWidget(button);
    }
    return footer;
}

} // namespace nolvea

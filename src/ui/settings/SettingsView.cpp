#include "ui/settings/SettingsView.h"

#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/TabOrder.h"
#include "ui/settings/PaneTransition.h"
#include "ui/settings/PaneTransitionMotion.h"
#include "ui/settings/panes/AISettings.h"
#include "ui/settings/panes/AboutSettings.h"
#include "ui/settings/panes/AgentSettings.h"
#include "ui/settings/panes/GeneralSettings.h"
#include "ui/settings/panes/IntegrationsSettings.h"
#include "ui/settings/panes/VocabularySettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nolvea {

namespace {

QWidget* padded(QWidget* pane) {
    auto* frame = new QWidget;
    frame->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(frame);
    const int m = SettingsView::kPanePadding;
    layout->setContentsMargins(m, m, m, m);
    layout->addWidget(pane);
    layout->addStretch(1);
    return frame;
}

// A section's symbol in the accent, and in the selection's text colour on the selected row,
// where the accent would vanish into the selection.
QIcon sidebarIcon(const QString& symbol, const QPalette& palette) {
    constexpr int kSide = 16;
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap normal = Symbols::pixmap(symbol, kSide, palette.color(QPalette::Highlight), ratio);
        QPixmap selected =
            Symbols::pixmap(symbol, kSide, palette.color(QPalette::HighlightedText), ratio);
        if (normal.isNull()) {
            // Keeps the titles lined up when a symbol has no drawing.
            normal = QPixmap(QSize(kSide, kSide) * ratio);
            normal.setDevicePixelRatio(ratio);
            normal.fill(Qt::transparent);
            selected = normal;
        }
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(selected, QIcon::Selected);
    }
    return icon;
}

} // namespace

QPalette SettingsView::lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, Brand::chao());
    p.setColor(QPalette::Base, Brand::folha());
    p.setColor(QPalette::AlternateBase, Brand::chao());
    p.setColor(QPalette::Button, Brand::folha());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, Brand::tinta());
    p.setColor(QPalette::PlaceholderText, Brand::suave());
    p.setColor(QPalette::Highlight, Brand::roxo());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, Brand::roxoTexto());
    p.setColor(QPalette::ToolTipBase, Brand::folha());
    p.setColor(QPalette::ToolTipText, Brand::tinta());
    p.setColor(QPalette::Disabled, QPalette::Text, Brand::suave());
    p.setColor(QPalette::Disabled, QPalette::WindowText, Brand::suave());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, Brand::suave());
    return p;
}

SettingsView::SettingsView(SettingsServices services, SettingsActions actions, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_actions(std::move(actions)) {
    setPalette(lightPalette());
    setFont(SettingsText::windowFont());
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildSidebar());
    row->addLayout(buildDetail(), 1);

    m_sidebar->setCurrentRow(0);
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) {
            // There is always a chosen section.
            m_sidebar->setCurrentRow(int(m_section));
            return;
        }
        setSection(SettingsSections::allCases().at(size_t(row)));
    });
    // A screen reader selects a row without making it current: the selection chooses too.
    connect(m_sidebar->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                const QModelIndexList rows = selected.indexes();
                if (!rows.isEmpty()) {
                    setSection(SettingsSections::allCases().at(size_t(rows.back().row())));
                    return;
                }
                if (!m_sidebar->selectionModel()->hasSelection())
                    m_sidebar->setCurrentRow(int(m_section), QItemSelectionModel::ClearAndSelect);
            });
    showPane();
    // Panes build rows again as the settings change (another provider's fields, the servers
    // read anew): Tab still goes down the pane as drawn.
    TabOrder::followLayout(this);
}

// The sections, each with its symbol, on a shade darker than the pane.
QListWidget* SettingsView::buildSidebar() {
    m_sidebar = new QListWidget(this);
    m_sidebar->setAccessibleName(QStringLiteral("Seções"));
    m_sidebar->setFixedWidth(kSidebarWidth);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setIconSize({16, 16});
    m_sidebar->setSpacing(2);
    m_sidebar->setFont(SettingsText::systemFont(13, QFont::Medium));
    QPalette sp = lightPalette();
    sp.setColor(QPalette::Base, Brand::chao().darker(104));
    m_sidebar->setPalette(sp);
    for (Section s : SettingsSections::allCases()) {
        auto* item = new QListWidgetItem(sidebarIcon(SettingsSections::symbol(s), sp),
                                         SettingsSections::title(s));
        item->setSizeHint({kSidebarWidth - 8, 30});
        m_sidebar->addItem(item);
    }
    return m_sidebar;
}

// The chosen section's title over the scrolling column that holds its pane.
QVBoxLayout* SettingsView::buildDetail() {
    auto* detail = new QVBoxLayout;
    detail->setSpacing(0);
    m_title = SettingsText::label({}, SettingsText::font(SettingsText::Style::cardTitle),
                                  Brand::tinta(), this);
    m_title->setContentsMargins(kPanePadding, 14, kPanePadding, 0);
    detail->addWidget(m_title);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from the sidebar straight to the pane's first control; the column scrolls to
    // whichever control has the keyboard.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    detail->addWidget(m_scroll, 1);
    return detail;
}

void SettingsView::setSection(Section section) {
    if (section == m_section) return;
    m_section = section;
    // One selected row, the chosen one, however the choice was made.
    m_sidebar->setCurrentRow(int(section), QItemSelectionModel::ClearAndSelect);
    showPane();
    Q_EMIT sectionChanged(section);
}

void SettingsView::showPane() {
    QWidget* column = m_scroll->viewport();
    const bool animated = PaneTransitionMotion::animates(FrameClock::shared().reduceMotion(),
                                                         m_scroll->widget() && column->isVisible());
    // The column as it looks now, a switch under way included.
    const QPixmap before = animated ? column->grab() : QPixmap();
    delete m_transition;
    m_title->setText(SettingsSections::title(m_section));
    m_title->setAccessibleName(SettingsSections::title(m_section));
    m_pane = makePane(m_section, m_services, m_actions);
    QWidget* frame = padded(m_pane);
    frame->setAccessibleName(SettingsSections::title(m_section));
    // The old pane goes with its frame: a fresh pane starts from its own defaults.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(frame);
    column->setAutoFillBackground(true);
    column->setPalette(lightPalette());
    if (animated) m_transition = new PaneTransition(column, before, frame);
}

QWidget* SettingsView::makePane(Section section, const SettingsServices& services,
                                const SettingsActions& actions) {
    switch (section) {
    case Section::general:
        return new GeneralSettings(services.settings, services.permissions,
                                   services.speechModelDownload, actions);
    case Section::ai:
        return new AISettings(services.settings, services.aiStatus, services.warmup);
    case Section::vocabulary:
        return new VocabularySettings(services.settings);
    case Section::agent:
        return new AgentSettings(services.settings, services.tts, services.speaker, services.mcp);
    case Section::integrations:
        return new IntegrationsSettings(services.mcp, services.google);
    case Section::about:
        break;
    }
    return new AboutSettings(services.settings, services.updater, services.speechModelDownload);
}

QWidget* SettingsView::previewSection(Section section, const SettingsServices& services) {
    QWidget* frame = padded(makePane(section, services, {}));
    frame->setPalette(lightPalette());
    frame->setFont(SettingsText::windowFont());
    frame->setAutoFillBackground(true);
    return frame;
}

} // namespace nolvea

/*
 * Builds the permissions page: a row for each Permissions::Kind between rules, and a note on where
 * each permission comes from. Each row's right side is a stacked layout with the Permitir button
 * at index 0 and the Permitido label at index 1. render() picks the index from isGranted and runs
 * on every grantedChanged. A change of index is animated: a still picture of the old state swaps
 * out while a PoseEffect brings the new one in. One spring per kind drives both, and step()
 * advances it on each frame.
 */
#include "ui/onboarding/pages/PermissionsStep.h"

#include "support/RawEnum.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/StillPicture.h"
#include "ui/kit/paint/Regua.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/InlineMarkdown.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/onboarding/OnboardingSymbolLabel.h"
#include "ui/shared/HotkeyRouteTexts.h"
#include "ui/shared/PermissionRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace nolvea {

PermissionsStep::PermissionsStep(Permissions& permissions, QWidget* parent)
    : OnboardingPage(parent)
    , m_permissions(permissions) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildTitle(QStringLiteral("Permissões"),
                                 QStringLiteral("A Nolvea confere cada uma no sistema. O "
                                                "áudio e o texto nunca saem do seu "
                                                "computador.")));
    auto* list = new QVBoxLayout;
    list->setContentsMargins(0, 6, 0, 0);
    list->setSpacing(0);
    list->addWidget(new Regua(true, this));
    // allCases gives one row per kind, and each row is followed by a thin rule under it.
    for (Permissions::Kind kind : allCases<Permissions::Kind>()) {
        list->addWidget(buildRow(kind));
        list->addWidget(new Regua(false, this));
    }
    layout->addLayout(list);
    layout->addWidget(buildNote());
    layout->addStretch(1);

    // The driver calls step() each frame; render() starts it by animating a row's spring.
    m_driver = new FrameDriver(this, [this](double dt) { return step(dt); });
    connect(&permissions, &Permissions::grantedChanged, this, &PermissionsStep::render);
    render();
}

// A permission's row: its symbol and texts, and "Permitir" or "Permitido".
QWidget* PermissionsStep::buildRow(Permissions::Kind kind) {
    const PermissionRow& permission = PermissionRows::of(kind);
    const QString title = permission.name;
    // Where the desktop hands the key over, the permission is that.
    const QString detail =
        kind == Permissions::Kind::inputMonitoring
            ? HotkeyRouteTexts::inputMonitoringDetail(m_permissions.hotkeyBinding())
            : *permission.purpose;
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 16, 0, 16);
    h->setSpacing(14);
    QLabel* icon = OnboardingFonts::symbol(permission.symbol, 20, Brand::tinta(), row);
    icon->setFixedWidth(28);
    h->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(OnboardingFonts::label(
        title, OnboardingFonts::brand(17, OnboardingFonts::Weight::bold), Brand::tinta(), row));
    texts->addWidget(OnboardingFonts::label(
        detail, OnboardingFonts::brand(13, OnboardingFonts::Weight::regular), Brand::suave(), row));
    h->addLayout(texts, 1);
    auto* state = new QWidget(row);
    auto* stack = new QStackedLayout(state);
    auto* allow = new SiteButton(QStringLiteral("Permitir"), SiteKit::Kind::primary,
                                 SiteKit::Size::regular, state);
    allow->setAccessibleName(QStringLiteral("Permitir ") + title);
    // The click only calls request(); the row changes when grantedChanged leads render() to a new
    // index.
    connect(allow, &QAbstractButton::clicked, this, [this, kind] { m_permissions.request(kind); });
    auto* granted = new OnboardingSymbolLabel(
        QStringLiteral("checkmark"), Brand::verde(), QStringLiteral("Permitido"),
        {.font = OnboardingFonts::brand(13, OnboardingFonts::Weight::semibold),
         .color = Brand::verde(),
         .symbolSide = 12},
        state);
    granted->textLabel()->setWordWrap(false);
    granted->setAccessibleName(title + QStringLiteral(": Permitido"));
    // The order of these two lines fixes the indexes that render() and showsGranted() rely on: 0
    // is the button, 1 is Permitido.
    stack->addWidget(allow);
    stack->addWidget(granted);
    m_states[kind] = stack;
    h->addWidget(state);
    return row;
}

// Where each permission comes from on this desktop.
QWidget* PermissionsStep::buildNote() {
    auto* note = new QLabel(this);
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    note->setFont(OnboardingFonts::brand(13, OnboardingFonts::Weight::regular));
    QPalette pal = note->palette();
    pal.setColor(QPalette::WindowText, Brand::suave());
    note->setPalette(pal);
    const QString noteText =
        QStringLiteral("Permitir liga a acessibilidade da área de trabalho, a mesma que os "
                       "leitores de tela usam; ") +
        HotkeyRouteTexts::inputMonitoringSource(m_permissions.hotkeyBinding()) +
        QStringLiteral(". Calendário, lembretes e contatos são arquivos seus, sem pedido.");
    note->setText(InlineMarkdown::toHtml(noteText));
    // The accessible name is the note's plain text with the markdown asterisks removed, or empty
    // when the converted text is empty.
    note->setAccessibleName(note->text().isEmpty() ? QString() : QString(noteText).remove(u'*'));
    return note;
}

PermissionsStep::~PermissionsStep() {
    leaveScreen();
}

bool PermissionsStep::showsGranted(Permissions::Kind kind) const {
    // Every kind has a stack from the constructor; at() would throw for a kind that has no row.
    return m_states.at(kind)->currentIndex() == 1;
}

bool PermissionsStep::isChanging() const {
    for (const auto& [kind, change] : m_change)
        if (!change.isSettled()) return true;
    return false;
}

void PermissionsStep::render() {
    for (auto& [kind, stack] : m_states) {
        const int index = m_permissions.isGranted(kind) ? 1 : 0;
        // Rows already showing the right state are skipped, so a repeated grantedChanged does not
        // restart their animation.
        if (stack->currentIndex() == index) continue;
        QWidget* state = stack->parentWidget();
        // A picture still leaving from an earlier, unfinished change is deleted first; when there
        // is none, the QPointer is null and nothing is deleted.
        delete m_leaving[kind].data();
        // The old state is captured as a picture only when the row can be seen and motion is not
        // reduced; otherwise the new state simply comes in.
        if (state->isVisible() && !FrameClock::shared().reduceMotion()) {
            m_leaving[kind] = StillPicture::of(stack->currentWidget(), state);
            m_leaving[kind]->show();
        }
        stack->setCurrentIndex(index);
        // The incoming widget gets a new effect for this change, and the widget takes ownership of
        // it.
        auto* effect = new PoseEffect(stack->currentWidget());
        stack->currentWidget()->setGraphicsEffect(effect);
        // The spring restarts from 0 and is animated to 1, so every change plays in full.
        m_change[kind].jump(0);
        m_driver->animate(m_change[kind], 1, Theme::morph());
    }
    // Applies the starting poses at once, without advancing time, so nothing shows the new state
    // at full size before the first frame.
    step(0);
}

bool PermissionsStep::step(double dt) {
    bool moving = false;
    for (auto& [kind, change] : m_change) {
        // advance() is called before the OR, so every spring moves each frame even after an
        // earlier one has reported movement.
        moving = change.advance(dt) || moving;
        const double p = change.value();
        QWidget* shown = m_states.at(kind)->currentWidget();
        if (auto* effect = qobject_cast<PoseEffect*>(shown->graphicsEffect()))
            effect->setPose(OnboardingMotion::swapIn(p));
        if (m_leaving[kind]) m_leaving[kind]->setPose(OnboardingMotion::swapOut(p));
        // Once a row's spring settles, its leaving picture is deleted and the shown widget loses
        // its effect, so it is drawn plainly.
        if (change.isSettled()) {
            delete m_leaving[kind].data();
            shown->setGraphicsEffect(nullptr);
        }
    }
    return moving;
}

} // namespace nolvea

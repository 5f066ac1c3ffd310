/*
 * Builds the name page: a centred title, a framed name field and a black preview bubble that shows
 * the greeting. Each edit in the field is written straight to AppSettings. The settings'
 * userNameChanged signal writes the name back into the field only when it differs, and refreshes
 * the greeting through render(). Return or Enter in the field is caught by the event filter and
 * calls the submit callback. Focus changes anywhere in the application move a spring that sets the
 * frame's border look.
 */
#include "ui/onboarding/pages/NameStep.h"

#include "core/AppSettings.h"
#include "ui/brand/BrandMark.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/SpringValue.h"
#include "ui/kit/paint/Sheet.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/SheetLooks.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/PageTexts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace nolvea {

namespace {

// The black preview bubble.
SheetLook previewBubble() {
    return {.fill = Qt::black, .radius = 26, .edge = QColor(255, 255, 255, 20), .edgeWidth = 1};
}

// The same radius is used for the frame's first look and for every look set while focus animates,
// so the corners never jump.
constexpr double kFieldRadius = 10;

} // namespace

NameStep::NameStep(AppSettings& settings, std::function<void()> onSubmit, QWidget* parent)
    : OnboardingPage(parent)
    , m_settings(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(buildTitle(QStringLiteral("Como você quer\nser chamado?"),
                                 QStringLiteral("A Nolvea usa seu nome quando conversa com você."),
                                 {.size = 48, .centred = true, .gap = 10}));
    layout->addSpacing(30);
    layout->addWidget(buildField(), 0, Qt::AlignHCenter);
    layout->addSpacing(34);
    layout->addWidget(buildPreview(), 0, Qt::AlignHCenter);
    layout->addStretch(2);

    // textEdited fires only for the person's own edits, not for setText, so writing the settings'
    // value back into the field does not echo into the settings.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_settings.setUserName(text); });
    // The callback is stored before the filter is installed, so a Return can never reach an empty
    // function.
    m_onSubmit = std::move(onSubmit);
    m_field->installEventFilter(this);
    connect(&settings, &AppSettings::userNameChanged, this, [this] {
        // Text is replaced only when it differs, so a change that comes from typing leaves the
        // field and its cursor as they are.
        if (m_field->text() != m_settings.userName()) m_field->setText(m_settings.userName());
        render();
    });
    render();
}

// The name field in its frame, whose border turns purple and a little wider while the field has
// focus, moving with the snappy spring.
QWidget* NameStep::buildField() {
    // The field is created before its frame so the lambdas below can read its focus; it moves into
    // the frame further down.
    m_field = new QLineEdit(this);
    auto* frame = new Sheet(SheetLooks::siteField(kFieldRadius, 0), this);
    const auto dress = [this, frame] {
        frame->setLook(SheetLooks::siteField(kFieldRadius, m_fieldFocus.value()));
    };
    // The driver belongs to the frame; each frame it advances the focus spring and reapplies the
    // look, and it reports whether the spring still moves.
    auto* driver = new FrameDriver(frame, [this, dress](double dt) {
        const bool moving = m_fieldFocus.advance(dt);
        dress();
        return moving;
    });
    // focusChanged fires for any focus move in the application; the spring heads for 1 only when
    // this field holds focus. The frame is the connection's context, so the connection ends with
    // it.
    connect(qApp, &QApplication::focusChanged, frame, [this, driver, dress] {
        driver->animate(m_fieldFocus, m_field->hasFocus() ? 1 : 0, Theme::snappy());
        dress();
    });
    m_field->setParent(frame);
    m_field->setPlaceholderText(QStringLiteral("Seu nome"));
    m_field->setAccessibleName(QStringLiteral("Seu nome"));
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFont(OnboardingFonts::brand(30, OnboardingFonts::Weight::bold));
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Brand::tinta());
    m_field->setPalette(pal);
    m_field->setText(m_settings.userName());
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(14, 16, 14, 16);
    frameLayout->addWidget(m_field);
    // 400 matches the preview bubble's width, so the field and the bubble line up in the column.
    frame->setFixedWidth(400);
    return frame;
}

// The black bubble that shows how the assistant greets the person.
QWidget* NameStep::buildPreview() {
    auto* bubble = new Sheet(previewBubble(), this);
    bubble->setFixedWidth(400);
    auto* row = new QHBoxLayout(bubble);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(12);
    BrandMarkInputs inputs;
    inputs.level = 0.4;
    inputs.ball = true;
    inputs.animated = true;
    inputs.glow = true;
    auto* mark = new BrandMark(inputs, bubble);
    mark->setFixedSize(30, 24);
    row->addWidget(mark);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_greeting =
        OnboardingFonts::label({}, OnboardingFonts::system(13, QFont::DemiBold), Qt::white, bubble);
    lines->addWidget(m_greeting);
    lines->addWidget(OnboardingFonts::label(
        QStringLiteral("O Tiago aprovou a proposta. Quer que eu responda?"),
        OnboardingFonts::system(12, QFont::Normal), QColor(255, 255, 255, 153), bubble));
    row->addLayout(lines, 1);
    return bubble;
}

NameStep::~NameStep() {
    leaveScreen();
    // The field's frame stops following focus before the field itself goes and gives it up.
    disconnect(qApp, nullptr, m_field->parentWidget(), nullptr);
}

bool NameStep::eventFilter(QObject* watched, QEvent* e) {
    // Return submits here and goes no further: the flow must not see it a second time.
    if (watched == m_field && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Both Return and Enter submit, and the event is reported as handled.
            m_onSubmit();
            return true;
        }
    }
    // Every other event, and every event for other objects, goes to the page's own filter.
    return OnboardingPage::eventFilter(watched, e);
}

QString NameStep::greeting() const {
    return m_greeting->text();
}

void NameStep::render() {
    m_greeting->setText(PageTexts::nameGreeting(m_settings.userName()));
}

void NameStep::appear() {
    // The flow fills in the suggested name as it comes on screen, after this page was built.
    if (m_field->text() != m_settings.userName()) m_field->setText(m_settings.userName());
    render();
    // Focus lands in the field on arrival, so typing goes straight in and the focus spring turns
    // the frame.
    m_field->setFocus();
}

} // namespace nolvea

#include "ui/onboarding/pages/WelcomeIntro.h"

#include "core/AppSettings.h"
#include "support/Clock.h"
#include "ui/brand/BrandMark.h"
#include "ui/brand/Wordmark.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/StillPicture.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/SiteKit.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/PageTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <algorithm>

namespace nolvea {

namespace {

constexpr int kMarkWidth = 150, kMarkHeight = 120, kLogoHeight = 170, kRing = 150;
constexpr double kRingUnseen = 0.001; // the ring's opacity at or below which it is not drawn

} // namespace

WelcomeIntro::WelcomeIntro(AppSettings& settings, std::function<void()> onStart, QWidget* parent)
    : OnboardingPage(parent)
    , m_settings(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    buildMark(layout);
    layout->addWidget(buildTitle(PageTexts::greetings().first(), {},
                                 {.size = 68, .centred = true, .height = 84}));
    m_text = buildText();
    layout->addWidget(m_text);
    layout->addStretch(1);
    m_buttons = buildButtons(std::move(onStart));
    layout->addWidget(m_buttons);

    // The parts come in as the welcome's timeline moves them; the title's look is its
    // word's, faded in as a whole.
    enterInTurn(
        OnboardingMotion::welcomeTimeline(PageTexts::greetings()),
        {{m_markBox, [this] { return OnboardingMotion::welcomeMark(m_markIn.value()); }},
         {titleLabel(), [this] { return titlePose(); }},
         {m_text, [this] { return OnboardingMotion::welcomeText(m_textIn.value()); }},
         {m_buttons, [this] { return OnboardingMotion::welcomeButtons(m_buttonsIn.value()); }}});
    connect(&FrameClock::shared(), &FrameClock::reduceMotionChanged, this,
            [this] { followBreath(); });
}

// The logo area: the mark centred in it, the ring drawn around the mark by the page. The mark
// enters inside a box of its size, which carries the entrance's effect: at rest the mark alone
// is then opaque on the window's ground, and its frames repaint nothing under it.
void WelcomeIntro::buildMark(QVBoxLayout* layout) {
    BrandMarkInputs inputs;
    inputs.level = 0.15;
    inputs.animated = true;
    inputs.echoes = true;
    m_markBox = new QWidget(this);
    m_markBox->setFixedSize(kMarkWidth, kMarkHeight);
    m_mark = new BrandMark(inputs, m_markBox);
    m_mark->setGeometry(m_markBox->rect());
    m_mark->setAccessibleName(QStringLiteral("Nolvea"));
    layout->addSpacing((kLogoHeight - kMarkHeight) / 2);
    layout->addWidget(m_markBox, 0, Qt::AlignHCenter);
    layout->addSpacing((kLogoHeight - kMarkHeight) / 2 + 26);
}

// "Esta é a Nolvea" and what it does.
QWidget* WelcomeIntro::buildText() {
    auto* box = new QWidget(this);
    auto* text = new QVBoxLayout(box);
    text->setContentsMargins(0, 14, 0, 0);
    text->setSpacing(10);
    auto* line = new QHBoxLayout;
    line->setSpacing(7);
    line->addStretch(1);
    line->addWidget(OnboardingFonts::label(
        QStringLiteral("Esta é a"), OnboardingFonts::brand(26, OnboardingFonts::Weight::regular),
        Brand::suave(), box));
    auto* word = new Wordmark(26, Brand::tinta(), box);
    word->setAccessibleName(Wordmark::text());
    line->addWidget(word);
    line->addStretch(1);
    text->addLayout(line);
    QLabel* description = OnboardingFonts::label(
        QStringLiteral("Fale em qualquer app e veja o texto aparecer, limpo.\nPeça tarefas e ela "
                       "faz por você. Tudo no seu computador."),
        OnboardingFonts::brand(16, OnboardingFonts::Weight::regular), Brand::suave(), box);
    description->setAlignment(Qt::AlignCenter);
    text->addWidget(description);
    return box;
}

// "Começar", and how long the flow takes.
QWidget* WelcomeIntro::buildButtons(std::function<void()> onStart) {
    auto* box = new QWidget(this);
    auto* buttons = new QVBoxLayout(box);
    buttons->setContentsMargins(0, 0, 0, 46);
    buttons->setSpacing(10);
    m_start = new SiteButton(QStringLiteral("Começar"), SiteKit::Kind::primary,
                             SiteKit::Size::large, box);
    m_start->setSymbol(QStringLiteral("arrow.right"), SiteButton::SymbolPlace::trailing);
    m_start->setAccessibleName(QStringLiteral("Começar"));
    connect(m_start, &QAbstractButton::clicked, this,
            [onStart = std::move(onStart)] { onStart(); });
    buttons->addWidget(m_start, 0, Qt::AlignHCenter);
    QLabel* time = OnboardingFonts::label(
        QStringLiteral("Leva uns 2 minutos"),
        OnboardingFonts::brand(13, OnboardingFonts::Weight::regular), Brand::chuva(), box);
    time->setAlignment(Qt::AlignCenter);
    buttons->addWidget(time);
    return box;
}

WelcomeIntro::~WelcomeIntro() {
    leaveScreen();
}

QString WelcomeIntro::titleText() const {
    return titleLabel()->text();
}

WelcomeIntro::Progress WelcomeIntro::progress() const {
    return {m_markIn.value(), m_ripple.value(), m_titleIn.value(),
            m_word.value(),   m_textIn.value(), m_buttonsIn.value()};
}

void WelcomeIntro::endEntrance() {
    m_phase = 4;
    m_ring = false;
    delete m_oldWord.data();
    for (SpringValue* v : {&m_markIn, &m_word, &m_textIn, &m_buttonsIn})
        v->jump(1);
    m_titleIn.jump(1);
    m_ripple.jump(0);
    const QString greeting =
        PageTexts::finalGreeting(m_settings.userName(), AppSettings::suggestedName());
    setTitle(greeting);
    m_mark->setBackdrop(std::nullopt);
}

void WelcomeIntro::animate(SpringValue& value, const OnboardingMotion::Curve& curve) {
    entranceDriver().animate(value, 1, curve.spring);
}

void WelcomeIntro::changeWord(const QString& word, const OnboardingMotion::Curve& curve) {
    if (word == titleLabel()->text()) return;
    // The old word leaves as a picture while the new one rises in.
    delete m_oldWord.data();
    if (isVisible() && !FrameClock::shared().reduceMotion()) {
        qobject_cast<PoseEffect*>(titleLabel()->graphicsEffect())->setPose({});
        m_oldWord = StillPicture::of(titleLabel(), this);
        m_oldWord->show();
        m_word.jump(0);
    }
    setTitle(word);
    animate(m_word, curve);
    applyEntrance();
    applyOldWord();
}

void WelcomeIntro::playBeat(const OnboardingMotion::Beat& beat) {
    using K = OnboardingMotion::Beat::Kind;
    switch (beat.kind) {
    case K::ripple:
        if (FrameClock::shared().reduceMotion()) {
            m_ripple.jump(1);
        } else {
            m_ripple = EaseOutValue(0, beat.curve.duration);
            m_ripple.retarget(1);
            entranceDriver().kick();
        }
        break;
    case K::word:
        changeWord(beat.word, beat.curve);
        break;
    case K::phase:
        m_phase = beat.phase;
        if (beat.phase == 1) {
            animate(m_markIn, beat.curve);
            m_breathes = true;
            followBreath();
        } else if (beat.phase == 2) {
            if (FrameClock::shared().reduceMotion()) {
                m_titleIn.jump(1);
            } else {
                m_titleIn = EaseOutValue(0, beat.curve.duration);
                m_titleIn.retarget(1);
                entranceDriver().kick();
            }
        } else if (beat.phase == 3) {
            animate(m_textIn, beat.curve);
            changeWord(
                PageTexts::finalGreeting(m_settings.userName(), AppSettings::suggestedName()),
                beat.curve);
        } else if (beat.phase == 4) {
            animate(m_buttonsIn, beat.curve);
        }
        break;
    }
    applyOldWord();
}

void WelcomeIntro::appear() {
    // Standing at the end at once, reduced motion keeps the ring at rest around the mark; flat
    // shows none.
    if (arrival() == Arrival::played) return;
    m_ring = arrival() == Arrival::reducedMotion;
    update();
}

// Phase 0: only the resting ring.
void WelcomeIntro::rewindEntrance() {
    m_phase = 0;
    m_ring = true;
    for (SpringValue* v : {&m_markIn, &m_textIn, &m_buttonsIn})
        v->jump(0);
    m_titleIn.jump(0);
    m_ripple.jump(0);
    m_word.jump(1);
    setTitle(PageTexts::greetings().first());
    m_mark->setBackdrop(std::nullopt);
}

void WelcomeIntro::disappear() {
    m_breathes = false;
    followBreath();
}

// A new loudness every 0.45 s, which the mark swells to; reduced motion holds the mark still.
void WelcomeIntro::followBreath() {
    const bool on = m_breathes && !FrameClock::shared().reduceMotion();
    if (on == bool(m_breath)) return;
    if (!on) {
        m_breath.reset();
        return;
    }
    m_breath = Clock::shared().schedule(std::chrono::milliseconds(450), true, [this] {
        m_mark->setLevel(0.05 + 0.4 * QRandomGenerator::global()->generateDouble());
    });
}

bool WelcomeIntro::stepEntrance(double dt) {
    bool moving = false;
    for (SpringValue* v : {&m_markIn, &m_word, &m_textIn, &m_buttonsIn})
        moving = v->advance(dt) || moving;
    moving = m_ripple.advance(dt) || moving;
    moving = m_titleIn.advance(dt) || moving;
    if (m_word.isSettled() && m_word.value() == 1) delete m_oldWord.data();
    applyOldWord();
    followBackdrop();
    update();
    return moving;
}

// Once a played entrance has brought the mark in and no ring shows across its rectangle, the
// mark lies on the window's plain ground. Shown at once (flat, reduced motion) it stays
// see-through: it does not move there, and the resting ring crosses it.
void WelcomeIntro::followBackdrop() {
    const bool ring =
        m_ring && OnboardingMotion::welcomeRing(m_ripple.value()).opacity > kRingUnseen;
    const bool plain = !ring && OnboardingMotion::welcomeMark(m_markIn.value()).isAtRest();
    m_mark->setBackdrop(plain ? std::optional(Brand::chao()) : std::nullopt);
}

Pose WelcomeIntro::titlePose() const {
    Pose title = OnboardingMotion::wordIn(m_word.value());
    title.opacity *= std::clamp(m_titleIn.value(), 0.0, 1.0);
    return title;
}

void WelcomeIntro::applyOldWord() {
    if (!m_oldWord) return;
    Pose old = OnboardingMotion::wordOut(m_word.value());
    old.opacity *= std::clamp(m_titleIn.value(), 0.0, 1.0);
    m_oldWord->setPose(old);
}

void WelcomeIntro::paintEvent(QPaintEvent*) {
    if (!m_ring) return;
    const Pose ring = OnboardingMotion::welcomeRing(m_ripple.value());
    if (ring.opacity <= kRingUnseen) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(ring.opacity);
    p.setPen(QPen(Brand::withOpacity(Brand::tinta(), 0.18), 1.5));
    p.setBrush(Qt::NoBrush);
    const double r = kRing / 2.0 * ring.scale;
    p.drawEllipse(QRectF(m_markBox->geometry()).center(), r, r);
}

} // namespace nolvea

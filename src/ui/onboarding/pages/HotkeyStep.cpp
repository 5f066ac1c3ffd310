/*
 * Builds and drives the push-to-talk key page: a drawn bottom keyboard row whose choosable keys
 * pick the key, a test panel with the animated mark, a title, a detail and a check mark, and a
 * grid of usage tips. Keys heard by the host's hotkey monitor reach handle() only between appear()
 * and disappear(). handle() feeds the HotkeyTest, may change the setting, plays cues, and starts
 * or stops microphone recording on each press edge. render() redraws every part from the setting
 * and the test's state, and tick() runs on the shared clock to scroll the level list while the key
 * is held. The recorder's audio thread shares only an atomic float with the page.
 */
#include "ui/onboarding/pages/HotkeyStep.h"

#include "audio/AudioRecorder.h"
#include "core/AppSettings.h"
#include "input/HotkeyKeys.h"
#include "input/HotkeyMonitor.h"
#include "support/Clock.h"
#include "ui/brand/BrandMark.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/paint/Folha.h"
#include "ui/kit/paint/Regua.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/KeyCap.h"
#include "ui/kit/widgets/ThinScrollBar.h"
#include "ui/onboarding/KeyboardKey.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/shared/HotkeyRouteTexts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nolvea {

HotkeyStep::HotkeyStep(AppSettings& settings, OnboardingHost host, QWidget* parent)
    : OnboardingPage(parent)
    , m_settings(settings)
    , m_host(std::move(host))
    , m_levels(kLevelCount, 0.0f) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(buildTitle(QStringLiteral("Sua tecla para falar"),
                                 QStringLiteral("Segure para ditar e solte para colar. Com "
                                                "Ctrl junto, você fala com o agente.")));
    // Where the desktop hands the key over, how to bind it takes several lines: the page
    // scrolls under the title rather than cut them.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new ThinScrollBar(Brand::tinta()));
    m_body = new QWidget(scroll);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // Order matters here: buildKeyboard() creates m_hint and fills it through showRoute(), and
    // buildPanel() creates the labels, mark and driver that render() needs.
    column->addWidget(buildKeyboard());
    column->addLayout(buildPanel());
    column->addWidget(new Regua(true, m_body));
    // m_tips is still null, so buildTips() only builds; the column takes the widget on the next
    // line, and later rebuilds swap it in place inside this same layout.
    buildTips();
    column->addWidget(m_tips);
    column->addStretch(1);
    scroll->setWidget(m_body);
    // The window's own ground shows through, as on the other pages.
    m_body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // The tips show the chosen key's cap text fixed at build time, so a new hotkey rebuilds them;
    // render() then moves the highlight and the test texts.
    connect(&settings, &AppSettings::hotkeyChanged, this, [this] {
        buildTips();
        render();
    });
    // Runs once every widget exists, so the first frame already shows the saved key highlighted.
    render();
}

// The drawn keyboard, and how to choose on it.
QWidget* HotkeyStep::buildKeyboard() {
    auto* card = new Folha(0, 14, false, this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(7);
    row->addStretch(1);
    // The bottom row of a PC keyboard; the keys right of the space bar carry their labels on
    // the right.
    struct Spec {
        QString symbol;
        QString name;
        int width;
        std::optional<HotkeyChoice> choice;
        Qt::Alignment side = Qt::AlignLeft;
    };
    // Only the three choosable keys use this: 60 wide, labels on the right, and carrying their
    // HotkeyChoice so a click can select them.
    const auto choiceKey = [](HotkeyChoice c) {
        return Spec{HotkeyKeys::symbol(c), HotkeyKeys::keyName(c), 60, c, Qt::AlignRight};
    };
    // The ctrl, super, alt, space and last ctrl keys have no choice: they are drawn only to place
    // the choosable keys, and they never connect a click.
    const Spec specs[] = {{{}, QStringLiteral("ctrl"), 60, std::nullopt},
                          {QStringLiteral("❖"), QStringLiteral("super"), 60, std::nullopt},
                          {{}, QStringLiteral("alt"), 60, std::nullopt},
                          {{}, {}, 160, std::nullopt},
                          choiceKey(HotkeyChoice::rightOption),
                          choiceKey(HotkeyChoice::rightCommand),
                          choiceKey(HotkeyChoice::fn),
                          {{}, QStringLiteral("ctrl"), 60, std::nullopt, Qt::AlignRight}};
    // Every drawn key goes into m_keys, including those without a choice, so render() walks all
    // eight but highlights only the one whose choice matches the setting.
    for (const Spec& s : specs) {
        auto* key = new KeyboardKey(s.symbol, s.name, s.width, s.choice, card, s.side);
        if (s.choice)
            connect(key, &QAbstractButton::clicked, this,
                    [this, choice = *s.choice] { select(choice); });
        m_keys.push_back(key);
        row->addWidget(key);
    }
    row->addStretch(1);
    column->addLayout(row);
    m_hint = OnboardingFonts::label(
        {}, OnboardingFonts::brand(13, OnboardingFonts::Weight::regular), Brand::suave(), card);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setContentsMargins(24, 0, 24, 0);
    column->addWidget(m_hint);
    // At build time m_monitor is still null, so the hint comes from the host's monitor if the host
    // gives one, or from the default instruction.
    showRoute();
    return card;
}

// The test's panel: the mark, what the test says, and its check mark.
QHBoxLayout* HotkeyStep::buildPanel() {
    auto* panel = new QHBoxLayout;
    panel->setContentsMargins(0, 6, 0, 6);
    panel->setSpacing(16);
    BrandMarkInputs inputs;
    inputs.animated = true;
    inputs.echoes = true;
    m_mark = new BrandMark(inputs, this);
    m_mark->setFixedSize(58, 46);
    panel->addWidget(m_mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = OnboardingFonts::label({}, OnboardingFonts::brand(19, OnboardingFonts::Weight::bold),
                                     Brand::tinta(), this);
    m_detail = OnboardingFonts::label(
        {}, OnboardingFonts::brand(13, OnboardingFonts::Weight::regular), Brand::suave(), this);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    panel->addLayout(texts, 1);
    m_check = OnboardingFonts::symbol(QStringLiteral("checkmark"), 20, Brand::verde(), this);
    m_check->setAccessibleName(QStringLiteral("Tecla funcionando"));
    m_check->hide();
    // The effect poses the check mark; it starts at checkIn(0), so the mark is collapsed before it
    // is ever shown.
    m_checkMotion = new PoseEffect(m_check);
    m_check->setGraphicsEffect(m_checkMotion);
    m_checkMotion->setPose(OnboardingMotion::checkIn(0));
    // Each frame advances the check spring and applies its pose; once the spring has stopped with
    // a target of 0, the mark is hidden. The return value reports whether the spring is still
    // moving.
    m_driver = new FrameDriver(this, [this](double dt) {
        const bool moving = m_checkIn.advance(dt);
        m_checkMotion->setPose(OnboardingMotion::checkIn(m_checkIn.value()));
        if (!moving && m_checkIn.target() <= 0) m_check->hide();
        return moving;
    });
    panel->addWidget(m_check);
    return panel;
}

HotkeyStep::~HotkeyStep() {
    leaveScreen();
}

// Builds a new tips grid from the current hotkey and replaces any earlier one. It is called once
// from the constructor and again on every hotkeyChanged.
void HotkeyStep::buildTips() {
    auto* tips = new QWidget(m_body);
    auto* grid = new QGridLayout(tips);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(0);
    // The chosen key's cap, baked into the first three tips; this is why a change of key needs a
    // rebuild.
    const QString k = HotkeyKeys::cap(m_settings.hotkey());
    struct Tip {
        QStringList keys;
        QString title;
        QString detail;
    };
    const Tip list[] = {
        {{k}, QStringLiteral("Segure e fale"), QStringLiteral("Ditado em qualquer app")},
        {{k, HotkeyKeys::agentModifier()},
         QStringLiteral("Com Ctrl: agente"),
         QStringLiteral("“Me lembra de ligar pra Renata às 15h”")},
        {{k, QStringLiteral("×2")},
         QStringLiteral("Toque duas vezes"),
         QStringLiteral("Mãos livres; toque de novo para terminar")},
        {{QStringLiteral("✎"), HotkeyKeys::agentModifier()},
         QStringLiteral("Com texto selecionado"),
         QStringLiteral("“Deixa mais formal”, “traduz pro inglês”")}};
    // The four tips fill two columns row by row: i = 0, 1, 2, 3 go to (0,0), (0,1), (1,0), (1,1).
    int i = 0;
    for (const Tip& t : list) {
        auto* cell = new QWidget(tips);
        auto* v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 11, 0, 0);
        v->setSpacing(11);
        auto* h = new QHBoxLayout;
        h->setSpacing(10);
        auto* caps = new QWidget(cell);
        // The fixed width keeps the titles of the two columns aligned, whether a tip shows one cap
        // or two.
        caps->setFixedWidth(70);
        auto* capsRow = new QHBoxLayout(caps);
        capsRow->setContentsMargins(0, 0, 0, 0);
        capsRow->setSpacing(3);
        for (const QString& key : t.keys)
            capsRow->addWidget(new KeyCap(key, 24, false, caps));
        capsRow->addStretch(1);
        h->addWidget(caps);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(OnboardingFonts::label(
            t.title, OnboardingFonts::brand(14, OnboardingFonts::Weight::bold), Brand::tinta(),
            cell));
        QLabel* detail = OnboardingFonts::label(
            t.detail, OnboardingFonts::brand(12, OnboardingFonts::Weight::regular), Brand::suave(),
            cell);
        detail->setWordWrap(false);
        words->addWidget(detail);
        h->addLayout(words, 1);
        v->addLayout(h);
        v->addWidget(new Regua(false, cell));
        grid->addWidget(cell, i / 2, i % 2);
        ++i;
    }
    // On a rebuild, the new grid takes the old one's slot in m_body's column, and the old widget
    // is deleted once control returns to the event loop.
    if (m_tips) {
        if (auto* l = m_body->layout()) l->replaceWidget(m_tips, tips);
        m_tips->deleteLater();
    }
    m_tips = tips;
}

QString HotkeyStep::titleText() const {
    return m_title->text();
}

double HotkeyStep::checkShown() const {
    // isVisibleTo(this) asks whether the mark would show with this page, so the result is the same
    // whether or not the page itself is on screen.
    return m_check->isVisibleTo(this) ? m_checkIn.value() : 0;
}

QString HotkeyStep::detailText() const {
    return m_detail->text();
}

QString HotkeyStep::hintText() const {
    // Returns the plain text stored as the accessible name, not the rich-text form that
    // showRoute() gives the label.
    return m_hint->accessibleName();
}

void HotkeyStep::showRoute() {
    // Uses the monitor taken in appear() when there is one; otherwise it asks the host's hotkeys
    // getter if the host supplied one; with neither, there is no route text.
    HotkeyMonitor* monitor = m_monitor ? m_monitor : (m_host.hotkeys ? m_host.hotkeys() : nullptr);
    const QString how = monitor ? HotkeyRouteTexts::howToBind(monitor->binding()) : QString();
    // An empty howToBind result means the key is heard directly, so the hint tells the person to
    // click or press a key.
    const QString text = how.isEmpty() ? QStringLiteral("Clique numa tecla destacada, ou "
                                                        "simplesmente aperte a que quer usar.")
                                       : how;
    m_hint->setTextFormat(Qt::RichText);
    // The commands are there to be copied.
    m_hint->setTextInteractionFlags(how.isEmpty()
                                        ? Qt::NoTextInteraction
                                        : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The label gets the rich-text form from keepingCommandsWhole, while the accessible name keeps
    // the plain text that hintText() returns.
    m_hint->setText(HotkeyRouteTexts::keepingCommandsWhole(text));
    m_hint->setAccessibleName(text);
}

void HotkeyStep::select(HotkeyChoice choice) {
    // Choosing the current key again does nothing, so a repeat click does not reset the test.
    if (m_settings.hotkey() == choice) return;
    m_settings.setHotkey(choice);
    // The monitor's trigger is read back from the settings, so it always follows what was actually
    // stored.
    if (m_monitor) m_monitor->setTrigger(m_settings.hotkey());
    m_test.chose();
    render();
}

void HotkeyStep::handle(KeyEvent::Key key, bool down) {
    // The held state is read before the test handles the event, so the comparison below can see a
    // press starting or ending.
    const bool wasPressed = m_test.pressed();
    const HotkeyTest::Reaction r = m_test.handle(key, down, m_settings.hotkey());
    // The test may name a key to adopt from this event; it is stored and the monitor follows it,
    // as in select().
    if (r.select) {
        m_settings.setHotkey(*r.select);
        if (m_monitor) m_monitor->setTrigger(m_settings.hotkey());
    }
    if (r.cue) Sounds::play(*r.cue);
    // When the press ends, the levels drop to zero and recording stops; when a press starts,
    // recording begins. Events that leave the held state unchanged touch neither.
    if (wasPressed && !m_test.pressed()) {
        m_levels.fill(0.0f);
        stopRecording();
    } else if (!wasPressed && m_test.pressed()) {
        startRecording();
    }
    render();
}

void HotkeyStep::render() {
    const HotkeyChoice chosen = m_settings.hotkey();
    for (KeyboardKey* key : m_keys) {
        // A key is drawn as chosen when it matches the setting, and as pressed only while it is
        // chosen and the test reports it held.
        const bool isChosen = key->choice() == chosen;
        key->setState(isChosen, isChosen && m_test.pressed());
    }
    const HotkeyMonitor* monitor =
        m_monitor ? m_monitor : (m_host.hotkeys ? m_host.hotkeys() : nullptr);
    // With no monitor the key is treated as reaching the page; otherwise the binding decides, and
    // both the title and the detail depend on it.
    const bool reaches = !monitor || HotkeyRouteTexts::keyReaches(monitor->binding());
    m_title->setText(m_test.title(chosen, reaches));
    m_detail->setText(m_test.detail(reaches));
    // The check mark grows in as the test passes and shrinks away when another key is chosen.
    // Only a mark on its way out is hidden once gone: one growing in starts from nothing.
    if (m_test.worked()) m_check->show();
    // The spring heads for 1 while the test has passed and for 0 otherwise, using the morph
    // timing.
    m_driver->animate(m_checkIn, m_test.worked() ? 1 : 0, Theme::morph());
    // The pose is applied now rather than on the driver's next frame, so this render already shows
    // the spring's current value.
    m_checkMotion->setPose(OnboardingMotion::checkIn(m_checkIn.value()));
    if (!m_test.worked() && m_checkIn.value() <= 0) m_check->hide();
    BrandMarkInputs inputs = m_mark->inputs();
    // The mark shows a fixed level of 0.7 and the scrolling levels only while the key is held; at
    // rest it gets no levels at all.
    inputs.level = m_test.pressed() ? 0.7 : 0;
    inputs.levels = m_test.pressed() ? std::optional(m_levels) : std::nullopt;
    m_mark->setInputs(inputs);
}

void HotkeyStep::tick() {
    // Nothing scrolls while the key is up, so the list keeps whatever render() last showed.
    if (!m_test.pressed()) return;
    // The display scrolls by one with the newest microphone level.
    m_levels.removeFirst();
    // Reads the last level the audio thread stored; for example, with levels [0, …, 0.3] and a new
    // reading of 0.5, the list becomes [0, …, 0.3, 0.5].
    m_levels.append(m_lastLevel->load());
    render();
}

void HotkeyStep::startRecording() {
    // A second press edge while a recorder exists starts nothing new.
    if (m_recorder) return;
    try {
        auto recorder = std::make_unique<AudioRecorder>();
        // The callback holds only a weak reference, so once the page's shared atomic is gone it
        // writes nothing.
        std::weak_ptr<std::atomic<float>> last = m_lastLevel;
        // Runs on the audio thread: only keep the number.
        recorder->onLevel = [last](float level) {
            if (auto l = last.lock()) l->store(level);
        };
        recorder->start();
        // The recorder is kept only after start() returns; if start() throws, the local unique_ptr
        // destroys it and m_recorder stays empty.
        m_recorder = std::move(recorder);
    } catch (...) {
        // No microphone: the test still works, the display stays flat.
    }
}

void HotkeyStep::stopRecording() {
    if (!m_recorder) return;
    m_recorder->stop();
    m_recorder.reset();
    // The stored level is reset so the next press starts its display from zero rather than the
    // last reading.
    m_lastLevel->store(0);
}

void HotkeyStep::appear() {
    // While this page is on screen the host is asked to suspend; disappear() lifts that.
    if (m_host.setSuspended) m_host.setSuspended(true);
    m_monitor = m_host.hotkeys ? m_host.hotkeys() : nullptr;
    showRoute();
    if (m_monitor) {
        // UniqueConnection keeps a second appear() without a disappear() between them from
        // connecting the same slots twice.
        connect(m_monitor, &HotkeyMonitor::bindingChanged, this, &HotkeyStep::showRoute,
                Qt::UniqueConnection);
        connect(m_monitor, &HotkeyMonitor::bindingChanged, this, &HotkeyStep::render,
                Qt::UniqueConnection);
        // The callback checks the QPointer, so any key that arrives after the page is destroyed is
        // dropped.
        QPointer<HotkeyStep> self(this);
        m_monitor->onKey = [self](const KeyEvent& event) {
            // Keys pressed while another application is in front are not the test's; a
            // release still ends a press the test saw, so nothing stays held.
            if (self && (self->window()->isActiveWindow() || !event.pressed))
                self->handle(event.key, event.pressed);
        };
    }
    // tick() is scheduled every kTick (70 ms) on the shared clock; m_loop holds the schedule until
    // disappear() resets it.
    m_loop = Clock::shared().schedule(kTick, true, [this] { tick(); });
}

// Undoes appear() step by step: lifts the suspension, detaches the key callback and both
// bindingChanged connections, forgets the monitor, drops the tick schedule and ends any recording.
void HotkeyStep::disappear() {
    if (m_host.setSuspended) m_host.setSuspended(false);
    if (m_monitor) {
        m_monitor->onKey = nullptr;
        disconnect(m_monitor, &HotkeyMonitor::bindingChanged, this, &HotkeyStep::showRoute);
        disconnect(m_monitor, &HotkeyMonitor::bindingChanged, this, &HotkeyStep::render);
    }
    m_monitor = nullptr;
    m_loop.reset();
    stopRecording();
}

} // namespace nolvea

/*
 * Builds the voice card's rows in a fixed order, then ties them to AppSettings and TTSServer
 * signals so that they follow the engine, the server's status and the stored system voice. The
 * system voices arrive asynchronously: each request takes a new ticket in m_listing, only the
 * answer carrying the latest ticket is shown, and a disabled placeholder item fills the picker
 * until it arrives. Whether the "no log yet" note is showing is kept on TTSServer, so a card built
 * again shows it again. Better voices are installed one request at a time, and a successful
 * install lists the system voices again.
 */
#include "ui/settings/VoiceSettingsCard.h"

#include "core/AppSettings.h"
#include "platform/Platform.h"
#include "platform/SystemVoice.h"
#include "platform/VoiceInstaller.h"
#include "speech/Speaker.h"
#include "speech/TTSServer.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/NoticeAccess.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/VoiceCardPresentation.h"
#include "ui/settings/VoiceCardRules.h"
#include "ui/shared/Bindings.h"
#include "ui/shared/StatusDot.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QSlider>
#include <QUrl>

namespace nolvea {

namespace {

// Maps each value through `label` in order, so the i-th label belongs to the i-th value as long as
// both come from the same vector, as every call here does.
template <typename T, typename F> QStringList labels(const std::vector<T>& values, F label) {
    QStringList out;
    for (const T& v : values)
        out << label(v);
    return out;
}

} // namespace

// The build calls set the order of the rows in the card. followEngine and followStatus run last
// because they use row pointers that only the build calls set.
VoiceSettingsCard::VoiceSettingsCard(AppSettings& settings, TTSServer& tts, Speaker& speaker,
                                     QWidget* parent)
    : SettingsCard(QStringLiteral("Voz e conversa"),
                   QStringLiteral("A conversa lembra os últimos pedidos por 5 minutos. Com a "
                                  "resposta na tela, segure a tecla para responder (sem Ctrl), ou "
                                  "digite no campo \"Responder…\" da ilha."),
                   parent)
    , m_settings(settings)
    , m_tts(tts)
    , m_speaker(speaker) {
    buildEngine();
    buildServerStatus();
    buildSystemVoice();
    buildBetterVoices();
    buildFollowUp();

    // An engine change first shows or hides the neural-only rows, then may warm the neural voice,
    // which warmIfNeeded does only when the engine is neural and the voice is not yet in the
    // warmed set.
    connect(&m_settings, &AppSettings::voiceEngineChanged, this, [this] {
        followEngine();
        VoiceCardRules::warmIfNeeded(m_settings, m_tts);
    });
    connect(&m_settings, &AppSettings::speakAnswersChanged, this,
            [this] { VoiceCardRules::warmIfNeeded(m_settings, m_tts); });
    connect(&m_settings, &AppSettings::neuralVoiceChanged, this, [this] {
        m_neuralRow->setDetail(VoiceCardPresentation::neuralVoiceDetail(m_settings.neuralVoice()));
    });
    // The voices are asked for by locale ID, so a new locale needs a fresh listing.
    connect(&m_settings, &AppSettings::localeIDChanged, this, &VoiceSettingsCard::listSystemVoices);
    connect(&m_settings, &AppSettings::voiceIdentifierChanged, this,
            &VoiceSettingsCard::showSystemVoice);
    connect(&m_tts, &TTSServer::statusChanged, this, &VoiceSettingsCard::followStatus);
    // Brings the rows into line with the settings and server state as they stand at construction.
    followEngine();
    followStatus();
}

// Whether answers are spoken, by which engine, and the neural voice.
void VoiceSettingsCard::buildEngine() {
    AppSettings& s = m_settings;
    add(new SettingRow(QStringLiteral("Responder em voz alta"),
                       QStringLiteral("Usa as vozes do sistema, no próprio computador"),
                       Bindings::toggle(s, {.get = &AppSettings::speakAnswers,
                                            .set = &AppSettings::setSpeakAnswers,
                                            .changed = &AppSettings::speakAnswersChanged})));
    addDivider();
    // An empty launcher path counts as uv not being installed, which selects the engine's
    // alternative detail text.
    m_engineRow = new SettingRow(
        QStringLiteral("Motor de voz"),
        VoiceCardPresentation::engineDetail(s.voiceEngine(), !TTSServer::launcher().isEmpty()),
        Bindings::segmented(
            s, VoiceCardPresentation::engines(),
            labels(VoiceCardPresentation::engines(), VoiceCardPresentation::engineLabel), 260,
            &AppSettings::voiceEngine, &AppSettings::setVoiceEngine,
            &AppSettings::voiceEngineChanged));
    add(m_engineRow);

    auto* neural = Bindings::picker(
        s, VoiceCardPresentation::neuralVoices(),
        labels(VoiceCardPresentation::neuralVoices(), VoiceCardPresentation::neuralVoiceLabel), 260,
        &AppSettings::neuralVoice, &AppSettings::setNeuralVoice, &AppSettings::neuralVoiceChanged);
    m_neuralRow = new SettingRow(QStringLiteral("Voz neural"),
                                 VoiceCardPresentation::neuralVoiceDetail(s.neuralVoice()), neural);
    add(m_neuralRow);
    // activated fires only for a choice made in the picker, so setting the picker from code never
    // warms a voice; the check skips a voice that is already warm.
    connect(neural, &QComboBox::activated, this, [this] {
        if (!m_tts.warmed().contains(m_settings.neuralVoice()))
            m_tts.warm(m_settings.neuralVoice());
    });
}

// The neural server's state and its log.
void VoiceSettingsCard::buildServerStatus() {
    m_statusLine = new QWidget;
    auto* line = new QHBoxLayout(m_statusLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Starts from the server's current status; followStatus keeps the dot current afterwards.
    m_dot = new StatusDot(VoiceCardPresentation::ttsConnection(m_tts.status()));
    line->addWidget(m_dot);
    m_statusText = SettingsText::label({}, SettingsText::systemFont(11), Brand::suave());
    m_statusText->setAccessibleName(QStringLiteral("Servidor de voz"));
    line->addWidget(m_statusText, 1);
    // Before the server first starts there is no log: the card says so rather than leave the
    // click unanswered.
    m_noLog = SettingsText::label(VoiceCardPresentation::noLogNote(), SettingsText::systemFont(11),
                                  Brand::suave());
    NoticeAccess::mark(m_noLog);
    m_noLog->hide();
    line->addWidget(m_noLog);
    m_log = SiteButton::small(QStringLiteral("Ver log"));
    m_log->setAccessibleName(QStringLiteral("Ver log"));
    // The file is checked on every click, so the note reflects whether the log exists at that
    // moment rather than at build time.
    connect(m_log, &QAbstractButton::clicked, this, [this] {
        const QString path = TTSServer::logPath();
        const bool written = QFileInfo::exists(path);
        showNoLog(!written);
        if (written) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
    line->addWidget(m_log);
    // "Ver log" found no log: a card built afterwards (its pane shown again) still says so,
    // until the log is written.
    if (m_tts.logAskedBeforeWritten()) showNoLog(!QFileInfo::exists(TTSServer::logPath()));
    add(m_statusLine);
    addDivider();
}

// The system voice and the speed, with a sample to hear.
void VoiceSettingsCard::buildSystemVoice() {
    AppSettings& s = m_settings;
    m_systemVoice = new QComboBox;
    m_systemVoice->setFixedWidth(240);
    m_systemVoice->setAccessibleName(QStringLiteral("Voz do sistema"));
    // The item's data is the voice identifier, and the automatic item carries an empty one, so
    // choosing it stores an empty identifier.
    connect(m_systemVoice, &QComboBox::activated, this, [this](int i) {
        m_settings.setVoiceIdentifier(m_systemVoice->itemData(i).toString());
    });
    m_systemRow = new SettingRow(VoiceCardPresentation::systemVoiceTitle(s.voiceEngine()),
                                 std::nullopt, m_systemVoice);
    add(m_systemRow);
    // The listing may answer synchronously, in which case the picker is filled before this
    // returns.
    listSystemVoices();

    auto* speed = new QWidget;
    auto* speedRow = new QHBoxLayout(speed);
    speedRow->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setAccessibleName(QStringLiteral("Velocidade"));
    slider->setFixedWidth(160);
    // The range is counted in steps above kMinimumRate, so 0 is the slowest rate and
    // rateStep(kMaximumRate) is the fastest.
    slider->setRange(0, VoiceCardPresentation::rateStep(VoiceCardPresentation::kMaximumRate));
    // The position is set before valueChanged is connected, so the initial position does not write
    // the rate back to the settings.
    slider->setValue(VoiceCardPresentation::rateStep(s.speechRate()));
    connect(slider, &QSlider::valueChanged, this,
            [this](int step) { m_settings.setSpeechRate(VoiceCardPresentation::rateAt(step)); });
    speedRow->addWidget(slider);
    auto* sample = SiteButton::small(QStringLiteral("Ouvir exemplo"));
    sample->setSymbol(QStringLiteral("play.fill"));
    connect(sample, &QAbstractButton::clicked, this,
            [this] { m_speaker.speak(VoiceCardPresentation::sampleSentence(), {}); });
    speedRow->addWidget(sample);
    add(new SettingRow(QStringLiteral("Velocidade"), std::nullopt, speed));
}

// Better system voices, fetched through the software installer.
void VoiceSettingsCard::buildBetterVoices() {
    auto* more = new QWidget;
    auto* moreRow = new QHBoxLayout(more);
    moreRow->setContentsMargins(0, 0, 0, 0);
    moreRow->setSpacing(8);
    // A failure or the lack of an installer shows here: it takes the spacer's room while shown.
    m_downloadNote = SettingsText::label({}, SettingsText::systemFont(11), Theme::failure());
    m_downloadNote->setAccessibleName(QStringLiteral("Vozes melhores"));
    m_downloadNote->hide();
    moreRow->addWidget(m_downloadNote, 1);
    moreRow->addStretch();
    m_download = SiteButton::small(QStringLiteral("Baixar vozes melhores…"));
    m_download->setSymbol(QStringLiteral("arrow.down.circle"));
    // With no installer, or one that reports itself unavailable, the button is disabled and its
    // tooltip explains why.
    const auto installer = Platform::find<VoiceInstaller>();
    const bool available = installer && installer->isAvailable();
    m_download->setEnabled(available);
    m_download->setToolTip(VoiceCardPresentation::betterVoicesTooltip(available));
    // A greyed button says nothing by itself: what to do instead is written beside it.
    if (!available) showDownloadNote(VoiceCardPresentation::noInstallerNote(), Brand::suave());
    connect(m_download, &QAbstractButton::clicked, this, &VoiceSettingsCard::fetchBetterVoices);
    moreRow->addWidget(m_download);
    add(more);
    addDivider();
}

// Listening again after an answer.
void VoiceSettingsCard::buildFollowUp() {
    AppSettings& s = m_settings;
    add(new SettingRow(
        QStringLiteral("Continuar ouvindo depois de responder"),
        QStringLiteral("O microfone reabre sozinho e fecha quando você para de falar"),
        Bindings::picker(
            s, VoiceCardPresentation::followUpModes(),
            labels(VoiceCardPresentation::followUpModes(), VoiceCardPresentation::followUpLabel),
            220, &AppSettings::followUpMode, &AppSettings::setFollowUpMode,
            &AppSettings::followUpModeChanged)));
}

void VoiceSettingsCard::showEvent(QShowEvent* e) {
    SettingsCard::showEvent(e);
    // Spontaneous show events come from the window system; only shows triggered by the application
    // list the voices again and may warm the neural voice.
    if (e->spontaneous()) return;
    listSystemVoices();
    VoiceCardRules::warmIfNeeded(m_settings, m_tts);
}

void VoiceSettingsCard::fetchBetterVoices() {
    const auto installer = Platform::find<VoiceInstaller>();
    if (!installer) return;
    // isWorking doubles as the lock: it stays set until the installer's callback clears it.
    if (m_download->isWorking()) return; // one request at a time
    m_download->setWorking(true);
    // A failure note left over from an earlier attempt is hidden while the new request runs.
    m_downloadNote->hide();
    installer->install(VoiceCardPresentation::betterVoicePackages(),
                       [card = QPointer(this)](std::optional<VoiceInstallFailure> failure) {
                           if (!card) return;
                           card->m_download->setWorking(false);
                           if (failure) {
                               card->showDownloadNote(failure->message(), Theme::failure());
                               return;
                           }
                           // On success, forgetVoices runs before the voices are listed again, so
                           // the listing is requested after the packages are in place.
                           if (const auto voice = Platform::find<SystemVoice>())
                               voice->forgetVoices();
                           card->listSystemVoices();
                       });
}

// The neural voice row and the server status line apply to the neural engine only, and the system
// row's title depends on the engine.
void VoiceSettingsCard::followEngine() {
    const VoiceEngine engine = m_settings.voiceEngine();
    const bool neural = engine == VoiceEngine::neural;
    m_engineRow->setDetail(
        VoiceCardPresentation::engineDetail(engine, !TTSServer::launcher().isEmpty()));
    m_neuralRow->setVisible(neural);
    m_statusLine->setVisible(neural);
    m_systemRow->setTitle(VoiceCardPresentation::systemVoiceTitle(engine));
}

void VoiceSettingsCard::listSystemVoices() {
    // Takes a new ticket. For example, with m_listing at 4, `asked` is 5; any answer still pending
    // under ticket 4 is dropped from now on.
    const quint64 asked = ++m_listing;
    const auto voice = Platform::find<SystemVoice>();
    if (!voice) {
        showSystemVoices({});
        return;
    }
    voice->listVoices(m_settings.localeID(),
                      [card = QPointer(this), asked](std::vector<SystemVoice::Voice> voices) {
                          if (card && card->m_listing == asked) card->showSystemVoices(voices);
                      });
    // If the callback already ran, showSystemVoices moved m_listing from 5 to 6, so the
    // placeholder is skipped. If it did not run, m_listing is still 5 and the placeholder is shown
    // until the answer comes.
    if (m_listing != asked) return; // answered at once
    // Asking the synthesizer may take seconds the first time (it may have to start).
    const QSignalBlocker block(m_systemVoice);
    m_systemVoice->clear();
    m_systemVoice->addItem(VoiceCardPresentation::loadingVoicesLabel());
    m_systemVoice->setEnabled(false);
    // The loading flag stops showSystemVoice from selecting a stored voice among the placeholder
    // items.
    m_voicesLoading = true;
    m_systemRow->setDetail(std::nullopt);
}

void VoiceSettingsCard::showSystemVoices(const std::vector<SystemVoice::Voice>& voices) {
    // Moves m_listing on, so no outstanding callback matches the ticket any more and
    // listSystemVoices can tell a synchronous answer apart.
    ++m_listing; // answered
    {
        const QSignalBlocker block(m_systemVoice);
        m_systemVoice->clear();
        for (const auto& item : VoiceCardPresentation::systemVoiceItems(voices))
            m_systemVoice->addItem(item.label, item.identifier);
        m_systemVoice->setEnabled(true);
    }
    m_voicesLoading = false;
    m_systemRow->setDetail(VoiceCardPresentation::systemVoiceDetail(voices));
    // The stored voice can be selected only after loading has ended and the real items are in
    // place.
    showSystemVoice();
}

void VoiceSettingsCard::showDownloadNote(const QString& text, const QColor& color) {
    QPalette p = m_downloadNote->palette();
    p.setColor(QPalette::WindowText, color);
    m_downloadNote->setPalette(p);
    m_downloadNote->setText(text);
    // An empty text hides the note entirely.
    m_downloadNote->setVisible(!text.isEmpty());
}

void VoiceSettingsCard::showSystemVoice() {
    if (m_voicesLoading) return;
    // A stored voice that is not listed leaves the picker without a choice; it is kept.
    const QSignalBlocker block(m_systemVoice);
    // findData returns -1 for an identifier that is not listed, which leaves the picker with no
    // current item without changing the setting.
    m_systemVoice->setCurrentIndex(m_systemVoice->findData(m_settings.voiceIdentifier()));
}

void VoiceSettingsCard::followStatus() {
    m_dot->setConnection(VoiceCardPresentation::ttsConnection(m_tts.status()));
    m_statusText->setText(VoiceCardPresentation::ttsStatusText(m_tts.status()));
    // A server starting writes its log: the note that there was none is out of date.
    if (m_noLog->isVisibleTo(this) && QFileInfo::exists(TTSServer::logPath())) showNoLog(false);
}

void VoiceSettingsCard::showNoLog(bool shown) {
    // Recorded on the server first, so a card built later restores the same state.
    m_tts.setLogAskedBeforeWritten(shown);
    // A screen reader hears the note as it appears, and again on the button that was pressed,
    // as its description, whenever it comes back to it.
    NoticeAccess::show(m_noLog, shown);
    // While the note is hidden the description is cleared, so the button stops repeating a note
    // that no longer applies.
    m_log->setAccessibleDescription(shown ? m_noLog->text() : QString());
}

} // namespace nolvea

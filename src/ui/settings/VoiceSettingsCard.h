#pragma once

#include "platform/SystemVoice.h"
#include "ui/kit/widgets/SettingsCard.h"

class QComboBox;
class QLabel;

namespace nolvea {

class SettingRow;
class AppSettings;
class SiteButton;
class Speaker;
class StatusDot;
class TTSServer;

// "Voz e conversa": whether and how answers are spoken, the neural server's state, the speed
// and follow-up listening; better system voices are fetched through the software installer. Warms
// the chosen neural voice when shown and when the engine or the spoken answers change. The
// system voices come when the synthesizer has told them; the card is built without waiting.
class VoiceSettingsCard : public SettingsCard {
    Q_OBJECT

public:
    VoiceSettingsCard(AppSettings& settings, TTSServer& tts, Speaker& speaker,
                      QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildEngine();
    void buildServerStatus();
    void buildSystemVoice();
    void buildBetterVoices();
    void buildFollowUp();
    void followEngine();
    void followStatus();
    // "Nenhum log ainda" beside "Ver log", read out by a screen reader each time it is asked for.
    void showNoLog(bool shown);
    void listSystemVoices();
    void showSystemVoices(const std::vector<SystemVoice::Voice>& voices);
    void showDownloadNote(const QString& text, const QColor& color);
    void showSystemVoice();
    void fetchBetterVoices();

    AppSettings& m_settings;
    TTSServer& m_tts;
    Speaker& m_speaker;
    SettingRow* m_engineRow;
    SettingRow* m_neuralRow;
    QWidget* m_statusLine;
    StatusDot* m_dot;
    QLabel* m_statusText;
    QLabel* m_noLog; // shown when "Ver log" finds no log yet, until the log is written
    SiteButton* m_log;
    SettingRow* m_systemRow;
    QComboBox* m_systemVoice;
    quint64 m_listing = 0; // the latest asking for the voices; older answers are dropped
    bool m_voicesLoading = false;
    QLabel* m_downloadNote;
    SiteButton* m_download;
};

} // namespace nolvea

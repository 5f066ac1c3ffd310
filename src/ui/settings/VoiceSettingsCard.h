#pragma once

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
// the chosen neural voice when shown and when the engine or the spoken answers change.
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
    void listSystemVoices();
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
    SettingRow* m_systemRow;
    QComboBox* m_systemVoice;
    QLabel* m_downloadNote;
    SiteButton* m_download;
};

} // namespace nolvea

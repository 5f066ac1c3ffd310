/*
 * Declares the general settings pane. It keeps references to the app settings, the permissions and
 * the speech model download, so each of them must outlive the pane. Private helpers build its
 * cards. The launch-at-login switch is exposed to callers.
 */
#pragma once

#include "ui/settings/SettingsActions.h"

#include <QWidget>

class QVBoxLayout;

namespace nolvea {

class AppSettings;
class Permissions;
class SettingsCard;
class SettingsSwitch;
class SpeechModelDownload;

// The "Geral" pane: name, push-to-talk key, speech language, overlay, history drawer, sounds,
// launch at login and the three permissions.
class GeneralSettings : public QWidget {
    Q_OBJECT

public:
    GeneralSettings(AppSettings& settings, Permissions& permissions,
                    const SpeechModelDownload& download, SettingsActions actions = {},
                    QWidget* parent = nullptr);

    ~GeneralSettings() override;

    SettingsSwitch* launchAtLoginSwitch() const { return m_launch; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void setPolling(bool on);
    SettingsCard* youCard();
    SettingsCard* activationCard();
    SettingsCard* appearanceCard();
    SettingsCard* behaviourCard();
    SettingsCard* permissionsCard();
    void fillPermissions();
    void launchAtLoginToggled(bool on);

    // Held by reference and never reseated, so these three objects must outlive the pane.
    AppSettings& m_settings;
    Permissions& m_permissions;
    const SpeechModelDownload& m_download;
    SettingsActions m_actions;
    // Starts null, and launchAtLoginSwitch returns whatever this holds at the time of the call.
    SettingsSwitch* m_launch = nullptr;
    SettingsCard* m_permissionsCard = nullptr;
    bool m_polling = false;
};

} // namespace nolvea

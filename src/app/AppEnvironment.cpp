/*
 * Builds the application's long-lived controllers over the shared AppState, each on first request,
 * and keeps them until the process ends. controller() first builds the voice services from the
 * shared stores, then builds the voice controller on their services and registers this object as
 * its guest. That way the controller sees the demo's playing state and can make it yield. The
 * overlay and notch are handed in from outside. The notch-enabled flag is stored, so the flag
 * reaches the notch whichever of setNotchEnabled and setNotch comes first.
 */
#include "app/AppEnvironment.h"

#include "ai/Warmup.h"
#include "app/VoiceServices.h"
#include "audio/AudioRecorder.h"
#include "core/AgentLog.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/HistoryStore.h"
#include "core/Permissions.h"
#include "platform/Platform.h"
#include "platform/PointerSource.h"
#include "speech/LiveTranscriber.h"
#include "speech/Speaker.h"
#include "speech/VoiceController.h"
#include "ui/drawer/HistoryDrawerController.h"
#include "ui/notch/NotchController.h"
#include "ui/pill/OverlayController.h"
#include "ui/preview/DemoRunner.h"

namespace nolvea {

AppEnvironment& AppEnvironment::shared() {
    // Never released: the controller's audio must not be torn down after the application.
    static auto* environment = new AppEnvironment;
    return *environment;
}

AppEnvironment::AppEnvironment() = default;

AppEnvironment::~AppEnvironment() = default;

AppState& AppEnvironment::state() const {
    return AppState::shared();
}

VoiceController& AppEnvironment::controller() {
    if (!m_controller) {
        // The services must exist first, since the controller is built from their services().
        m_voiceServices = std::make_unique<VoiceServices>(
            VoiceServices::Stores{Clock::shared(), Permissions::shared(), Warmup::shared(),
                                  HistoryStore::shared(), AgentLog::shared(), state()});
        m_controller = std::make_unique<VoiceController>(
            state(), AppSettings::shared(), std::make_unique<AudioRecorder>(),
            std::make_unique<LiveTranscriber>(), Speaker::shared(), m_voiceServices->services());
        // From here on the controller asks this object, through isPlaying and stop, about the
        // demo.
        m_controller->setGuest(this);
    }
    return *m_controller;
}

bool AppEnvironment::isPlaying() const {
    // With no demo made yet, nothing is playing, and stop does nothing.
    return m_demo && m_demo->isPlaying();
}

void AppEnvironment::stop() {
    if (m_demo) m_demo->yield();
}

HistoryDrawerController& AppEnvironment::historyDrawer() {
    if (!m_historyDrawer)
        m_historyDrawer = std::make_unique<HistoryDrawerController>(
            HistoryDrawerController::Options{.pointer = Platform::find<PointerSource>(),
                                             .settings = AppSettings::shared(),
                                             .history = HistoryStore::shared()});
    return *m_historyDrawer;
}

DemoRunner& AppEnvironment::demo() {
    if (!m_demo) m_demo = std::make_unique<DemoRunner>(state());
    return *m_demo;
}

void AppEnvironment::setNotchEnabled(bool enabled) {
    m_notchEnabled = enabled;
    if (m_notch) m_notch->setEnabled(enabled);
}

void AppEnvironment::setNotch(std::unique_ptr<NotchController> notch) {
    m_notch = std::move(notch);
    // A notch set after setNotchEnabled takes the stored flag at once.
    if (m_notch) m_notch->setEnabled(m_notchEnabled);
}

void AppEnvironment::setOverlay(std::unique_ptr<OverlayController> overlay) {
    m_overlay = std::move(overlay);
}

} // namespace nolvea

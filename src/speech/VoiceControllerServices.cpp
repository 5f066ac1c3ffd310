// The services a controller was given, completed where some were left out.
#include "speech/VoiceController.h"

namespace nolvea {

VoiceController::Services VoiceController::Services::completed() && {
    Services s = std::move(*this);
    if (!s.captureContext) s.captureContext = [] { return ScreenContext::empty(); };
    if (!s.appIcon) s.appIcon = [](qint32) { return QVariant(); };
    if (!s.insertText) s.insertText = [](QString) -> QCoro::Task<> { co_return; };
    if (!s.microphoneGranted) s.microphoneGranted = [] { return true; };
    if (!s.askForMicrophone) s.askForMicrophone = [] {};
    if (!s.playCue) s.playCue = [](Sounds::Cue) {};
    if (!s.warmCleanup) s.warmCleanup = [] {};
    if (!s.warmAgent) s.warmAgent = [] {};
    if (!s.cleanUp)
        s.cleanUp = [](QString text, ScreenContext, QStringList) -> QCoro::Task<QString> {
            co_return text;
        };
    if (!s.agentClient) s.agentClient = [] { return LLMClient(); };
    if (!s.agentTools) s.agentTools = [](const ScreenContext&) { return std::vector<AgentTool>(); };
    if (!s.log) s.log = [](const QString&) {};
    if (!s.record) s.record = [](const HistoryEntry&) {};
    if (!s.resolveRecipients)
        s.resolveRecipients =
            [](std::vector<EmailRecipient> r) -> QCoro::Task<std::vector<EmailRecipient>> {
            co_return r;
        };
    if (!s.mailAccounts) s.mailAccounts = []() -> QCoro::Task<QStringList> { co_return {}; };
    if (!s.mailMessage)
        s.mailMessage = [](QString) -> QCoro::Task<std::optional<EmailSummary>> {
            co_return std::nullopt;
        };
    return s;
}

} // namespace nolvea

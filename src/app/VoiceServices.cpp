#include "app/VoiceServices.h"

#include "agent/Agent.h"
#include "agent/ContactsLookup.h"
#include "agent/MailBackend.h"
#include "ai/TextCleaner.h"
#include "ai/Warmup.h"
#include "core/AgentLog.h"
#include "core/HistoryStore.h"
#include "core/Permissions.h"
#include "platform/FrontWindowReader.h"
#include "platform/KeyEventSource.h"
#include "platform/PermissionProbe.h"
#include "platform/Platform.h"
#include "system/ScreenContextReader.h"
#include "system/TextInserter.h"

namespace nolvea {

VoiceController::Services VoiceServices::over(const Stores& stores) {
    VoiceController::Services s;
    s.captureContext = ScreenContextReader::capture;
    s.appIcon = [](qint32 pid) {
        const auto reader = Platform::find<FrontWindowReader>();
        return reader ? reader->applicationIcon(pid) : QVariant();
    };
    s.insertText = TextInserter::insert;
    s.keys = Platform::find<KeyEventSource>();
    s.clock = &stores.clock;
    s.microphoneGranted = [] {
        auto probe = Platform::find<PermissionProbe>();
        return !probe || probe->isGranted(PermissionKind::microphone);
    };
    s.askForMicrophone = [&permissions = stores.permissions] {
        // Asks when never asked, else opens the desktop's microphone settings.
        permissions.request(PermissionKind::microphone);
        permissions.refresh();
    };
    s.playCue = Sounds::play;
    s.warmCleanup = [&warmup = stores.warmup] { warmup.cleanup(); };
    s.warmAgent = [&warmup = stores.warmup] { warmup.agent(); };
    s.cleanUp = [](QString text, ScreenContext context,
                   QStringList vocabulary) -> QCoro::Task<QString> {
        const TextCleaner cleaner(LLMClient::fromSettings());
        co_return co_await cleaner.clean(std::move(text), std::move(context),
                                         std::move(vocabulary));
    };
    s.agentClient = LLMClient::fromSettings;
    s.agentTools = Agent::availableTools;
    s.log = [&log = stores.log](const QString& line) { log.append(line); };
    s.record = [&history = stores.history](const HistoryEntry& entry) { history.add(entry); };
    s.resolveRecipients = ContactsLookup::resolve;
    s.mailAccounts = MailBackend::accounts;
    s.mailMessage = MailBackend::message;
    return s;
}

} // namespace nolvea

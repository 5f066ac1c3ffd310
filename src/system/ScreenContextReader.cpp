#include "system/ScreenContextReader.h"

#include "platform/AccessibilityReader.h"
#include "platform/FrontWindowReader.h"
#include "platform/Platform.h"
#include "support/Detached.h"
#include "support/OffThread.h"

#include <QDeadlineTimer>

namespace nolvea::ScreenContextReader {

namespace {

QCoro::Task<> readAccessibility(ScreenSnapshot snapshot, std::optional<FrontWindow> front,
                                std::shared_ptr<AccessibilityReader> reader) {
    ScreenContext context = snapshot.context();
    try {
        const QDeadlineTimer deadline(accessibilityLimit);
        // Asks the session bus, which a busy desktop may answer late. A named task: g++ 12
        // mishandles lambda temporaries inside a co_await expression.
        auto asking = offThread([reader] { return reader->isEnabled(); });
        const bool enabled = co_await std::move(asking);
        if (enabled && !deadline.hasExpired()) {
            const auto left = std::chrono::milliseconds(deadline.remainingTime());
            const std::optional<FocusedText> focused =
                co_await reader->focusedText(context.processID, left);
            if (focused) {
                context.selectedText = focused->selectedText;
                if (focused->value && focused->selectionStart)
                    context.textBeforeCursor =
                        ScreenContext::textBefore(*focused->value, *focused->selectionStart);
            }
            if (front && context.processID != 0) context.windowTitle = front->title;
        }
    } catch (...) {
        snapshot.complete(context);
        throw;
    }
    snapshot.complete(context);
}

} // namespace

ScreenSnapshot capture() {
    ScreenContext context;
    std::optional<FrontWindow> front;
    if (auto reader = Platform::find<FrontWindowReader>()) front = reader->frontWindow();
    if (front) {
        context.appName = front->appName;
        context.bundleID = front->windowClass;
        context.processID = front->processID;
    }
    auto accessibility = Platform::find<AccessibilityReader>();
    if (!accessibility) return ScreenSnapshot(context);
    ScreenSnapshot snapshot = ScreenSnapshot::pending(context);
    detach(readAccessibility(snapshot, front, std::move(accessibility)),
           QStringLiteral("Leitura da acessibilidade"));
    return snapshot;
}

} // namespace nolvea::ScreenContextReader

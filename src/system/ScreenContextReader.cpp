#include "system/ScreenContextReader.h"

#include "platform/AccessibilityReader.h"
#include "platform/FrontWindowReader.h"
#include "platform/Platform.h"
#include "support/Detached.h"
#include "support/OffThread.h"

#include <QDeadlineTimer>

namespace nolvea::ScreenContextReader {

namespace {

void take(ScreenContext& context, const std::optional<FrontWindow>& front) {
    if (!front) return;
    context.appName = front->appName;
    context.bundleID = front->windowClass;
    context.processID = front->processID;
}

// Completes `snapshot` from `context`, with what the accessibility layer tells of the front
// application's focused field when `reader` is there.
QCoro::Task<> readAccessibility(ScreenSnapshot snapshot, ScreenContext context,
                                std::optional<FrontWindow> front,
                                std::shared_ptr<AccessibilityReader> reader) {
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

// The window in front asked for first, then its focused field.
QCoro::Task<> readAll(ScreenSnapshot snapshot, std::shared_ptr<FrontWindowReader> windows,
                      std::shared_ptr<AccessibilityReader> reader) {
    ScreenContext context;
    std::optional<FrontWindow> front;
    try {
        front = co_await windows->readFrontWindow();
    } catch (...) {
        snapshot.complete(context);
        throw;
    }
    take(context, front);
    if (!reader) {
        snapshot.complete(context);
        co_return;
    }
    // A named task: g++ 12 mishandles the arguments of a coroutine awaited in one expression.
    auto reading = readAccessibility(snapshot, context, front, reader);
    co_await std::move(reading);
}

} // namespace

ScreenSnapshot capture() {
    auto windows = Platform::find<FrontWindowReader>();
    auto accessibility = Platform::find<AccessibilityReader>();
    if (windows && !windows->answersAtOnce()) {
        ScreenSnapshot snapshot = ScreenSnapshot::pending({});
        detach(readAll(snapshot, std::move(windows), std::move(accessibility)),
               QStringLiteral("Leitura da janela em frente"));
        return snapshot;
    }
    ScreenContext context;
    std::optional<FrontWindow> front;
    if (windows) front = windows->frontWindow();
    take(context, front);
    if (!accessibility) return ScreenSnapshot(context);
    ScreenSnapshot snapshot = ScreenSnapshot::pending(context);
    detach(readAccessibility(snapshot, context, front, std::move(accessibility)),
           QStringLiteral("Leitura da acessibilidade"));
    return snapshot;
}

} // namespace nolvea::ScreenContextReader

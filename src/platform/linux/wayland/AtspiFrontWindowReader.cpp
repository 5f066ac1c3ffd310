#include "platform/linux/wayland/AtspiFrontWindowReader.h"

#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/DesktopApplications.h"
#include "platform/linux/DesktopIcon.h"

namespace nolvea {

AtspiFrontWindowReader::AtspiFrontWindowReader(std::shared_ptr<FrontWindowReader> x11)
    : m_x11(std::move(x11))
    , m_bus(std::make_unique<AtspiAccessibilityReader>()) {}

AtspiFrontWindowReader::~AtspiFrontWindowReader() = default;

std::optional<FrontWindow> AtspiFrontWindowReader::frontWindow() {
    return m_last;
}

QCoro::Task<std::optional<FrontWindow>> AtspiFrontWindowReader::readFrontWindow() {
    if (!AtspiAccessibilityReader::busRuns()) co_return std::nullopt;
    const auto found = co_await m_bus->activeWindow(0, budget);
    std::optional<FrontWindow> window;
    if (found) window = found->window;
    m_last = window;
    if (window && window->processID != 0) m_applications.insert(window->processID, window->appName);
    // A value of its own: the task moves from the one handed to `co_return`, members too.
    co_return window;
}

QCoro::Task<bool> AtspiFrontWindowReader::bringToFront(qint32 processID) {
    if (processID <= 0 || !AtspiAccessibilityReader::busRuns()) co_return false;
    const auto found = co_await m_bus->activeWindow(processID, budget);
    co_return found && found->active;
}

QVariant AtspiFrontWindowReader::applicationIcon(qint32 processID) {
    if (processID <= 0) return {};
    if (m_x11) {
        const QVariant icon = m_x11->applicationIcon(processID);
        if (icon.isValid()) return icon;
    }
    // Only a process found in front before: asking the bus here would make the caller wait.
    const QString application = m_applications.value(processID);
    if (application.isEmpty()) return {};
    // Reading every desktop entry takes a while and runs as listening starts: once a name.
    auto cached = m_entryIcons.constFind(application);
    if (cached == m_entryIcons.cend()) {
        const auto entry = DesktopApplications().forWindowClass(application);
        cached =
            m_entryIcons.insert(application, entry ? DesktopIcon::load(entry->icon) : QImage());
    }
    return cached->isNull() ? QVariant() : QVariant(*cached);
}

} // namespace nolvea

#include "platform/linux/wayland/AtspiFrontWindowReader.h"

#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/AtspiSession.h"
#include "platform/linux/DesktopApplications.h"
#include "platform/linux/DesktopIcon.h"

#include <QDeadlineTimer>

#include <atspi/atspi.h>

#include <algorithm>

namespace nolvea {

namespace {

template <typename T> struct Unref {
    void operator()(T* object) const {
        if (object) g_object_unref(object);
    }
};
template <typename T> using Ref = std::unique_ptr<T, Unref<T>>;

struct ErrorSink {
    GError* error = nullptr;
    ~ErrorSink() { clear(); }
    GError** operator&() {
        clear();
        return &error;
    }
    explicit operator bool() const { return error != nullptr; }
    void clear() {
        if (error) g_error_free(error);
        error = nullptr;
    }
};

QString nameOf(AtspiAccessible* element) {
    ErrorSink error;
    gchar* name = atspi_accessible_get_name(element, &error);
    const QString out = name ? QString::fromUtf8(name) : QString();
    g_free(name);
    return out;
}

bool isActive(AtspiAccessible* element) {
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(element));
    return states && atspi_state_set_contains(states.get(), ATSPI_STATE_ACTIVE);
}

// An application with its active frame, or its process alone (`frame` empty) when asked for
// one process and it shows no active frame.
struct Found {
    QString application;
    QString frame;
    qint32 processID = 0;
    bool active = false;
};

// Walks the applications on the bus until `wanted` (0: any) is found with an active frame.
std::optional<Found> search(qint32 wanted) {
    if (!AtspiAccessibilityReader::busRuns()) return std::nullopt;
    const QDeadlineTimer deadline(AtspiFrontWindowReader::budget);
    if (!AtspiSession::start(AtspiFrontWindowReader::budget) || deadline.hasExpired())
        return std::nullopt;
    const int perCall = int(std::max<qint64>(deadline.remainingTime(), 1));
    atspi_set_timeout(perCall, perCall);

    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return std::nullopt;
    ErrorSink error;
    const int apps = atspi_accessible_get_child_count(desktop.get(), &error);
    if (error) return std::nullopt;
    std::optional<Found> inactive;
    for (int i = 0; i < apps && !deadline.hasExpired(); ++i) {
        Ref<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
        if (!app) continue;
        const qint32 pid = qint32(atspi_accessible_get_process_id(app.get(), &error));
        if (wanted != 0 && pid != wanted) continue;
        // States change without us listening for their events: ask afresh.
        atspi_accessible_clear_cache(app.get());
        const int frames = atspi_accessible_get_child_count(app.get(), &error);
        for (int f = 0; f < frames && !deadline.hasExpired(); ++f) {
            Ref<AtspiAccessible> frame(atspi_accessible_get_child_at_index(app.get(), f, &error));
            if (frame && isActive(frame.get()))
                return Found{nameOf(app.get()), nameOf(frame.get()), pid, true};
        }
        if (wanted != 0) inactive = Found{nameOf(app.get()), {}, pid, false};
    }
    return inactive;
}

} // namespace

AtspiFrontWindowReader::AtspiFrontWindowReader(std::shared_ptr<FrontWindowReader> x11)
    : m_x11(std::move(x11)) {}

std::optional<FrontWindow> AtspiFrontWindowReader::frontWindow() {
    const std::optional<Found> found = search(0);
    if (!found) return std::nullopt;
    return FrontWindow{found->application, found->application, found->frame, found->processID};
}

QCoro::Task<bool> AtspiFrontWindowReader::bringToFront(qint32 processID) {
    if (processID <= 0) co_return false;
    const std::optional<Found> found = search(processID);
    co_return found && found->active;
}

QVariant AtspiFrontWindowReader::applicationIcon(qint32 processID) {
    if (processID <= 0) return {};
    if (m_x11) {
        const QVariant icon = m_x11->applicationIcon(processID);
        if (icon.isValid()) return icon;
    }
    const std::optional<Found> found = search(processID);
    if (!found || found->application.isEmpty()) return {};
    // Reading every desktop entry takes a while and runs as listening starts: once a name.
    auto cached = m_entryIcons.constFind(found->application);
    if (cached == m_entryIcons.cend()) {
        const auto entry = DesktopApplications().forWindowClass(found->application);
        cached = m_entryIcons.insert(found->application,
                                     entry ? DesktopIcon::load(entry->icon) : QImage());
    }
    return cached->isNull() ? QVariant() : QVariant(*cached);
}

} // namespace nolvea

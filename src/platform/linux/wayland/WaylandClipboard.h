#pragma once

#include "platform/Clipboard.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QSocketNotifier;
struct wl_display;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

namespace nolvea {

// The clipboard as Wayland programs see it, through the compositor's data-control protocol
// (`zwlr_data_control_manager_v1`: sway and the other wlroots desktops, KDE Plasma). Our windows
// stand on XWayland, whose clipboard wlroots hands over to Wayland programs only once one of
// XWayland's windows has had the keyboard; this one needs none. While this process owns the X11
// clipboard (a copy in one of its own windows), that one is read instead, since the compositor
// would ask this very process for it; and what the program's own windows copy there (a "Copiar"
// button) is set on the Wayland side too. Once the compositor ends the connection, `fallback`
// serves everything. Main thread, but for the writing of what we offer: each request is
// answered by a detached thread that owns its descriptor and a copy of the bytes, and nothing
// else, so it never waits for us nor we for it.
class WaylandClipboard final : public QObject, public Clipboard {
    Q_OBJECT

public:
    // Null when no compositor answers at `display` (the session's when empty) or it does not
    // offer the protocol.
    static std::unique_ptr<WaylandClipboard> connect(std::shared_ptr<Clipboard> fallback,
                                                     const QByteArray& display = {});
    ~WaylandClipboard() override;

    quint64 changeCount() const override;
    ClipboardData read() override;
    void write(const ClipboardData& data) override;
    std::optional<quint64> requestCount() const override;
    // The primary selection is the fallback's: XWayland's, which its terminals read.
    bool hasPrimary() const override;
    quint64 primaryChangeCount() const override;
    ClipboardData readPrimary() override;
    void writePrimary(const ClipboardData& data) override;

    struct Offer;
    struct Source;

private:
    WaylandClipboard(wl_display* display, std::shared_ptr<Clipboard> fallback);
    bool bind();
    // Reads and handles what the compositor sent.
    void dispatch();
    // Waits until the compositor has handled every request so far and its events are handled.
    void settle();
    bool isBroken() const;
    void selectionChanged(Offer* offer);
    // Sets on the Wayland side what this process just copied on the X11 side.
    void mirrorOwnCopy();

    wl_display* m_display;
    std::shared_ptr<Clipboard> m_fallback;
    struct Globals;
    std::unique_ptr<Globals> m_globals;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<Offer> m_pending; // announced, not yet the selection
    std::unique_ptr<Offer> m_current;
    std::unique_ptr<Source> m_own; // ours while it is the selection
    quint64 m_changes = 0;
    quint64 m_requests = 0;
    quint64 m_fallbackBase = 0;
};

} // namespace nolvea

#pragma once

#include "platform/DesktopError.h"
#include "platform/PasteChord.h"
#include "support/Promise.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace nolvea {

// Keystrokes through the desktop's remote desktop portal (`org.freedesktop.portal.RemoteDesktop`:
// GNOME, KDE Plasma), where the compositor offers no virtual keyboard to programs. The portal
// asks the person once whether to allow it; the restore token it then gives is kept in a file
// of our own, so that later sessions, in this run or the next, start without asking. One
// session serves every paste of the run. Main thread.
class RemoteDesktopPortal final : public QObject {
    Q_OBJECT

public:
    // `tokenFile`: where the restore token is kept (written with mode 0600).
    explicit RemoteDesktopPortal(QString tokenFile,
                                 QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);
    ~RemoteDesktopPortal() override;

    // Told `true` as the portal may ask the person (its dialog may be up), `false` once it
    // answered.
    using Asking = std::function<void(bool asking)>;

    // Presses and releases the chord's keys; nothing when they were sent, else why not:
    // `noPasteRoute` without the portal, `pasteRefused` when the person said no,
    // `portalDeclined` when the portal answered that it could not (KDE's, where it does not
    // reach KWin), `portalFailed` when the portal broke off. `asking` hears of the portal's
    // question.
    QCoro::Task<std::optional<DesktopError>> press(PasteChord chord, Asking asking = {});

    bool hasSession() const { return !m_session.isEmpty(); }

private Q_SLOTS:
    void onSessionClosed(const QDBusMessage& message);

private:
    // Makes the session, or waits for the one being made.
    QCoro::Task<std::optional<DesktopError>> open(Asking asking);
    QCoro::Task<std::optional<DesktopError>> makeSession(Asking asking);
    QCoro::Task<bool> sendKeys(PasteChord chord);
    void forgetSession();
    QString keptToken() const;
    void keepToken(const QString& token) const;

    QString m_tokenFile;
    QDBusConnection m_bus;
    QString m_session;
    std::chrono::milliseconds m_startedAt{0};
    bool m_opening = false;
    std::vector<Promise<std::optional<DesktopError>>> m_waiting;
};

} // namespace nolvea

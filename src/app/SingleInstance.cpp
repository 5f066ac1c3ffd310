#include "app/SingleInstance.h"

#include "app/HotkeyCommandLine.h"
#include "app/InstanceChannel.h"
#include "app/InstanceMessage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace nolvea {

SingleInstance::SingleInstance(QString folder, std::chrono::milliseconds patience, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_patience(patience) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const {
    return m_folder + QStringLiteral("/nolvea.sock");
}

QString SingleInstance::noAnswerMessage() {
    return QStringLiteral("A Nolvea já está aberta, mas não respondeu. Feche-a e abra de novo.");
}

QString SingleInstance::busyMessage() {
    return QStringLiteral("A Nolvea já está aberta, mas tem pedidos demais esperando. Tente de "
                          "novo em instantes.");
}

bool SingleInstance::isListening() const {
    return m_channel != nullptr;
}

SingleInstance::Role SingleInstance::claim(const QStringList& arguments) {
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/nolvea.lock"));
    // Only a lock whose process is gone is stale, however old.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(m_patience);
    for (;;) {
        if (m_lock->tryLock(0)) {
            listen();
            return Role::primary;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            // No lock can be made here (a read-only folder): run without the guard.
            m_lock.reset();
            return Role::primary;
        }
        switch (forward(arguments, deadline)) {
        case Reply::taken:
            return Role::forwarded;
        case Reply::busy:
            return Role::busy;
        case Reply::none:
            break;
        }
        if (deadline.hasExpired()) return Role::noAnswer;
        // The running one may still be starting up.
        QThread::msleep(100);
    }
}

SingleInstance::Delivery SingleInstance::send(const QStringList& arguments) {
    QLockFile lock(m_folder + QStringLiteral("/nolvea.lock"));
    lock.setStaleLockTime(0);
    const QDeadlineTimer deadline(m_patience);
    for (;;) {
        switch (forward(arguments, deadline)) {
        case Reply::taken:
            return Delivery::delivered;
        case Reply::busy:
            return Delivery::busy;
        case Reply::none:
            break;
        }
        // Taken at once: nobody holds it. Let go at once, for an instance starting now.
        if (lock.tryLock(0)) {
            lock.unlock();
            return Delivery::noInstance;
        }
        if (lock.error() != QLockFile::LockFailedError) return Delivery::noInstance;
        if (deadline.hasExpired()) return Delivery::noAnswer;
        // The running one may still be starting up.
        QThread::msleep(50);
    }
}

bool SingleInstance::listen() {
    InstanceChannel::Options options;
    options.join = HotkeyCommandLine::joined;
    options.neverRefused = HotkeyCommandLine::neverRefused;
    m_channel = InstanceChannel::listen(
        socketPath(),
        [this] {
            // The channel's thread: the messages are taken, and their senders answered, on ours.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    for (const QStringList& arguments : m_channel->take())
                        Q_EMIT activated(arguments);
                },
                Qt::QueuedConnection);
        },
        std::move(options));
    return m_channel != nullptr;
}

SingleInstance::Reply SingleInstance::forward(const QStringList& arguments,
                                              const QDeadlineTimer& patience) {
    const std::optional<QByteArray> message = InstanceMessage::encode(arguments);
    if (!message) return Reply::none;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(1000)) return Reply::none;
    socket.write(*message);
    if (!socket.waitForBytesWritten(1000)) return Reply::none;
    QByteArray reply;
    // The instance answers once its main thread took the message: until the patience ends, and
    // a moment more for a connection made just before it did.
    const QDeadlineTimer deadline(std::max<qint64>(patience.remainingTime(), 1000));
    while (!reply.endsWith('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) break;
        reply += socket.readAll();
    }
    if (reply == InstanceMessage::kReply) return Reply::taken;
    return reply == InstanceMessage::kBusy ? Reply::busy : Reply::none;
}

} // namespace nolvea

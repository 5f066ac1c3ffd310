#pragma once

#include <QDeadlineTimer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

namespace nolvea {

class InstanceChannel;

// One running application per user. The first start holds a lock file and listens on a local
// socket in the runtime folder; a later start finds the lock taken, hands its arguments to the
// first over the socket and ends, so the hotkey is never heard twice. The socket is served on
// a thread of its own (`InstanceChannel`); what it hands over arrives on this object's thread,
// as a queued call to this object. The channel goes first when this is destroyed: its thread
// is joined, and the calls it queued die with this object, never reaching a later one.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        primary,   // this process is the one instance (it may still lack the socket)
        forwarded, // the running instance took the arguments: end now
        noAnswer,  // an instance runs but did not answer
        busy,      // an instance runs with too much waiting already
    };
    enum class Delivery {
        delivered,  // the running instance took the arguments
        noInstance, // none runs
        noAnswer,   // one runs but did not answer
        busy,       // one runs with too much waiting already
    };

    static constexpr std::chrono::milliseconds kPatience{5000};

    // `folder` holds the lock and the socket; the user's runtime folder by default.
    // `patience`: how long a start waits for the running instance to answer.
    explicit SingleInstance(QString folder = defaultFolder(),
                            std::chrono::milliseconds patience = kPatience,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();
    QString socketPath() const;

    // Becomes the instance, or hands `arguments` to the running one. Blocks for at most the
    // patience while a starting instance is not listening yet.
    Role claim(const QStringList& arguments);
    // Hands `arguments` to the running instance without ever becoming it. Waits at most the
    // patience for one that is starting up.
    Delivery send(const QStringList& arguments);
    bool isListening() const;

    static QString noAnswerMessage();
    static QString busyMessage();

Q_SIGNALS:
    // A later start handed over its arguments (the program path left out).
    void activated(const QStringList& arguments);

private:
    enum class Reply { taken, busy, none };

    bool listen();
    Reply forward(const QStringList& arguments, const QDeadlineTimer& patience);

    QString m_folder;
    std::chrono::milliseconds m_patience;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<InstanceChannel> m_channel;
};

} // namespace nolvea

#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace nolvea {

// The running instance's end of the single-instance socket. A thread of its own accepts and
// reads, so a later start is answered while the main thread is busy (a long history loading at
// start). Each connection has a deadline and only a few are open at once, the oldest closed to
// make room; a failed accept (no file descriptors left) is tried again a moment later and never
// gives up the socket. The thread is this object's: it ends, and the socket file goes, with it.
//
// Threads: only the receiver's calls cross, on the channel's thread, each with a message of its
// own; the receiver hands on to its own thread whatever it does there. The destructor wakes the
// thread through an eventfd and joins it before it closes the descriptors and removes the
// socket file: the receiver, and what it refers to, must outlive the channel.
class InstanceChannel {
public:
    struct Options {
        std::chrono::milliseconds deadline{2000}; // for a connection to send its whole message
        int maxOpen = 16;
    };
    // Called on the channel's thread with each whole message, after it was answered.
    using Receiver = std::function<void(QStringList arguments)>;

    // Listens at `path` (a stale socket file there is replaced); nothing when it cannot.
    static std::unique_ptr<InstanceChannel> listen(const QString& path, Receiver receiver,
                                                   Options options);
    static std::unique_ptr<InstanceChannel> listen(const QString& path, Receiver receiver) {
        return listen(path, std::move(receiver), Options{});
    }
    ~InstanceChannel();

    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

private:
    InstanceChannel(QString path, int listening, int wake, Receiver receiver, Options options);
    void serve();

    const QString m_path;
    std::uint64_t m_device = 0, m_inode = 0; // the socket file this channel made
    const int m_listening;                   // owned: closed with this object
    const int m_wake;                        // owned: an eventfd that stops the thread
    const Receiver m_receiver;
    const Options m_options;
    std::thread m_thread;
};

} // namespace nolvea

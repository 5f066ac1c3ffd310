#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace nolvea {

// The running instance's end of the single-instance socket. A thread of its own accepts and
// reads, so a later start is answered while the main thread is busy (a long history loading at
// start). Each connection has a deadline and only a few are open at once, the oldest closed to
// make room; a failed accept (no file descriptors left) is tried again a moment later and never
// gives up the socket. The thread is this object's: it ends, and the socket file goes, with it.
// A whole message is answered "ok" only once the owner took it (`take`), so a sender hears that
// it was delivered only from a program that can act on it. Only a few messages wait to be
// taken: one that joins the newest waiting (an equal one, or as `Options::join` says) becomes
// one message with it, the rest are answered "busy", but for those `Options::neverRefused`
// names, which wait beyond the few and are the last closed to make room for a connection. What
// a sender gave up on (the owner busy past its patience) is never acted on, but for those, which
// wait to be taken all the same.
//
// Threads: `waiting` is called on the channel's thread and only tells the owner to call `take`
// on its own; the waiting messages (with the descriptors of the connections that wait for each)
// and the ids of those taken are shared under the mutex, and
// `take` wakes the channel's thread through an eventfd to answer their senders. The destructor
// wakes the thread through another eventfd and joins it before it closes the descriptors and
// removes the socket file: the owner, and what `waiting` refers to, must outlive the channel.
class InstanceChannel {
public:
    struct Options {
        std::chrono::milliseconds deadline{2000}; // for a connection to send its whole message
        std::chrono::milliseconds patience{5000}; // for the owner to take a whole message
        int maxOpen = 16;
        int maxWaiting = 4; // messages waiting to be taken
        // What the newest waiting message and an arriving one become as one; nothing when
        // they stay two. Equal messages join whatever it says. Channel thread.
        std::function<std::optional<QStringList>(const QStringList& newest,
                                                 const QStringList& arriving)>
            join;
        // A message whose loss would leave its sender's state hanging: never refused, and
        // acted on after its sender gave up. Channel thread.
        std::function<bool(const QStringList&)> neverRefused;
    };
    // Called on the channel's thread when a message waits where none did; the owner answers
    // with `take` on its own thread.
    using Waiting = std::function<void()>;

    // Listens at `path` (a stale socket file there is replaced); nothing when it cannot.
    static std::unique_ptr<InstanceChannel> listen(const QString& path, Waiting waiting,
                                                   Options options);
    static std::unique_ptr<InstanceChannel> listen(const QString& path, Waiting waiting) {
        return listen(path, std::move(waiting), Options{});
    }
    ~InstanceChannel();

    // The messages waiting whose senders still wait, and those never refused, oldest first;
    // their senders are answered "ok". Any other whose every sender hung up is dropped, even
    // before the channel's thread saw it. Any thread.
    std::vector<QStringList> take();

    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

private:
    struct Message {
        std::uint64_t id;
        QStringList arguments;
        bool refusable;
        // The connections waiting for it; the channel's thread removes one (`leave`) before it
        // closes it, so `take` may look at these under the mutex.
        std::vector<int> senders;
        bool unheard = false; // not refusable, and every sender gave up on it
    };

    InstanceChannel(QString path, int listening, int wake, int taken, Waiting waiting,
                    Options options);
    void serve();
    // Channel thread: the id a whole message waits under, or nothing when the owner is busy.
    std::optional<std::uint64_t> enqueue(QStringList arguments, int sender);
    // Channel thread: the connection `sender` waits for no message any more.
    void leave(int sender);
    // Channel thread: no sender waits for `id` any more. It goes, unless it may not be refused.
    void forget(std::uint64_t id);
    // Channel thread: `id` goes, its senders told it was not taken.
    void drop(std::uint64_t id);
    // Channel thread: whether the message waiting under `id` may be refused.
    bool refusable(std::uint64_t id);
    std::vector<std::uint64_t> takenSince();

    const QString m_path;
    std::uint64_t m_device = 0, m_inode = 0; // the socket file this channel made
    const int m_listening;                   // owned: closed with this object
    const int m_wake;                        // owned: an eventfd that stops the thread
    const int m_taken;                       // owned: an eventfd, written by `take`
    const Waiting m_waiting;
    const Options m_options;

    // Shared by the channel's thread and the owner's, under the mutex.
    std::mutex m_mutex;
    std::deque<Message> m_messages; // waiting to be taken, oldest first
    std::vector<std::uint64_t> m_takenIds;
    std::uint64_t m_nextId = 0;
    bool m_announced = false; // told the owner, which has not taken since

    std::thread m_thread;
};

} // namespace nolvea

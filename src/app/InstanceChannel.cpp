#include "app/InstanceChannel.h"

#include "app/InstanceMessage.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace nolvea {

namespace {

using Steady = std::chrono::steady_clock;

// How long accepting rests after the process ran out of file descriptors.
constexpr std::chrono::milliseconds kAcceptRest{200};

// Messages that may not be lost, kept after every sender gave up: beyond these, the oldest goes.
constexpr std::size_t kMaxKeptUnheard = 64;

// A file descriptor closed when dropped.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd) {}
    Fd(Fd&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

struct Connection {
    Fd fd;
    Steady::time_point deadline;
    QByteArray data;
    std::optional<std::uint64_t> waitsFor; // its whole message, until the owner takes it
};

void reply(const Connection& c, QByteArrayView reply) {
    ::send(c.fd.get(), reply.data(), std::size_t(reply.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Whether the peer of a connection still holds it open (what it sent may still be unread).
bool stillConnected(int fd) {
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

bool outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

} // namespace

std::unique_ptr<InstanceChannel> InstanceChannel::listen(const QString& path, Waiting waiting,
                                                         Options options) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || std::size_t(name.size()) >= sizeof(address.sun_path)) return nullptr;
    std::copy(name.begin(), name.end(), address.sun_path);

    Fd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    Fd taken(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (listening.get() < 0 || wake.get() < 0 || taken.get() < 0) return nullptr;
    // A socket left by an instance that crashed; the caller holds the lock, so none runs now.
    ::unlink(name.constData());
    if (::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return nullptr;
    struct stat made {};
    if (::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || ::stat(name.constData(), &made) != 0 ||
        ::listen(listening.get(), 64) != 0) {
        ::unlink(name.constData());
        return nullptr;
    }
    std::unique_ptr<InstanceChannel> channel(new InstanceChannel(
        path, listening.release(), wake.release(), taken.release(), std::move(waiting), options));
    channel->m_device = made.st_dev;
    channel->m_inode = made.st_ino;
    channel->m_thread = std::thread([raw = channel.get()] { raw->serve(); });
    return channel;
}

InstanceChannel::InstanceChannel(QString path, int listening, int wake, int taken, Waiting waiting,
                                 Options options)
    : m_path(std::move(path))
    , m_listening(listening)
    , m_wake(wake)
    , m_taken(taken)
    , m_waiting(std::move(waiting))
    , m_options(options) {}

InstanceChannel::~InstanceChannel() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof(one));
    if (m_thread.joinable()) m_thread.join();
    // Only our own socket: never one a later instance made after this one lost the lock.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat now {};
    if (::stat(name.constData(), &now) == 0 && now.st_dev == m_device && now.st_ino == m_inode)
        ::unlink(name.constData());
    ::close(m_listening);
    ::close(m_wake);
    ::close(m_taken);
}

std::vector<QStringList> InstanceChannel::take() {
    std::vector<QStringList> out;
    {
        std::lock_guard lock(m_mutex);
        m_announced = false;
        for (Message& m : m_messages) {
            // A sender that gave up is told nothing was done: the channel's thread may not have
            // seen it hang up yet, on a busy machine. One that may not be lost is acted on late.
            if (m.refusable && std::none_of(m.senders.begin(), m.senders.end(), stillConnected))
                continue;
            out.push_back(std::move(m.arguments));
            m_takenIds.push_back(m.id);
        }
        m_messages.clear();
    }
    if (!out.empty()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_taken, &one, sizeof(one));
    }
    return out;
}

std::optional<std::uint64_t> InstanceChannel::enqueue(QStringList arguments, int sender) {
    bool announce = false;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        // A burst of one action is that action once.
        if (!m_messages.empty()) {
            Message& newest = m_messages.back();
            std::optional<QStringList> joined;
            if (newest.arguments != arguments && m_options.join)
                joined = m_options.join(newest.arguments, arguments);
            if (newest.arguments == arguments || joined) {
                if (joined) newest.arguments = std::move(*joined);
                newest.senders.push_back(sender);
                return newest.id;
            }
        }
        const bool refusable = !m_options.neverRefused || !m_options.neverRefused(arguments);
        if (refusable && int(m_messages.size()) >= m_options.maxWaiting) return std::nullopt;
        id = ++m_nextId;
        m_messages.push_back({id, std::move(arguments), refusable, {sender}});
        announce = !std::exchange(m_announced, true);
    }
    if (announce) m_waiting();
    return id;
}

void InstanceChannel::leave(int sender) {
    std::lock_guard lock(m_mutex);
    for (Message& m : m_messages)
        std::erase(m.senders, sender);
}

void InstanceChannel::forget(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_messages.begin(), m_messages.end(),
                                 [id](const Message& m) { return m.id == id; });
    if (it == m_messages.end()) return;
    if (it->refusable) {
        m_messages.erase(it);
        return;
    }
    // Its loss would leave the sender's state hanging (a key held for good): it waits to be
    // taken, and only the oldest of too many such goes.
    it->unheard = true;
    const auto unheard = [](const Message& m) { return m.unheard; };
    if (std::size_t(std::count_if(m_messages.begin(), m_messages.end(), unheard)) > kMaxKeptUnheard)
        m_messages.erase(std::find_if(m_messages.begin(), m_messages.end(), unheard));
}

void InstanceChannel::drop(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_messages, [id](const Message& m) { return m.id == id; });
}

bool InstanceChannel::refusable(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    return std::none_of(m_messages.begin(), m_messages.end(),
                        [id](const Message& m) { return m.id == id && !m.refusable; });
}

std::vector<std::uint64_t> InstanceChannel::takenSince() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(m_taken, &count, sizeof(count));
    std::lock_guard lock(m_mutex);
    return std::exchange(m_takenIds, {});
}

void InstanceChannel::serve() {
    std::vector<Connection> open; // oldest first
    std::vector<pollfd> polled;
    Steady::time_point resting{}; // accepting rests until then (none when past)
    bool warned = false;          // once for each time descriptors ran out
    char buffer[InstanceMessage::kMaxBytes + 1];
    for (;;) {
        polled.clear();
        polled.push_back({m_wake, POLLIN, 0});
        polled.push_back({m_taken, POLLIN, 0});
        const bool rests = resting > Steady::now();
        polled.push_back({rests ? -1 : m_listening, POLLIN, 0});
        for (const Connection& c : open)
            polled.push_back({c.fd.get(), POLLIN, 0});
        Steady::time_point next = Steady::time_point::max();
        for (const Connection& c : open)
            next = std::min(next, c.deadline);
        if (rests) next = std::min(next, resting);
        int timeout = -1;
        if (next != Steady::time_point::max()) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(next - Steady::now()).count();
            timeout = int(std::clamp<long long>(left, 0, 60'000));
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) return;
        if (polled[0].revents) return;
        const Steady::time_point now = Steady::now();
        constexpr std::size_t kFirstConnection = 3;

        // What arrived on each connection; a connection ends when taken, bad, closed or late.
        std::vector<bool> done(open.size(), false);
        const auto close = [&](std::size_t i) {
            done[i] = true;
            const std::optional<std::uint64_t> id = open[i].waitsFor;
            if (!id) return;
            // A message that no sender waits for any more is not acted on, unless it is one
            // never refused.
            for (std::size_t j = 0; j < open.size(); ++j)
                if (!done[j] && open[j].waitsFor == id) return;
            forget(*id);
        };
        if (polled[1].revents)
            for (const std::uint64_t id : takenSince())
                for (std::size_t i = 0; i < open.size(); ++i)
                    if (!done[i] && open[i].waitsFor == id) {
                        reply(open[i], InstanceMessage::kReply);
                        done[i] = true;
                    }
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (done[i]) continue;
            Connection& c = open[i];
            if (polled[i + kFirstConnection].revents) {
                const qsizetype room = qsizetype(sizeof(buffer)) - c.data.size();
                const ssize_t got = ::recv(c.fd.get(), buffer, std::size_t(room), MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                    close(i);
                    continue;
                }
                if (got > 0) c.data.append(buffer, got);
                const InstanceMessage::Reading reading = InstanceMessage::read(c.data);
                if (reading.state == InstanceMessage::Reading::State::malformed) {
                    close(i);
                    continue;
                }
                if (reading.state == InstanceMessage::Reading::State::whole && !c.waitsFor) {
                    c.waitsFor = enqueue(reading.arguments, c.fd.get());
                    if (!c.waitsFor) {
                        reply(c, InstanceMessage::kBusy);
                        close(i);
                        continue;
                    }
                    c.deadline = now + m_options.patience;
                }
            }
            if (now >= c.deadline) close(i);
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (done[i] && open[i].waitsFor) leave(open[i].fd.get());
            if (!done[i]) open[kept++] = std::move(open[i]);
        }
        open.resize(kept);

        if (rests || !polled[2].revents) continue;
        for (;;) {
            Fd accepted(::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (accepted.get() >= 0) {
                warned = false;
                if (int(open.size()) >= m_options.maxOpen) {
                    // The oldest makes room, unless its message may not be refused; one whose
                    // message waits hears that it was not taken.
                    auto oldest = std::find_if(open.begin(), open.end(), [&](const auto& c) {
                        return !c.waitsFor || refusable(*c.waitsFor);
                    });
                    if (oldest == open.end()) oldest = open.begin();
                    if (const std::optional<std::uint64_t> id = oldest->waitsFor) {
                        reply(*oldest, InstanceMessage::kBusy);
                        // Its sender heard it was not taken.
                        if (std::none_of(open.begin(), open.end(), [&](const auto& c) {
                                return &c != &*oldest && c.waitsFor == id;
                            }))
                            drop(*id);
                        leave(oldest->fd.get());
                    }
                    open.erase(oldest);
                }
                open.push_back({std::move(accepted), now + m_options.deadline, {}, {}});
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // The connection waits in the queue until a descriptor is free again.
            if (outOfDescriptors(errno) && !std::exchange(warned, true))
                qWarning().noquote() << QStringLiteral(
                    "O canal da instância não aceitou uma conexão: faltam descritores de "
                    "arquivo. Tenta de novo em instantes.");
            resting = now + kAcceptRest;
            break;
        }
    }
}

} // namespace nolvea

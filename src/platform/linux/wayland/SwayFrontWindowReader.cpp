/*
 * Reads the focused window from sway through one blocking request on its IPC socket. A single
 * deadline of budgetMilliseconds covers connecting, sending and both reads. tree() sends the
 * get-tree message and parses the JSON reply, focusedNode() walks that tree down to the focused
 * node, and ask() turns the node into a FrontWindow or reports that sway gave no usable answer.
 * frontWindow() and readFrontWindow() turn to `other` only when ask() did not answer; raising
 * windows and finding icons always go to `other`, or give nothing when there is none.
 */
#include "platform/linux/wayland/SwayFrontWindowReader.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace nolvea {

namespace {

// The magic is sent and expected as six bytes with no terminating zero, which is why kMagicSize is
// used rather than sizeof(kMagic), which would be 7.
constexpr char kMagic[] = "i3-ipc";
constexpr size_t kMagicSize = 6;
constexpr quint32 kGetTree = 4;
// 64u << 20 is 67,108,864 bytes; a reply announcing a longer body is refused before any buffer
// that large is allocated.
constexpr quint32 kLargestAnswer = 64u << 20;

// Owns one descriptor and closes it on every return from tree(). Copying is deleted so that the
// descriptor is closed only once; a negative descriptor from a failed socket() is never closed.
class Socket {
public:
    explicit Socket(int fd)
        : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The poll timeout is recomputed from the deadline on each pass, so restarts after EINTR never
// stretch the total wait. A wake-up that carries only error or hang-up bits returns false.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int left = int(deadline.remainingTime());
        if (left <= 0) return false;
        const int n = ::poll(&p, 1, left);
        if (n > 0) return (p.revents & events) != 0;
        if (n < 0 && errno != EINTR) return false;
    }
}

// Loops because a nonblocking send may take only part of the bytes. MSG_NOSIGNAL turns a closed
// peer into an error return instead of a SIGPIPE.
bool sendAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        if (!waitFor(fd, POLLOUT, deadline)) return false;
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR && errno != EAGAIN) return false;
        if (n > 0) sent += n;
    }
    return true;
}

// Returns exactly `size` bytes or nothing. A peer that closes early (recv returning 0) and a
// deadline that runs out both give nullopt.
std::optional<QByteArray> receive(int fd, qsizetype size, const QDeadlineTimer& deadline) {
    QByteArray out(size, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < size) {
        if (!waitFor(fd, POLLIN, deadline)) return std::nullopt;
        const ssize_t n = ::recv(fd, out.data() + got, size_t(size - got), 0);
        if (n == 0) return std::nullopt;
        if (n < 0 && errno != EINTR && errno != EAGAIN) return std::nullopt;
        if (n > 0) got += n;
    }
    return out;
}

// sway's whole tree; nothing when it does not answer in time.
std::optional<QJsonObject> tree(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    // sun_path must keep room for the terminating zero that the zeroed address supplies, so a name
    // as long as the array is refused.
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path)) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0) return std::nullopt;
    // The whole exchange draws on this one deadline: connect, send and both reads share the same
    // 2000 ms.
    const QDeadlineTimer deadline(SwayFrontWindowReader::budgetMilliseconds);
    // On a nonblocking socket, connect may report that it is still in progress; writability then
    // marks the end of the attempt.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return std::nullopt;
        if (!waitFor(socket.fd(), POLLOUT, deadline)) return std::nullopt;
    }

    // The magic, then the payload's length and the message type in the host's byte order.
    QByteArray request(kMagic, kMagicSize);
    // The first word is the payload length, zero here because the request carries no body.
    const quint32 header[2] = {0, kGetTree};
    request.append(reinterpret_cast<const char*>(header), sizeof(header));
    if (!sendAll(socket.fd(), request, deadline)) return std::nullopt;
    const auto head = receive(socket.fd(), qsizetype(kMagicSize + sizeof(header)), deadline);
    if (!head || !head->startsWith(QByteArray(kMagic, kMagicSize))) return std::nullopt;
    quint32 answer[2];
    std::memcpy(answer, head->constData() + kMagicSize, sizeof(answer));
    // The reply must repeat the request's type. answer[0] is the body's length in bytes; a
    // 3,000-byte tree, for example, arrives as answer[0] == 3000 and is read in full below.
    if (answer[1] != kGetTree || answer[0] > kLargestAnswer) return std::nullopt;
    const auto body = receive(socket.fd(), qsizetype(answer[0]), deadline);
    if (!body) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*body);
    if (!document.isObject()) return std::nullopt;
    return document.object();
}

// The focused node at or below `node`; an empty object when none is.
QJsonObject focusedNode(const QJsonObject& node, int depth = 0) {
    // This check comes before the depth limit, so a focused node at depth 65 is still found, but
    // the children of such a node are never searched.
    if (node.value(QStringLiteral("focused")).toBool()) return node;
    if (depth > 64) return {};
    // Tiled children are searched before floating ones, and the first focused node found is
    // returned.
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
            const QJsonObject found = focusedNode(child.toObject(), depth + 1);
            if (!found.isEmpty()) return found;
        }
    return {};
}

} // namespace

SwayFrontWindowReader::SwayFrontWindowReader(QString socket,
                                             std::shared_ptr<FrontWindowReader> other)
    : m_socket(std::move(socket))
    , m_other(std::move(other)) {}

SwayFrontWindowReader::~SwayFrontWindowReader() = default;

SwayFrontWindowReader::Answer SwayFrontWindowReader::ask() const {
    const auto root = tree(m_socket);
    if (!root) return {};
    // When nothing is focused this is an empty object; its empty type then yields an answered
    // result with no window.
    const QJsonObject node = focusedNode(*root);
    // A workspace or output holds the focus when no window does.
    const QString type = node.value(QStringLiteral("type")).toString();
    if (type != QLatin1String("con") && type != QLatin1String("floating_con"))
        return {.answered = true};
    FrontWindow window;
    window.windowClass = node.value(QStringLiteral("app_id")).toString();
    // A window without an app_id falls back to the X11 class from its window_properties.
    if (window.windowClass.isEmpty())
        window.windowClass = node.value(QStringLiteral("window_properties"))
                                 .toObject()
                                 .value(QStringLiteral("class"))
                                 .toString();
    window.appName = window.windowClass;
    window.title = node.value(QStringLiteral("name")).toString();
    // A missing pid reads as 0.
    window.processID = qint32(node.value(QStringLiteral("pid")).toInteger());
    // A window of this very process gives an unanswered result, so the callers ask `other`
    // instead.
    if (window.processID == qint32(getpid())) return {};
    return {.answered = true, .window = window};
}

std::optional<FrontWindow> SwayFrontWindowReader::frontWindow() {
    const Answer answer = ask();
    // An answered result with no window is returned as nothing without asking `other`; only an
    // unanswered result falls through.
    if (answer.answered || !m_other) return answer.window;
    return m_other->frontWindow();
}

QCoro::Task<std::optional<FrontWindow>> SwayFrontWindowReader::readFrontWindow() {
    const Answer answer = ask();
    if (answer.answered || !m_other) co_return answer.window;
    co_return co_await m_other->readFrontWindow();
}

QCoro::Task<bool> SwayFrontWindowReader::bringToFront(qint32 processID) {
    if (!m_other) co_return false;
    co_return co_await m_other->bringToFront(processID);
}

QVariant SwayFrontWindowReader::applicationIcon(qint32 processID) {
    return m_other ? m_other->applicationIcon(processID) : QVariant();
}

} // namespace nolvea

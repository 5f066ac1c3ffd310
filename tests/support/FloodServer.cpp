/*
 * Serves HTTP on a loopback port with raw sockets. The constructor binds the port, records a
 * resident-memory baseline and starts an acceptor thread, which gives each connection a thread
 * that reads one request and writes the configured answer. Everything lives in one shared State:
 * the counters are atomics read from the test's thread, and the mutex guards the connection and
 * thread lists that accept() grows and the destructor drains. Teardown goes in a fixed order: set
 * stopping, shut the listener to wake poll, join the acceptor, shut every connection so blocked
 * sends return, join the workers, then close the descriptors.
 */
#include "support/FloodServer.h"

#include "support/PeakMemory.h"

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nolvea::test {

struct FloodServer::State {
    Answer answer;
    // Bytes of growth allowed above baseline before a flood is cut off.
    qint64 ceiling = 0;
    qint64 baseline = 0;
    int listener = -1;
    quint16 port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};
    // Counts body payload only, without the head or chunk framing.
    std::atomic<qint64> sent{0};
    std::atomic<bool> overran{false};
    std::mutex mutex;
    std::vector<int> connections;
    std::vector<std::thread> threads;
    std::thread acceptor;

    // Reads one request's head and body; false when the client went first.
    bool readRequest(int fd) {
        // Reads until the blank line that ends the head, then until Content-Length more bytes.
        // Only one request per connection is read, and n <= 0 covers both close and error.
        QByteArray got;
        char buffer[4096];
        qsizetype headEnd = -1;
        while (headEnd < 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            got.append(buffer, n);
            headEnd = got.indexOf("\r\n\r\n");
        }
        qsizetype length = 0;
        for (const QByteArray& line : got.left(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The 4 covers the "\r\n\r\n" that ends the head.
        while (got.size() < headEnd + 4 + length) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            got.append(buffer, n);
        }
        return true;
    }

    bool sendAll(int fd, const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n =
                ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }

    static QByteArray chunk(const QByteArray& data) {
        // Chunk framing is the size in hex, so the default 65536-byte piece becomes "10000\r\n" +
        // data + "\r\n".
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    }

    void serve(int fd) {
        if (!readRequest(fd)) return;
        ++requests;
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(answer.status) + " Flood\r\n" + answer.headers +
            (answer.chunked ? "Transfer-Encoding: chunked\r\n" : "Connection: close\r\n") + "\r\n";
        if (!answer.start.isEmpty()) head += answer.chunked ? chunk(answer.start) : answer.start;
        if (!sendAll(fd, head)) return;
        const QByteArray piece = answer.chunked ? chunk(answer.piece) : answer.piece;
        qint64 written = 0;
        // The limit is checked only between whole pieces, so it can overshoot. With a limit of
        // 100000 and 65536-byte pieces, two pieces (131072 bytes) go out.
        for (int n = 0; !stopping && (answer.limit <= 0 || written < answer.limit); ++n) {
            // Every few megabytes: has this process taken in more than it may?
            if (n % 32 == 0 && PeakMemory::resident() - baseline > ceiling) {
                overran = true;
                return;
            }
            if (!sendAll(fd, piece)) return;
            sent += answer.piece.size();
            written += answer.piece.size();
        }
    }

    void accept() {
        for (;;) {
            pollfd ready{listener, POLLIN, 0};
            // The wait is unbounded and EINTR is retried. The destructor's shutdown of the
            // listener wakes it, and stopping then ends the loop.
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return;
            if (stopping) return;
            const int fd = ::accept(listener, nullptr, nullptr);
            // A failed accept is skipped and the loop waits again.
            if (fd < 0) continue;
            std::lock_guard lock(mutex);
            connections.push_back(fd);
            // The worker only shuts its socket down, so the client sees the body end. The
            // descriptor stays open until the destructor closes it, so its number cannot be reused
            // by another socket while it is still listed.
            threads.emplace_back([this, fd] {
                serve(fd);
                ::shutdown(fd, SHUT_RDWR);
            });
        }
    }
};

FloodServer::FloodServer(Answer answer, qint64 ceiling)
    : m_state(std::make_shared<State>()) {
    State& s = *m_state;
    s.answer = std::move(answer);
    s.ceiling = ceiling;
    s.baseline = PeakMemory::resident();
    // The address's port is zero, so the kernel picks a free one and getsockname reads it back. If
    // any step fails, port stays 0 and the acceptor is still started.
    s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(s.listener, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::listen(s.listener, 16) == 0 &&
        ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        s.port = ntohs(address.sin_port);
    s.acceptor = std::thread([&s] { s.accept(); });
}

FloodServer::~FloodServer() {
    State& s = *m_state;
    s.stopping = true;
    ::shutdown(s.listener, SHUT_RDWR); // wakes the acceptor
    s.acceptor.join();
    ::close(s.listener);
    // The acceptor is already joined, so no entries can be added while the workers are joined
    // outside the lock.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(s.mutex);
        for (int fd : s.connections)
            ::shutdown(fd, SHUT_RDWR); // a blocked write returns
        threads.swap(s.threads);
    }
    for (std::thread& t : threads)
        t.join();
    // Every worker has ended, so the list is read without the lock.
    for (int fd : s.connections)
        ::close(fd);
}

quint16 FloodServer::port() const {
    return m_state->port;
}

QString FloodServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + path;
}

int FloodServer::requests() const {
    return m_state->requests;
}

qint64 FloodServer::bytesSent() const {
    return m_state->sent;
}

bool FloodServer::overran() const {
    return m_state->overran;
}

} // namespace nolvea::test

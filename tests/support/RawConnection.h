#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace nolvea::test {

// A connection made without Qt, as any program of the user may: it writes and closes as it
// likes, and says whether the instance closed its end.
class RawConnection {
public:
    // The socket alone: it takes a descriptor now and connects later.
    RawConnection()
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    explicit RawConnection(const QString& path)
        : RawConnection() {
        connectTo(path);
    }
    bool connectTo(const QString& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::copy(name.begin(), name.end(), address.sun_path);
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address),
                                             sizeof(address)) == 0;
        return m_connected;
    }
    ~RawConnection() {
        if (m_fd >= 0) ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    bool write(const QByteArray& bytes) const {
        return ::send(m_fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) ==
               bytes.size();
    }
    // What the instance answered before it closed, once it closed; nothing while it is open.
    std::optional<QByteArray> closedAfter() {
        char buffer[256];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got > 0) {
                m_answer.append(buffer, got);
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) return std::nullopt;
            return m_answer;
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    QByteArray m_answer;
};

} // namespace nolvea::test

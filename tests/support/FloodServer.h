#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace nolvea::test {

// An HTTP peer on 127.0.0.1 that answers every request with its head and then a body without
// end, written by a thread of its own in a tight loop of blocking writes: as fast as the
// client's side of the connection takes it, never pausing. It stops when the client goes, or
// once this process has grown by `ceiling` bytes of resident memory since the server was made:
// a client that does not bound what it buffers then fails its test instead of the machine.
class FloodServer {
public:
    struct Answer {
        int status = 200;
        QByteArray headers; // extra header lines, each ending in "\r\n"
        QByteArray start;   // the body's first bytes
        QByteArray piece = QByteArray(64 * 1024, ' ');
        bool chunked = false; // else the body runs until the connection closes
        qint64 limit = 0;     // bytes of body after which the server hangs up; 0: none
    };

    explicit FloodServer(Answer answer, qint64 ceiling = qint64(512) << 20);
    ~FloodServer();
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    quint16 port() const;
    QString url(const QString& path = {}) const;
    // Requests answered so far.
    int requests() const;
    // Bytes of body written, over every connection.
    qint64 bytesSent() const;
    // Whether the memory ceiling stopped a flood.
    bool overran() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace nolvea::test

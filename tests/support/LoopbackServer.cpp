#include "support/LoopbackServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace nolvea::test {

HttpResponse HttpResponse::json(const QByteArray& body, int status) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return r;
}

HttpResponse HttpResponse::text(const QByteArray& body, int status, const QByteArray& type) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), type));
    return r;
}

HttpResponse HttpResponse::endless(const QByteArray& start, const QByteArray& piece, int everyMs) {
    HttpResponse r;
    r.body = start;
    r.piece = piece;
    r.everyMs = everyMs;
    return r;
}

struct LoopbackServer::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    QList<HttpRequest> requests;
    QMap<QString, std::deque<HttpResponse>> queued;
    QMap<QString, HttpResponse> fixed;
    std::function<HttpResponse(const HttpRequest&)> handler;

    // Records the request and wakes waiters before choosing an answer, so waits count requests
    // whatever reply they get. The route key is the method, a space and the path without its
    // query, as in "GET /v1/x".
    HttpResponse answer(const HttpRequest& request) {
        std::unique_lock lock(mutex);
        requests.append(request);
        arrived.notify_all();
        const QString route = QString::fromLatin1(request.method) + u' ' + request.path;
        auto q = queued.find(route);
        if (q != queued.end() && !q->empty()) {
            // Each queued response is used once, in order; an emptied queue falls through to the
            // fixed response.
            HttpResponse r = q->front();
            q->pop_front();
            return r;
        }
        if (auto f = fixed.find(route); f != fixed.end()) return *f;
        if (handler) {
            // The handler is copied and the lock dropped before the call, so a handler may call
            // the server's locking methods without deadlock.
            auto h = handler;
            lock.unlock();
            return h(request);
        }
        return HttpResponse::json(R"({"error":"not found"})", 404);
    }
};

namespace {

// Reason phrase for the status line; unlisted codes get a generic word.
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Reads requests from one connection and answers them in order.
class Connection : public QObject {
public:
    Connection(QTcpSocket* socket, std::shared_ptr<LoopbackServer::Shared> shared, QObject* owner)
        : QObject(owner)
        , m_socket(socket)
        , m_shared(std::move(shared)) {
        // The socket becomes the Connection's child, so it goes when the Connection deletes itself
        // on disconnect.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    }

private:
    void read() {
        // Answers every complete request in the buffer; a partial header or body stays buffered
        // until the next readyRead.
        m_buffer += m_socket->readAll();
        for (;;) {
            const int headerEnd = m_buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            // Splits on '\n' only; the trimming below drops each line's '\r'.
            const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
            HttpRequest request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = QString::fromUtf8(first.value(1));
            // The query is cut off: "/a?b=1" gives "/a".
            request.path = request.target.section(u'?', 0, 0);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon < 0) continue;
                // Header names are lower-cased, so lookups such as content-length use lower case.
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
            }
            // No Content-Length means an empty body. If the headers end at offset 100 and the
            // length is 10, the request waits for 114 bytes and then removes them.
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (m_buffer.size() < headerEnd + 4 + length) return;
            request.body = m_buffer.mid(headerEnd + 4, length);
            m_buffer.remove(0, headerEnd + 4 + length);
            respond(m_shared->answer(request));
        }
    }

    void respond(const HttpResponse& r) {
        // A silent response sends nothing and leaves the connection open. hangUp aborts the
        // connection without a reply.
        if (r.silent) return;
        if (r.hangUp) {
            m_socket->abort();
            return;
        }
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reason(r.status) + "\r\n";
        for (const auto& [name, value] : r.headers)
            out += name + ": " + value + "\r\n";
        // A non-empty piece makes the reply chunked and endless: the body, if any, goes as the
        // first chunk, and the piece then repeats.
        if (!r.piece.isEmpty()) {
            out += "Transfer-Encoding: chunked\r\n\r\n";
            if (!r.body.isEmpty()) out += chunk(r.body);
            m_socket->write(out);
            stream(chunk(r.piece), r.everyMs);
            return;
        }
        // The Content-Length is that of the whole body even when cutAfter sends only its start, so
        // the client sees a body that stops short before the close.
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        out += "Connection: keep-alive\r\n\r\n";
        out += r.cutAfter >= 0 ? r.body.left(r.cutAfter) : r.body;
        // The QPointer makes a delayed send do nothing if the socket is gone by then.
        QPointer<QTcpSocket> socket = m_socket;
        auto send = [socket, out, cut = r.cutAfter >= 0] {
            if (!socket) return;
            socket->write(out);
            if (cut) socket->disconnectFromHost(); // after what was written has gone out
        };
        if (r.delayMs > 0)
            QTimer::singleShot(r.delayMs, this, send);
        else
            send();
    }

    // One chunk is its size in hex, CRLF, the data and CRLF; 26 bytes get the prefix "1a".
    static QByteArray chunk(const QByteArray& data) {
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    }

    // Sends `piece` until the connection ends: on a timer, or each time what was written
    // before has mostly left.
    void stream(const QByteArray& piece, int everyMs) {
        // With a period, one piece is written per tick whatever the client reads.
        if (everyMs > 0) {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, piece] { m_socket->write(piece); });
            timer->start(everyMs);
            return;
        }
        // Without a period, keeps about four pieces queued and tops them up on each bytesWritten,
        // so data flows as fast as the client reads.
        const auto fill = [this, piece] {
            while (m_socket->state() == QAbstractSocket::ConnectedState &&
                   m_socket->bytesToWrite() < 4 * piece.size())
                m_socket->write(piece);
        };
        connect(m_socket, &QTcpSocket::bytesWritten, this, fill);
        fill();
    }

    QTcpSocket* m_socket;
    std::shared_ptr<LoopbackServer::Shared> m_shared;
    QByteArray m_buffer;
};

} // namespace

class LoopbackServer::Worker : public QObject {
public:
    explicit Worker(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared)) {}

    // Port 0 lets the system choose a free port; serverPort gives 0 if listening failed. It runs
    // on the worker's thread, so the server and its sockets live there.
    quint16 listen() {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            // Owned by the worker, so that they go with it, on this thread.
            while (QTcpSocket* s = m_server->nextPendingConnection())
                new Connection(s, m_shared, this);
        });
        m_server->listen(QHostAddress::LocalHost, 0);
        return m_server->serverPort();
    }

    // Written on the worker's thread during the constructor's blocking call, then read back by the
    // constructor.
    quint16 port = 0;

private:
    std::shared_ptr<Shared> m_shared;
    QTcpServer* m_server = nullptr;
};

LoopbackServer::LoopbackServer()
    : m_shared(std::make_shared<Shared>()) {
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("loopback-http"));
    m_worker = new Worker(m_shared);
    // The worker is moved before its thread starts, and the blocking call makes the constructor
    // wait for listen, so m_port is set on return.
    m_worker->moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->port = w->listen(); }, Qt::BlockingQueuedConnection);
    m_port = m_worker->port;
}

LoopbackServer::~LoopbackServer() {
    close();
}

// Does nothing on a second call, once m_thread is null.
void LoopbackServer::close() {
    if (!m_thread) return;
    // Runs after the handler the thread may be in, and leaves no connection behind.
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { delete w; }, Qt::BlockingQueuedConnection);
    m_worker = nullptr;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

quint16 LoopbackServer::port() const {
    return m_port;
}

QString LoopbackServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + path;
}

void LoopbackServer::on(const QByteArray& method, const QString& path, HttpResponse response) {
    std::lock_guard lock(m_shared->mutex);
    // Replaces any fixed response for the route; queued responses still come first.
    m_shared->fixed.insert(QString::fromLatin1(method) + u' ' + path, std::move(response));
}

void LoopbackServer::enqueue(const QByteArray& method, const QString& path, HttpResponse response) {
    std::lock_guard lock(m_shared->mutex);
    // Several calls for one route are answered in the order they were made.
    m_shared->queued[QString::fromLatin1(method) + u' ' + path].push_back(std::move(response));
}

void LoopbackServer::setHandler(std::function<HttpResponse(const HttpRequest&)> handler) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->handler = std::move(handler);
}

QList<HttpRequest> LoopbackServer::requests() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->requests;
}

HttpRequest LoopbackServer::lastRequest() const {
    std::lock_guard lock(m_shared->mutex);
    // An empty list gives a default-constructed request.
    return m_shared->requests.isEmpty() ? HttpRequest{} : m_shared->requests.last();
}

int LoopbackServer::count(const QString& path) const {
    std::lock_guard lock(m_shared->mutex);
    // Counts by path only, for any method and ignoring the query.
    return int(std::count_if(m_shared->requests.begin(), m_shared->requests.end(),
                             [&](const HttpRequest& r) { return r.path == path; }));
}

void LoopbackServer::clearRequests() {
    std::lock_guard lock(m_shared->mutex);
    m_shared->requests.clear();
}

// True once at least n requests are recorded, counting earlier ones unless clearRequests removed
// them; false if ms passes first.
bool LoopbackServer::waitForRequests(int n, int ms) const {
    std::unique_lock lock(m_shared->mutex);
    return m_shared->arrived.wait_for(lock, std::chrono::milliseconds(ms),
                                      [&] { return m_shared->requests.size() >= n; });
}

} // namespace nolvea::test

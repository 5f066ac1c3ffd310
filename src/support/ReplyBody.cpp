#include "support/ReplyBody.h"

#include <QNetworkReply>
#include <QPointer>

namespace nolvea {

namespace {

bool isRedirect(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400;
}

// Qt's network thread learns of the bound through a signal, which it hears only once the
// request has been handed to it: at once for a GET, a turn of the event loop later for a body
// sent with the request, and afresh for each redirect. The bound is told now, on the next turn
// and with each head; the network thread keeps the last one it heard.
void bound(QNetworkReply& reply, qint64 readAhead) {
    reply.setReadBufferSize(readAhead);
    QMetaObject::invokeMethod(
        &reply, [r = &reply, readAhead] { r->setReadBufferSize(readAhead); }, Qt::QueuedConnection);
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply,
                     [r = &reply, readAhead] { r->setReadBufferSize(readAhead); });
}

} // namespace

struct ReplyBody::State {
    QPointer<QNetworkReply> reply;
    Limits limits;
    Sink sink;
    QByteArray body;
    qint64 received = 0;
    Stop stop = Stop::none;
    std::unique_ptr<ClockTimer> deadline;
    QMetaObject::Connection onHead;
    QMetaObject::Connection onData;

    void breakOff(Stop why) {
        if (stop != Stop::none) return;
        stop = why;
        body = QByteArray();
        if (reply) reply->abort();
    }

    // A redirect's head speaks of the redirect's own body, which Qt drops.
    void head() {
        if (stop != Stop::none || !reply || isRedirect(*reply)) return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > limits.maxBytes)
            breakOff(Stop::tooLarge);
    }

    void read() {
        while (stop == Stop::none && reply) {
            const QByteArray piece = reply->read(limits.readAhead);
            if (piece.isEmpty()) return;
            received += piece.size();
            if (received > limits.maxBytes) return breakOff(Stop::tooLarge);
            if (!sink)
                body += piece;
            else if (!sink(piece))
                return breakOff(Stop::refused);
        }
    }
};

ReplyBody::ReplyBody(QNetworkReply& reply, Limits limits, Sink sink)
    : m_state(std::make_shared<State>()) {
    State& state = *m_state;
    state.reply = &reply;
    state.limits = limits;
    state.sink = std::move(sink);
    // What Qt's network thread may read ahead of us; it waits for us past that.
    bound(reply, limits.readAhead);
    // The watchers keep the state for as long as they run: a reply aborted from inside one
    // may finish the caller, and this object with it, before the watcher returns.
    state.onHead = QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply,
                                    [s = m_state] { s->head(); });
    state.onData =
        QObject::connect(&reply, &QNetworkReply::readyRead, &reply, [s = m_state] { s->read(); });
    if (limits.deadline)
        state.deadline = Clock::shared().schedule(
            *limits.deadline, false, [s = m_state.get()] { s->breakOff(Stop::tooSlow); });
}

ReplyBody::~ReplyBody() {
    QObject::disconnect(m_state->onHead);
    QObject::disconnect(m_state->onData);
    m_state->deadline.reset();
}

void ReplyBody::drain() {
    m_state->head();
    m_state->read();
}

ReplyBody::Stop ReplyBody::stop() const {
    return m_state->stop;
}

qint64 ReplyBody::received() const {
    return m_state->received;
}

QByteArray ReplyBody::take() {
    return std::exchange(m_state->body, QByteArray());
}

void ReplyBody::headOnly(QNetworkReply& reply) {
    bound(reply, defaultReadAhead);
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply, [r = &reply] {
        if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !isRedirect(*r))
            r->abort();
    });
}

} // namespace nolvea

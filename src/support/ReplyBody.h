#pragma once

#include "support/Clock.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace nolvea {

// Reads the body of one network reply within bounds, whatever the sender's pace. Every HTTP
// reader of the program goes through it.
//
// Qt's network thread reads a reply into a buffer of its own and announces new data only when
// the main thread has caught up with its announcements: a sender faster than the receiving
// thread is never announced, and its body grows without end. Here Qt may hold only `readAhead`
// bytes that were not read yet, every byte read is counted, and the reply is aborted once the
// body passes `maxBytes` (or its head announces more), or when `deadline` passes first.
// (What Qt holds ahead when the connection breaks is lost with it.)
class ReplyBody {
public:
    static constexpr qint64 defaultReadAhead = 256 * 1024;

    enum class Stop {
        none,
        tooLarge, // past `maxBytes`, or announced so
        tooSlow,  // the deadline passed before the end
        refused,  // the sink declined a piece
    };

    struct Limits {
        qint64 maxBytes = 0;
        // For the whole transfer, on the shared clock (a transfer time-out only bounds a
        // silence, which a sender of a byte now and then never keeps).
        std::optional<Clock::Duration> deadline = std::nullopt;
        qint64 readAhead = defaultReadAhead;
    };

    // Takes each piece as it is read; false ends the transfer (`Stop::refused`).
    using Sink = std::function<bool(const QByteArray&)>;

    // Reads `reply` from now on, into memory, or into `sink` when one is given. Made right
    // after the request, before the event loop runs again.
    ReplyBody(QNetworkReply& reply, Limits limits, Sink sink = {});
    ~ReplyBody();
    ReplyBody(const ReplyBody&) = delete;
    ReplyBody& operator=(const ReplyBody&) = delete;

    // Reads what is waiting: call it once the reply has finished, for what came with the end.
    void drain();

    Stop stop() const;
    // Bytes read, counted past the cap too.
    qint64 received() const;
    // The body read into memory (nothing when it stopped early, or went to a sink).
    QByteArray take();

    // For a request whose status alone counts: the reply is aborted as soon as its head has
    // come (after any redirect), so no body is ever taken in. Its status stays readable.
    static void headOnly(QNetworkReply& reply);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace nolvea

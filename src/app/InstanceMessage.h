#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <optional>

// What a later start hands the running instance over its socket: the number of arguments on a
// line, then each argument on its own line. The channel carries a few words, so both ends hold
// the message to a small size and a few arguments; the reader checks every length before it
// trusts it.
namespace nolvea::InstanceMessage {

inline constexpr qsizetype kMaxBytes = 4096;
inline constexpr qsizetype kMaxArguments = 16;
// The reply of the instance once it took a whole message.
inline constexpr QByteArrayView kReply = "ok\n";
// The reply of an instance with too much waiting already.
inline constexpr QByteArrayView kBusy = "busy\n";

// The message, or nothing when the arguments do not fit the caps. Line feeds inside an
// argument become spaces.
std::optional<QByteArray> encode(const QStringList& arguments);

struct Reading {
    enum class State {
        incomplete, // more may still come
        malformed,  // no more will make it whole: close the connection
        whole,
    };
    State state = State::incomplete;
    QStringList arguments; // when whole
};

// Reads what arrived so far on one connection. Bytes past a whole message, or an argument that
// is not UTF-8, make it malformed.
Reading read(QByteArrayView data);

} // namespace nolvea::InstanceMessage

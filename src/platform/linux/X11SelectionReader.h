#pragma once

#include "platform/ClipboardData.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// Reads an X11 selection owned by another program without holding up the calling thread: that
// program may be slow, or hung, and never answer.
namespace nolvea::X11SelectionReader {

// Every format `selection` ("CLIPBOARD", "PRIMARY") of display `displayName` holds, named as
// QClipboard names them (the text types as "text/plain"), read over a connection of its own on
// a pool thread; nothing when its owner gave no full answer within `budget`, or the display
// cannot be reached. An empty selection gives empty data. The caller's thread needs a running
// event loop.
QCoro::Task<std::optional<ClipboardData>> read(QByteArray displayName, QByteArray selection,
                                               std::chrono::milliseconds budget);

} // namespace nolvea::X11SelectionReader

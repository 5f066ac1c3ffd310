/*
 * The base readWithoutWaiting awaits nothing: it calls read() or readPrimary() at once and always
 * yields a value.
 */
#include "platform/Clipboard.h"

namespace nolvea {

QCoro::Task<std::optional<ClipboardData>> Clipboard::readWithoutWaiting(Selection selection) {
    if (selection == Selection::primary) co_return readPrimary();
    co_return read();
}

void Clipboard::writeText(const QString& text) {
    ClipboardData data;
    data.set(QStringLiteral("text/plain"), text.toUtf8());
    write(data);
}

} // namespace nolvea

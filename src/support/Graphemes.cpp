#include "support/Graphemes.h"

#include <QTextBoundaryFinder>

namespace nolvea::Graphemes {

namespace {

// Code units are never fewer than characters: a text of at most n units needs no finder.
bool plainlyShort(const QString& text, qsizetype n) {
    return text.size() <= n;
}

bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80 || c == u'\r') return false;
    return true;
}

} // namespace

qsizetype count(const QString& text) {
    if (isAscii(text)) return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString first(const QString& text, qsizetype n) {
    if (n <= 0) return {};
    if (plainlyShort(text, n)) return text;
    // Only the start is read, so that the cost follows `n` and not the text: a boundary before
    // the end of a prefix depends on that prefix alone (the last code unit may be half of a
    // pair, and is left out), so the prefix grows until it holds `n`.
    if (isAscii(QStringView(text).first(n + 1))) return text.left(n);
    for (qsizetype window = 4 * n + 16;; window *= 2) {
        const bool whole = window >= text.size();
        const QStringView part = whole ? QStringView(text) : QStringView(text).first(window);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part);
        qsizetype seen = 0;
        qsizetype pos = 0;
        while (seen < n) {
            const qsizetype next = finder.toNextBoundary();
            if (next == -1 || (!whole && next >= part.size() - 1)) break;
            pos = next;
            ++seen;
        }
        if (seen == n) return text.left(pos);
        if (whole) return text;
    }
}

QString last(const QString& text, qsizetype n) {
    if (n <= 0) return {};
    if (plainlyShort(text, n)) return text;
    if (isAscii(text)) return text.right(n);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype seen = 0;
    qsizetype pos = text.size();
    while (seen < n) {
        const qsizetype prev = finder.toPreviousBoundary();
        if (prev == -1 || prev == 0) return text;
        pos = prev;
        ++seen;
    }
    return text.mid(pos);
}

} // namespace nolvea::Graphemes

/*
 * Cuts an old and a new counts text into pieces that are kept, leaving or entering, and gives each
 * piece's pose as a roll progresses. Both texts are first split into runs of digits and
 * non-digits. Texts with the same run pattern and the same words are matched run by run and digit
 * by digit. Any other change makes one whole-text piece leave and another enter. `direction` reads
 * the same runs to choose the roll's sense, and `pose` maps a role and a progress to opacity,
 * offset, scale and blur.
 */
#include "ui/drawer/DrawerCountMotion.h"

#include <algorithm>

namespace nolvea {

namespace {

struct Run {
    QString text;
    bool digits;
    int start;
};

// A new run starts at index 0 and wherever the character's digit-ness flips, and each run records
// where it starts in the whole text; an empty text gives no runs.
QList<Run> runs(const QString& text) {
    QList<Run> out;
    for (int i = 0; i < text.size(); ++i) {
        const bool digit = text[i].isDigit();
        if (out.isEmpty() || out.back().digits != digit) out.append({QString(), digit, i});
        out.back().text += text[i];
    }
    return out;
}

// Both texts have the same words between their numbers.
bool sameShape(const QList<Run>& a, const QList<Run>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].digits != b[i].digits || (!a[i].digits && a[i].text != b[i].text)) return false;
    return true;
}

} // namespace

QList<DrawerCountMotion::Piece> DrawerCountMotion::pieces(const QString& from, const QString& to) {
    // Equal texts give one kept piece starting at 0 in both, even when both are empty.
    if (from == to) return {{to, Role::kept, 0, 0}};
    const QList<Run> a = runs(from);
    const QList<Run> b = runs(to);
    if (!sameShape(a, b)) {
        QList<Piece> out;
        // An empty side adds no piece, so "" to "3" yields only an entering "3".
        if (!from.isEmpty()) out.append({from, Role::leaving, 0, -1});
        if (!to.isEmpty()) out.append({to, Role::entering, -1, 0});
        return out;
    }
    QList<Piece> out;
    for (qsizetype r = 0; r < a.size(); ++r) {
        if (!a[r].digits) {
            out.append({b[r].text, Role::kept, a[r].start, b[r].start});
            continue;
        }
        // Units under units: the longer number's extra digits come or go on the left.
        const QString& x = a[r].text;
        const QString& y = b[r].text;
        const int width = int(std::max(x.size(), y.size()));
        // Example, "9 left" to "10 left": k=1 has i=-1 and j=0, so "1" enters at 0; k=0 compares
        // '9' with '0', so "9" leaves from 0 and "0" enters at 1; then " left" is kept, moving
        // from 1 to 2.
        for (int k = width - 1; k >= 0; --k) {
            const int i = int(x.size()) - 1 - k;
            const int j = int(y.size()) - 1 - k;
            const bool inOld = i >= 0;
            const bool inNew = j >= 0;
            // A digit is kept only when the same digit holds the same place counted from the
            // right.
            if (inOld && inNew && x[i] == y[j]) {
                out.append({QString(y[j]), Role::kept, a[r].start + i, b[r].start + j});
                continue;
            }
            if (inOld) out.append({QString(x[i]), Role::leaving, a[r].start + i, -1});
            if (inNew) out.append({QString(y[j]), Role::entering, -1, b[r].start + j});
        }
    }
    return out;
}

int DrawerCountMotion::direction(const QString& from, const QString& to) {
    const QList<Run> a = runs(from);
    const QList<Run> b = runs(to);
    if (!sameShape(a, b)) return 1;
    for (qsizetype r = 0; r < a.size(); ++r) {
        if (!a[r].digits || a[r].text == b[r].text) continue;
        // Only the first number that differs decides; the later ones are not looked at.
        return b[r].text.toULongLong() >= a[r].text.toULongLong() ? 1 : -1;
    }
    return 1;
}

Pose DrawerCountMotion::pose(Role role, double progress, int direction, double lineHeight) {
    // A digit travels most of a line and sharpens as it lands.
    const double travel = 0.7 * lineHeight;
    const double p = std::clamp(progress, 0.0, 1.0);
    switch (role) {
    case Role::kept:
        return {};
    case Role::entering:
        // With direction +1 an entering piece starts 0.7 lines below and rises to rest while a
        // leaving one rises away; at lineHeight 20 and p=0.5 an entering piece has opacity 0.5,
        // offset 7, scale 0.8 and blur 1.
        return {.opacity = p,
                .offset = {0, direction * (1 - p) * travel},
                .scale = 0.6 + 0.4 * p,
                .blur = 2 * (1 - p)};
    case Role::leaving:
        return {.opacity = 1 - p,
                .offset = {0, -direction * p * travel},
                .scale = 1 - 0.4 * p,
                .blur = 2 * p};
    }
    return {};
}

} // namespace nolvea

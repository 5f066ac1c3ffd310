#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace nolvea::test {

// The largest difference of one channel of one pixel between two images of the same size:
// drawings that should come out alike, one taken by a shortcut and one drawn directly.
inline int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace nolvea::test

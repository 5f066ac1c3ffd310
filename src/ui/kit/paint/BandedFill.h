#pragma once

class QBrush;
class QPainter;
class QPainterPath;

namespace nolvea {

// Fills a shape exactly as `QPainter::fillPath` would, pixel for pixel, but in bands of a few
// device rows, each filled on the calling thread.
//
// QPainter hands an antialiased fill of more than about a hundred spans to a pool of helper
// threads and waits for them. For a small shape such as a badge's disc that wait costs several
// times the fill itself; a band of rows stays under that count, and a rectangular clip leaves
// the coverage of the pixels inside it as it was. A shape taller than a few bands is filled as
// it is: there the threads pay for themselves.
class BandedFill {
public:
    static void fill(QPainter& painter, const QPainterPath& path, const QBrush& brush);
};

} // namespace nolvea

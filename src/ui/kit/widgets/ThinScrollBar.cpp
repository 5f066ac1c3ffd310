/*
 * Styles a vertical QScrollBar with a style sheet built from one ink colour, and wraps content in
 * a transparent, frameless scroll area that uses this bar. The handle is the ink at 30% of its own
 * alpha, or 50% under the pointer, and the arrow buttons collapse to zero height.
 */
#include "ui/kit/widgets/ThinScrollBar.h"

#include "ui/kit/widgets/FocusRing.h"

#include <QScrollArea>

#include <cmath>

namespace nolvea {

namespace {

// Multiplies the colour's own alpha by `opacity` and rounds it to the integer 0–255 alpha the
// style sheet's rgba() takes. For example, opaque ink at 0.3 gives lround(76.5) = 77.
QString rgba(const QColor& c, double opacity) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(int(std::lround(255 * c.alphaF() * opacity)));
}

} // namespace

ThinScrollBar::ThinScrollBar(const QColor& ink, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
    , m_ink(ink) {
    setAccessibleName(QStringLiteral("Barra de rolagem"));
    // A style sheet, so the style itself places the handle and hit-tests it as drawn.
    setStyleSheet(QStringLiteral("QScrollBar:vertical { width: %1px; background: transparent; "
                                 "margin: 0; border: none; }"
                                 "QScrollBar::handle:vertical { background: %2; min-height: 24px; "
                                 "border-radius: 3px; margin: 1px 1px 1px 1px; }"
                                 "QScrollBar::handle:vertical:hover { background: %3; }"
                                 "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical "
                                 "{ height: 0; border: none; background: none; }"
                                 "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical "
                                 "{ background: none; }")
                      .arg(kWidth)
                      .arg(rgba(ink, 0.3), rgba(ink, 0.5)));
}

QScrollArea* ThinScrollBar::clearArea(QWidget* content, const QColor& ink, int height) {
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    // A resizable widget is stretched to the viewport's width. With horizontal scrolling off, only
    // its height can overflow and be scrolled.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The area takes ownership of the new bar and replaces its default one. The policy above keeps
    // it shown even when the content fits.
    scroll->setVerticalScrollBar(new ThinScrollBar(ink));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    // Reached by Tab to be scrolled with the keys: it shows where the keyboard is.
    FocusRing::markControl(scroll);
    // The selector reaches the area and the widget two levels down (area, viewport, content), so
    // the card's background shows through both.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    return scroll;
}

} // namespace nolvea

/*
 * A plain-text label that cross-fades between old and new text. morphTo sets the new text at once,
 * keeps the old one and builds a TextMorph, then a spring drives progress from 0 to 1. Each frame,
 * paintEvent draws the morph's pieces at that progress. Once the spring settles, the morph is
 * dropped and QLabel paints normally.
 */
#include "ui/kit/motion/MorphingLabel.h"

#include "ui/kit/motion/FrameDriver.h"

#include <QPainter>

namespace nolvea {

MorphingLabel::MorphingLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // When the spring stops, the morph is reset so paintEvent falls back to QLabel's own drawing.
    m_driver = new FrameDriver(this, [this](double dt) {
        const bool moving = m_progress.advance(dt);
        if (!moving) m_morph.reset();
        return moving;
    });
}

void MorphingLabel::morphTo(const QString& next) {
    if (next == text()) return;
    m_from = text();
    setText(next);
    // With no old or no new text, or a hidden label, there is nothing to morph: progress goes
    // straight to 1.
    if (m_from.isEmpty() || next.isEmpty() || !isVisible()) {
        m_progress.jump(1);
        m_morph.reset();
        return;
    }
    m_progress.jump(0);
    rebuild();
    m_driver->animate(m_progress, 1, Theme::snappy());
    // If the spring is already settled after animate, the morph is dropped at once rather than
    // waiting for a frame.
    if (m_progress.isSettled()) m_morph.reset();
}

void MorphingLabel::rebuild() {
    const QRect box = contentsRect();
    m_morph.emplace(m_from, text(), font(), box.width(), box.height(), alignment());
}

void MorphingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // The morph's layout depends on the contents size, so it is rebuilt for the new size while one
    // is running.
    if (m_morph) rebuild();
}

void MorphingLabel::paintEvent(QPaintEvent* event) {
    if (!m_morph) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setClipRect(contentsRect());
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const QPointF offset = contentsRect().topLeft();
    // Each piece brings its own opacity and its position relative to the contents rectangle.
    for (const TextMorph::Piece& piece : m_morph->pieces(m_progress.value())) {
        p.setOpacity(piece.opacity);
        p.drawText(offset + piece.origin, piece.text);
    }
}

} // namespace nolvea

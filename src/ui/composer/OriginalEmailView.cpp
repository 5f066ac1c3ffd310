/*
 * Quotes the message being answered as a card whose snippet shows a number of lines driven by a
 * spring. The constructor builds a header row (reply arrow, sender, date), then the subject and
 * the snippet label, and gives a FrameDriver a step that advances m_lines and calls cut on every
 * frame. setExpanded, reached by a click or Space, sends the spring toward snippetLines. cut turns
 * the current line count into clamped text and a maximum height, and runs again on resize because
 * the clamp depends on width. paintEvent draws the card and a thin bar along its left edge.
 */
#include "ui/composer/OriginalEmailView.h"

#include "ui/composer/ComposerMotion.h"
#include "ui/composer/ComposerTokens.h"
#include "ui/composer/EmailComposerRules.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/TextLook.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace nolvea {

namespace {

// Paragraphs (one a line of `text`) wrapped at `width`, cut to `maxLines` lines with "…" where
// more follows.
QString clampedParagraphs(const QString& text, const QFont& font, int width, int maxLines) {
    const QStringList paragraphs = text.split(u'\n');
    QStringList out;
    int left = maxLines;
    for (qsizetype i = 0; i < paragraphs.size() && left > 0; ++i) {
        // A paragraph counts as at least one line, even where lineCount gives zero, so a blank
        // paragraph keeps its place.
        const int lines = std::max(1, ClampedLabel::lineCount(paragraphs[i], font, width));
        // Strictly less than: a paragraph that exactly fills the remaining lines falls to the
        // branch below, so it can carry "…" if more follows. For example, with maxLines 2 and
        // paragraphs of 1 and 3 lines, the first fits (1 < 2, left becomes 1) and the second is
        // cut to 1 line.
        if (lines < left) {
            out << ClampedLabel::clamped(paragraphs[i], font, width, lines);
            left -= lines;
            continue;
        }
        // The last lines there is room for: the rest of the text, so its cut says more follows.
        out << ClampedLabel::clamped(paragraphs.mid(i).join(u' '), font, width, left);
        break;
    }
    return out.join(u'\n');
}

} // namespace

OriginalEmailView::OriginalEmailView(const EmailSummary& email, QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(QStringLiteral("E-mail original"));
    setAccessibleDescription(QStringLiteral("Clique para ver mais do texto"));
    setFocusPolicy(Qt::TabFocus);
    FocusRing::markControl(this);
    FocusRing::setCorner(this, 12);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* arrow = new QLabel;
    arrow->setPixmap(Symbols::pixmap(QStringLiteral("arrowshape.turn.up.left.fill"), 9,
                                     GlassInk::secondary(), devicePixelRatioF()));
    header->addWidget(arrow);
    auto* sender =
        TextLook{.pixels = 11, .weight = QFont::Medium, .ink = GlassInk::secondary()}.label(
            QStringLiteral("Em resposta a ") + email.sender);
    sender->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(sender, 1);
    header->addWidget(TextLook{.pixels = 10, .ink = GlassInk::ink(0.4)}.label(email.date));
    column->addLayout(header);

    auto* subject = TextLook{.pixels = 12, .weight = QFont::DemiBold, .ink = GlassInk::ink()}.label(
        email.subject);
    subject->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(subject);
    // Paragraphs as the window's width wraps them, not as the sender's program broke them.
    m_text = EmailComposerRules::reflowed(email.snippet);
    m_snippet = TextLook{.pixels = 11, .ink = GlassInk::secondary()}.label();
    // A screen reader hears the whole text, whatever the lines cut.
    m_snippet->setAccessibleName(m_text);
    m_snippet->setWordWrap(true);
    m_snippet->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_snippet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_snippet);
    m_driver = new FrameDriver(this, [this](double dt) {
        // The step returns whether the spring still moves, and cut runs on every frame so the text
        // and height follow the value.
        const bool moving = m_lines.advance(dt);
        cut();
        return moving;
    });
    // Before the label has a width, only the two-line height is set; resizeEvent fills in the text
    // once there is room.
    cut();
}

void OriginalEmailView::setExpanded(bool expanded) {
    // Asking for the state already held does not restart the spring.
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    m_driver->animate(m_lines, snippetLines(),
                      ComposerMotion::spring(ComposerMotion::Change::unfold));
    cut();
}

void OriginalEmailView::cut() {
    // The text ends at its last line shown, with "…" where more follows; on the way the cut
    // slides between lines.
    const int width = m_snippet->contentsRect().width();
    if (width > 0) {
        // The 0.01 slack keeps a value just above a whole count from adding a line: 2.005 shows 2
        // lines, but 2.3 shows 3, so the next line's text is there as soon as the cut reaches into
        // it.
        const int lines = int(std::ceil(m_lines.value() - 0.01));
        const QString shown = clampedParagraphs(m_text, m_snippet->font(), width, lines);
        // Text is set only when it differs, which spares a relayout on frames that change only the
        // height.
        if (shown != m_snippet->text()) m_snippet->setText(shown);
    }
    // The height follows the fractional value. For example, 3.5 lines at a line spacing of 14
    // gives 49 px, so the last line is half hidden while the cut slides.
    const int h = int(std::lround(m_lines.value() * m_snippet->fontMetrics().lineSpacing()));
    // An unchanged height skips updateGeometry, so resting frames cause no relayout.
    if (h == m_snippet->maximumHeight()) return;
    m_snippet->setMaximumHeight(h);
    updateGeometry();
}

void OriginalEmailView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    cut();
}

void OriginalEmailView::mouseReleaseEvent(QMouseEvent*) {
    // A release anywhere on the card toggles it, matching the pointing-hand cursor set on the
    // whole widget.
    setExpanded(!m_expanded);
}

void OriginalEmailView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        setExpanded(!m_expanded);
        return;
    }
    // Keys other than Space go to QWidget, so Tab and the like keep working.
    QWidget::keyPressEvent(e);
}

void OriginalEmailView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    RoundedSheet::paint(p, QRectF(rect()), ComposerTokens::quotedCard());
    // The bar is 3 px wide and inset 8 px from the top and the bottom.
    RoundedSheet::paint(p, QRectF(0, 8, 3, height() - 16), ComposerTokens::quotedBar());
}

} // namespace nolvea

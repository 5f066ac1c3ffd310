/*
 * A word-wrapped rich-text label whose HTML is always rebuilt from the stored markdown by
 * InlineMarkdown. Setting the markdown or the link colour re-renders it. Hovering a link puts its
 * target in the tooltip. Activating a link checks it again before emitting linkOpened and opening
 * it.
 */
#include "ui/kit/widgets/MarkdownText.h"

#include "ui/kit/widgets/InlineMarkdown.h"

#include <QDesktopServices>
#include <QToolTip>
#include <QUrl>

namespace nolvea {

MarkdownText::MarkdownText(const QString& markdown, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::RichText);
    // Qt's own opening is off, so every click on a link goes through activated.
    setOpenExternalLinks(false);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    connect(this, &QLabel::linkHovered, this, &MarkdownText::hovered);
    connect(this, &QLabel::linkActivated, this, &MarkdownText::activated);
    setMarkdown(markdown);
}

void MarkdownText::setMarkdown(const QString& markdown) {
    m_markdown = markdown;
    setText(InlineMarkdown::toHtml(markdown, m_linkColor));
    // The screen-reader name is the run texts joined, with no markup, parsed again from
    // m_markdown.
    setAccessibleName(plainText());
}

void MarkdownText::setLinkColor(const QColor& color) {
    m_linkColor = color;
    setMarkdown(m_markdown);
}

QString MarkdownText::plainText() const {
    QString plain;
    for (const MarkdownRun& run : InlineMarkdown::parse(m_markdown))
        plain += run.text;
    return plain;
}

void MarkdownText::hovered(const QString& target) {
    setToolTip(target);
    // Leaving a link reports an empty target, which clears the tooltip and hides any tooltip
    // already shown.
    if (target.isEmpty()) QToolTip::hideText();
}

void MarkdownText::activated(const QString& target) {
    // The rich text is ours, but check again: only these links ever open.
    if (!InlineMarkdown::isOpenableLink(target)) return;
    Q_EMIT linkOpened(target);
    // linkOpened is emitted before the URL is opened, and the URL is parsed in strict mode.
    QDesktopServices::openUrl(QUrl(target, QUrl::StrictMode));
}

} // namespace nolvea

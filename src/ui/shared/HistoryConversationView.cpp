/*
 * Lays out one history entry as a column. An optional right-aligned bubble holds the transcript,
 * and below it a row pairs the kind's badge with the output rendered as markdown. Both texts are
 * cut to HistoryList::kShownLength before any widget sees them. The bubble is built only when
 * HistoryList::showsRequest accepts the entry, so request() can return null, while answer() is
 * always set.
 */
#include "ui/shared/HistoryConversationView.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/widgets/MarkdownText.h"
#include "ui/kit/widgets/TextLook.h"
#include "ui/shared/HistoryEntryIcon.h"
#include "ui/shared/HistoryList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nolvea {

HistoryConversationView::HistoryConversationView(const HistoryEntry& entry, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(12);
    // A text of megabytes would hold the interface while it is laid out: the copy has it all.
    const QString said = HistoryList::clipped(entry.transcript, HistoryList::kShownLength);
    if (HistoryList::showsRequest(entry)) {
        auto* row = new QHBoxLayout;
        // The 40-pixel spacing before the stretch keeps a gap on the left, so a long request wraps
        // before it reaches the full width.
        row->addSpacing(40);
        row->addStretch(1);
        const bool dictation = entry.kind == HistoryEntry::Kind::dictation;
        m_request =
            TextLook{.pixels = 12.5, .ink = dictation ? GlassInk::secondary() : GlassInk::ink()}
                .label(said);
        m_request->setWordWrap(true);
        m_request->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The accessible name is the clipped text, the same one the label shows.
        m_request->setAccessibleName(said);
        m_request->setContentsMargins(12, 8, 12, 8);
        m_request->setStyleSheet(
            QStringLiteral("QLabel { background: rgba(255,255,255,23); border-radius: 14px; }"));
        row->addWidget(m_request, 0, Qt::AlignRight);
        column->addLayout(row);
    }
    auto* answerRow = new QHBoxLayout;
    answerRow->setSpacing(10);
    // Aligned to the top, the badge stays beside the first line of a long answer.
    answerRow->addWidget(new HistoryEntryIcon(entry.kind, 24), 0, Qt::AlignTop);
    m_answer = new MarkdownText(HistoryList::clipped(entry.output, HistoryList::kShownLength));
    m_answer->setFont(TextLook{.pixels = 13.5}.font());
    m_answer->setLinkColor(Brand::roxoClaro());
    // A role can only be changed on a copy of the widget's palette, which is then set back whole.
    QPalette pal = m_answer->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_answer->setPalette(pal);
    m_answer->setContentsMargins(0, 3, 0, 0);
    // Stretch 1 gives the answer all the width the badge leaves.
    answerRow->addWidget(m_answer, 1);
    column->addLayout(answerRow);
}

} // namespace nolvea

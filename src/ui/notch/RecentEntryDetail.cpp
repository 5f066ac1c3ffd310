/*
 * Builds the opened view of one recent entry: a header with a back button and the entry's
 * subtitle, then the whole conversation below it. The constructor holds all the logic. It decides
 * once, through RecentEntries::detailScrolls, whether the conversation sits in a fixed-height
 * scroll area or goes straight into the column. A click on the back button is re-emitted as the
 * back signal, so the owner decides what replaces this view.
 */
#include "ui/notch/RecentEntryDetail.h"

#include "support/Clock.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/MarkdownText.h"
#include "ui/kit/widgets/TextLook.h"
#include "ui/kit/widgets/ThinScrollBar.h"
#include "ui/notch/NotchTokens.h"
#include "ui/notch/RecentEntries.h"
#include "ui/shared/HistoryConversationView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nolvea {

RecentEntryDetail::RecentEntryDetail(HistoryEntry entry, QWidget* parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_back(new GlassButton({.title = QStringLiteral("Recentes"),
                              .symbol = QStringLiteral("chevron.left"),
                              .symbolFirst = true})) {
    setAccessibleName(RecentEntries::title(m_entry));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_back->setAccessibleName(QStringLiteral("Voltar aos recentes"));
    connect(m_back, &QAbstractButton::clicked, this, &RecentEntryDetail::back);
    header->addWidget(m_back);
    header->addStretch(1);
    // The subtitle is worked out once, against the clock's time at construction, so its relative
    // wording stays fixed while the view is open.
    header->addWidget(TextLook{.pixels = 10, .ink = NotchTokens::quiet()}.label(
        RecentEntries::subtitle(m_entry, Clock::shared().now())));
    column->addLayout(header);

    auto* body = new HistoryConversationView(m_entry);
    // Stored before any wrapping, so conversation() always returns the conversation view itself
    // and never the scroll area that may hold it.
    m_conversation = body;
    if (RecentEntries::detailScrolls(m_entry)) {
        auto* scroll = new QScrollArea;
        scroll->setAccessibleName(QStringLiteral("Conversa inteira"));
        FocusRing::markControl(scroll);
        scroll->setWidget(body);
        // Resizable, so the body takes the scroll area's width and only its height can overflow;
        // that is why the horizontal bar stays off.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setVerticalScrollBar(new ThinScrollBar(Qt::white));
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(RecentEntries::kDetailScrollHeight);
        // The area and the widget inside its viewport are made transparent, so the panel's own
        // background shows through both.
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                             "{ background: transparent; }"));
        column->addWidget(scroll);
    } else {
        column->addWidget(body);
    }
}

} // namespace nolvea

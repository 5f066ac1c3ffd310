/*
 * The island's hover panel, one column laid out top to bottom: an optional pending-question row,
 * the request field, the recent entries or one entry opened in place, and a footer. The question
 * row and the recent block are torn down and rebuilt whenever their sources signal a change. The
 * question row is inserted at the top, and the recent block just above the footer. The field's
 * text mirrors the notch model's typed text, so a request survives the panel closing.
 */
#include "ui/notch/NotchHoverPanel.h"

#include "ai/AIStatus.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/HistoryStore.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/motion/WidgetTransition.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/ElidedLabel.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/MarkdownText.h"
#include "ui/kit/widgets/TextLook.h"
#include "ui/notch/NotchController.h"
#include "ui/notch/NotchField.h"
#include "ui/notch/NotchMotion.h"
#include "ui/notch/NotchTexts.h"
#include "ui/notch/NotchTokens.h"
#include "ui/notch/RecentEntries.h"
#include "ui/notch/RecentEntryDetail.h"
#include "ui/notch/RecentTaskRow.h"
#include "ui/shared/HistoryEntryIcon.h"
#include "ui/shared/StatusDot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace nolvea {

// m_field is built before m_column, following the declaration order, and takes its key cap from
// the current hotkey.
NotchHoverPanel::NotchHoverPanel(AppState& state, NotchController& notch, NotchServices services,
                                 QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_notch(notch)
    , m_services(services)
    , m_field(new NotchField({.keyCap = NotchTexts::keyCap(services.settings.hotkey())}))
    , m_column(new QVBoxLayout(this)) {
    setAccessibleName(QStringLiteral("Painel da ilha"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    // The field and then the footer fill the column first, so later insertions by index land above
    // or between them.
    buildField();
    m_column->addLayout(buildFooter());

    rebuildQuestion();
    // The first call runs with m_built still false, which makes the rows come down one after
    // another.
    rebuildRecent();
    updatePlaceholder();
    // A change in the awaiting-reply state changes both the question row and the placeholder
    // wording.
    connect(&state, &AppState::awaitingReplyChanged, this, [this] {
        rebuildQuestion();
        updatePlaceholder();
    });
    connect(&state, &AppState::answerTextChanged, this, &NotchHoverPanel::rebuildQuestion);
    connect(&m_services.settings, &AppSettings::hotkeyChanged, this,
            &NotchHoverPanel::updatePlaceholder);
    connect(&m_services.history, &HistoryStore::entriesChanged, this,
            &NotchHoverPanel::rebuildRecent);
    connect(&notch.model(), &NotchModel::expandedEntryIDChanged, this,
            &NotchHoverPanel::rebuildRecent);
}

// The request field, holding what was typed while the panel was closed.
void NotchHoverPanel::buildField() {
    // The stored text is set before the connection is made, so restoring it does not write back
    // into the model.
    m_field->edit()->setText(m_notch.model().typedText());
    connect(m_field->edit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_notch.model().setTypedText(text); });
    connect(m_field, &NotchField::submitted, this, &NotchHoverPanel::submit);
    connect(m_field, &NotchField::escaped, this, [this] { m_notch.closeHover(); });
    m_column->addWidget(m_field);
}

// The ways to the history and the settings, and the model connection's state.
QHBoxLayout* NotchHoverPanel::buildFooter() {
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto* history = new GlassButton({.title = QStringLiteral("Histórico"),
                                     .symbol = QStringLiteral("clock"),
                                     .symbolFirst = true});
    history->setAccessibleName(QStringLiteral("Histórico"));
    // The button is hidden when no history opener is set, and a click checks for it again before
    // calling.
    history->setVisible(bool(m_notch.openHistory()));
    connect(history, &QAbstractButton::clicked, this, [this] {
        if (m_notch.openHistory()) m_notch.openHistory()();
    });
    footer->addWidget(history);
    auto* settings = new GlassButton({.title = QStringLiteral("Ajustes"),
                                      .symbol = QStringLiteral("gearshape"),
                                      .symbolFirst = true});
    settings->setAccessibleName(QStringLiteral("Ajustes"));
    connect(settings, &QAbstractButton::clicked, this, [this] {
        if (m_notch.openSettings()) m_notch.openSettings()();
    });
    footer->addWidget(settings);
    footer->addStretch(1);
    AIStatus& status = m_services.aiStatus;
    // Squeezed by the buttons, the status ends in an ellipsis.
    auto* title = new ElidedLabel;
    TextLook{.pixels = 10, .ink = NotchTokens::quiet()}.apply(title);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto showStatus = [title, &status] {
        title->setFullText(status.title());
        title->setAccessibleName(QStringLiteral("Modelo"));
        title->setAccessibleDescription(status.title());
    };
    showStatus();
    // The label is the connection's context, so the update stops once the label is gone.
    connect(&status, &AIStatus::titleChanged, title, showStatus);
    footer->addWidget(title);
    auto* dot = new StatusDot(status.connection());
    dot->setAccessibleName(QStringLiteral("Conexão"));
    connect(&status, &AIStatus::connectionChanged, dot,
            [dot, &status] { dot->setConnection(status.connection()); });
    footer->addWidget(dot);
    return footer;
}

void NotchHoverPanel::submit() {
    // The island closes whatever the voice controller makes of the request: an empty one or
    // one it cannot take now simply does not run.
    m_notch.submitTyped();
    // Clearing the field also empties the model's typed text through the textChanged connection.
    m_field->edit()->clear();
}

void NotchHoverPanel::updatePlaceholder() {
    const HotkeyChoice hotkey = m_services.settings.hotkey();
    m_field->setPlaceholder(NotchTexts::requestPlaceholder(m_state.awaitingReply(), hotkey));
    m_field->setKeyCap(NotchTexts::keyCap(hotkey));
}

void NotchHoverPanel::rebuildQuestion() {
    // The old row is hidden at once and deleted later, outside the signal that triggered the
    // rebuild.
    if (m_question) {
        m_question->hide();
        m_question->deleteLater();
    }
    m_question = nullptr;
    // A row appears only while a reply is awaited and the answer text is not empty.
    if (!m_state.awaitingReply() || m_state.answerText().isEmpty()) return;
    m_question = new QWidget;
    auto* row = new QHBoxLayout(m_question);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(10);
    row->addWidget(new HistoryEntryIcon(HistoryEntry::Kind::agent, 24), 0, Qt::AlignTop);
    auto* answer = new MarkdownText(m_state.answerText());
    answer->setAccessibleName(QStringLiteral("Pergunta"));
    QPalette pal = answer->palette();
    pal.setColor(QPalette::WindowText, GlassInk::ink(0.9));
    answer->setPalette(pal);
    // At most four lines.
    answer->setMaximumHeight(answer->fontMetrics().lineSpacing() * 4 + 2);
    row->addWidget(answer, 1);
    // Index 0 puts the question above the field.
    m_column->insertWidget(0, m_question);
}

void NotchHoverPanel::rebuildRecent() {
    // Called from a row's own click: the old rows go once the click is over.
    if (m_recent) {
        m_recent->hide();
        m_recent->deleteLater();
    }
    m_recent = nullptr;
    const RecentEntries::Slot slot =
        RecentEntries::slot(m_notch.model().expandedEntryID(), m_services.history.entries());
    // An opened entry takes the block's place; otherwise the recent rows show, and nothing shows
    // when there are none.
    if (slot.opened) {
        auto* detail = new RecentEntryDetail(*slot.opened);
        connect(detail, &RecentEntryDetail::back, this,
                [this] { m_notch.model().setExpandedEntryID(std::nullopt); });
        m_recent = detail;
        // Opened in place: it fades in from just under its size, held at its top edge.
        auto* motion = new WidgetTransition(
            detail,
            [detail](double p) {
                // Only the first value is clamped to 0..1; scale follows p itself. At p = 0 the
                // scale is 0.97, and the offset, -0.015 of the height (3 px up for 200 px), keeps
                // the top edge still while scaling about the centre.
                Pose pose{std::clamp(p, 0.0, 1.0)};
                pose.scale = 0.97 + 0.03 * p;
                pose.offset = QPointF(0, -(1 - pose.scale) * detail->height() / 2);
                return pose;
            },
            false);
        motion->appear(Theme::morph());
    } else if (!slot.rows.isEmpty()) {
        m_recent = new QWidget;
        m_recent->setAccessibleName(QStringLiteral("Recentes"));
        auto* list = new QVBoxLayout(m_recent);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(2);
        QLabel* caption =
            TextLook{.pixels = 9, .weight = QFont::DemiBold, .ink = NotchTokens::quiet()}.label(
                QStringLiteral("Recentes"));
        caption->setContentsMargins(8, 0, 0, 2);
        list->addWidget(caption);
        int index = 0;
        for (const HistoryEntry& entry : slot.rows) {
            auto* row = new RecentTaskRow(entry);
            connect(row, &QAbstractButton::clicked, this,
                    [this, id = entry.id] { m_notch.model().setExpandedEntryID(id); });
            list->addWidget(row);
            // As the panel opens the rows come down one after another from the top.
            if (!m_built) {
                auto* motion = new WidgetTransition(row, &NotchMotion::row, false);
                motion->appear(Theme::snappy(), NotchMotion::rowDelay(index));
            }
            ++index;
        }
        if (m_built) {
            // Back from an opened entry: the list fades in.
            auto* motion = new WidgetTransition(m_recent, &Transitions::fade, false);
            motion->appear(Theme::morph());
        }
    }
    // m_built is set even when nothing was built, so the stagger is only ever tried once.
    m_built = true;
    // count() - 1 inserts before the footer, which is always the column's last item.
    if (m_recent) m_column->insertWidget(m_column->count() - 1, m_recent);
}

} // namespace nolvea

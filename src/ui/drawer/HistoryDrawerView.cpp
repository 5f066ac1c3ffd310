/*
 * Builds the drawer's card: a header, a search capsule, a list of rows and an empty state. Each
 * change to the store, the query or the hotkey runs `rebuild`, which makes a fresh presentation
 * and applies it to all of these. A change of the expanded entry only folds or unfolds the rows
 * already made. Opening and closing slide the card in and out. The view keeps three things across
 * rebuilds: the text measures shared with every row, the ids of entries copied, and the clear
 * button's pending confirmation.
 */
#include "ui/drawer/HistoryDrawerView.h"

#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "ui/drawer/DrawerCountsLabel.h"
#include "ui/drawer/DrawerList.h"
#include "ui/drawer/DrawerMotion.h"
#include "ui/drawer/DrawerRow.h"
#include "ui/drawer/DrawerTextMeasures.h"
#include "ui/drawer/DrawerTokens.h"
#include "ui/drawer/HistoryDrawerModel.h"
#include "ui/drawer/HistoryDrawerPresentation.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/motion/WidgetTransition.h"
#include "ui/kit/motion/WidthMotion.h"
#include "ui/kit/paint/Sheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/GlassButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace nolvea {

HistoryDrawerView::HistoryDrawerView(HistoryDrawerModel& model, HistoryStore& history,
                                     AppSettings& settings, std::function<void()> close,
                                     QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_history(history)
    , m_settings(settings)
    , m_closeDrawer(std::move(close))
    , m_textMeasures(std::make_shared<DrawerTextMeasures>()) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    auto* card = new Sheet(DrawerTokens::card());
    card->setOverClearPixels(true);
    m_card = card;
    m_card->setAccessibleName(QStringLiteral("Histórico"));
    outer->addWidget(m_card);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    column->addLayout(buildHeader());
    column->addWidget(buildSearch());
    // The list, or the empty state in its place.
    column->addWidget(buildList(), 1);
    // Both take the same stretch; `rebuild` shows only one of the two.
    column->addWidget(buildEmpty(), 1);

    connect(&m_history, &HistoryStore::entriesChanged, this, &HistoryDrawerView::rebuild);
    connect(&m_model, &HistoryDrawerModel::queryChanged, this, &HistoryDrawerView::rebuild);
    connect(&m_model, &HistoryDrawerModel::expandedIDChanged, this,
            &HistoryDrawerView::refreshExpanded);
    connect(&m_model, &HistoryDrawerModel::isOpenChanged, this, &HistoryDrawerView::openChanged);
    connect(&m_settings, &AppSettings::hotkeyChanged, this, &HistoryDrawerView::rebuild);
    // Off to the left, past the panel's edge, it is out of sight.
    m_cardMotion = new WidgetTransition(
        m_card, [this](double p) { return DrawerMotion::card(p, m_card->x() + m_card->width()); },
        m_model.isOpen());
    // The card starts in the model's current state, with no motion.
    m_card->setVisible(m_model.isOpen());
    m_list->setActive(m_model.isOpen());
    // Fills header, list and empty state once before any signal arrives.
    rebuild();
}

HistoryDrawerView::~HistoryDrawerView() = default;

// The title and counts, clear-all and close.
QLayout* HistoryDrawerView::buildHeader() {
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(DrawerTokens::title().label(QStringLiteral("Histórico")));
    m_counts = new DrawerCountsLabel;
    m_counts->setFont(DrawerTokens::counts().font());
    QPalette countsInk = m_counts->palette();
    countsInk.setColor(QPalette::WindowText, DrawerTokens::counts().ink);
    m_counts->setPalette(countsInk);
    titles->addWidget(m_counts);
    header->addLayout(titles, 1);
    m_clear = new GlassButton({.symbol = QStringLiteral("trash"), .focusable = true});
    m_clear->setToolTip(QStringLiteral("Limpar histórico"));
    connect(m_clear, &QAbstractButton::clicked, this, &HistoryDrawerView::pressClear);
    // The trash and the question cross-fade into each other.
    const SpringSpec confirm = DrawerMotion::spring(DrawerMotion::Change::confirm);
    // Told of each change before the look is set, so it can fade the old content out as the new
    // comes in.
    m_clearChange = new ReplaceTransition(m_clear, confirm, &Transitions::fade);
    // The capsule grows and shrinks with the same spring; the old label fades in its middle.
    m_clearWidth = new WidthMotion(m_clear, confirm);
    m_clearWidth->setCompanion([this] { return m_clearChange->leaving(); });
    header->addWidget(m_clear, 0, Qt::AlignTop);
    m_close = new GlassButton({.symbol = QStringLiteral("xmark"), .focusable = true});
    m_close->setToolTip(QStringLiteral("Fechar"));
    m_close->setAccessibleName(QStringLiteral("Fechar"));
    // Goes through the callback, so closing runs the controller's full close.
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_closeDrawer(); });
    header->addWidget(m_close, 0, Qt::AlignTop);
    return header;
}

// The search capsule; its clear button shows while there is a query.
QWidget* HistoryDrawerView::buildSearch() {
    auto* search = new Sheet(DrawerTokens::search());
    auto* searchLine = new QHBoxLayout(search);
    searchLine->setContentsMargins(12, 8, 12, 8);
    searchLine->setSpacing(8);
    auto* glass = new QLabel;
    // Drawn at the widget's device pixel ratio, so the glass is sharp on dense screens.
    glass->setPixmap(Symbols::pixmap(QStringLiteral("magnifyingglass"), 12, GlassInk::secondary(),
                                     devicePixelRatioF()));
    searchLine->addWidget(glass);
    m_search = new QLineEdit;
    DrawerTokens::searchField(m_search);
    m_search->setPlaceholderText(QStringLiteral("Buscar no histórico"));
    m_search->setAccessibleName(QStringLiteral("Buscar no histórico"));
    // Lets `eventFilter` catch Escape in the field.
    m_search->installEventFilter(this);
    searchLine->addWidget(m_search, 1);
    m_searchClear =
        new GlassButton({.symbol = QStringLiteral("xmark.circle.fill"), .focusable = true});
    m_searchClear->setAccessibleName(QStringLiteral("Limpar busca"));
    // Clearing goes through the model; the rebuild that follows empties the field.
    connect(m_searchClear, &QAbstractButton::clicked, this, [this] { m_model.setQuery({}); });
    m_searchClearMotion = new WidgetTransition(m_searchClear, &Transitions::fade, false);
    m_searchClear->hide();
    searchLine->addWidget(m_searchClear);
    // `textEdited` fires only on typing, so the `setText` in `rebuild` does not feed back into the
    // model.
    connect(m_search, &QLineEdit::textEdited, &m_model, &HistoryDrawerModel::setQuery);
    return search;
}

// The entries under their group titles.
QWidget* HistoryDrawerView::buildList() {
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the rows themselves, never to the list around them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new DrawerList(*m_scroll,
                            [this](const auto& r, QWidget* parent) { return makeRow(r, parent); });
    // Without its own fill, the viewport lets the card show through.
    m_scroll->viewport()->setAutoFillBackground(false);
    return m_scroll;
}

DrawerRow* HistoryDrawerView::makeRow(const HistoryDrawerPresentation::Row& r, QWidget* parent) {
    // Copied, so the `remove` callback keeps its own entry even after the presentation is gone.
    const HistoryEntry e = r.entry;
    auto* row = new DrawerRow(r,
                              {.toggle = [this, id = e.id] { m_model.toggle(id); },
                               .remove = [this, e] { m_history.remove(e); },
                               .copied = [this, id = e.id] { m_copied.insert(id); }},
                              m_textMeasures, parent);
    // A remade row shows again that it was copied.
    if (m_copied.contains(e.id)) row->markCopied();
    // A row that comes with the list comes as it is.
    row->setExpanded(m_model.expandedID() == e.id, false);
    return row;
}

// What shows in the list's place when there is nothing to list.
QWidget* HistoryDrawerView::buildEmpty() {
    m_empty = new QWidget;
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(10);
    // The stretches above and below centre the symbol, title and hint.
    empty->addStretch(1);
    m_emptySymbol = new QLabel;
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptySymbol);
    m_emptyTitle = DrawerTokens::emptyTitle().label();
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyTitle);
    m_emptyHint = DrawerTokens::emptyHint().label();
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    empty->addWidget(m_emptyHint);
    empty->addStretch(1);
    return m_empty;
}

QList<DrawerRow*> HistoryDrawerView::rows() const {
    return m_list->rows();
}

QStringList HistoryDrawerView::groupTitles() const {
    return m_list->groupTitles();
}

HistoryDrawerPresentation HistoryDrawerView::presentation() const {
    return HistoryDrawerPresentation::of(
        HistoryDrawerInputs::of(m_model, m_history, m_settings, m_confirmingClear));
}

void HistoryDrawerView::refreshHeader() {
    refreshHeader(presentation());
}

void HistoryDrawerView::refreshHeader(const HistoryDrawerPresentation& p) {
    m_counts->setCounts(p.counts);
    m_clear->setVisible(p.clear.shown);
    GlassButton::Look look = m_clear->look();
    look.symbol = p.clear.symbol;
    // Without a drawing of the trash, a word says it.
    look.title = p.clear.title.isEmpty() && !Symbols::isKnown(look.symbol)
                     ? QStringLiteral("Limpar")
                     : p.clear.title;
    look.ink = p.clear.warns ? std::optional<QColor>(Theme::failure()) : std::nullopt;
    // A change of ink alone is applied without motion; only a new symbol or title animates the
    // width.
    if (look.symbol != m_clear->look().symbol || look.title != m_clear->look().title) {
        // The width is read before and after the look changes; the cross-fade is told first,
        // inside that change.
        m_clearWidth->change([&] {
            m_clearChange->aboutToChange();
            m_clear->setLook(look);
        });
    }
    m_clear->setAccessibleName(p.clear.accessibleName);
}

void HistoryDrawerView::pressClear() {
    if (!m_confirmingClear) {
        m_confirmingClear = true;
        // Each first press gets its own full window.
        m_clearTimer = Clock::shared().schedule(kClearWindow, false, [this] {
            // The window ran out without a second press, so the button goes back to the trash.
            m_confirmingClear = false;
            refreshHeader();
        });
        refreshHeader();
        return;
    }
    // The second press stops the pending revert before clearing.
    if (m_clearTimer) m_clearTimer->stop();
    m_confirmingClear = false;
    m_history.clear();
    refreshHeader();
}

void HistoryDrawerView::rebuild() {
    const HistoryDrawerPresentation p = presentation();
    refreshHeader(p);
    // Only a different query is written back, since `setText` also resets the cursor and undo
    // history.
    if (m_search->text() != p.query) m_search->setText(p.query);
    // Acts only when the button's wanted state differs from the direction its motion last took.
    if (p.showsSearchClear != m_searchClearMotion->isAppearing()) {
        const SpringSpec spring = DrawerMotion::spring(DrawerMotion::Change::query);
        if (p.showsSearchClear) {
            m_searchClear->show();
            m_searchClearMotion->appear(spring);
        } else {
            // Hidden only after the fade ends, so it does not vanish mid-motion.
            m_searchClearMotion->disappear(spring, [this] { m_searchClear->hide(); });
        }
    }

    // Rows filtered out go at once; deleted ones fade where they stood while the others close
    // up. One being clicked now goes after its click.
    const QList<DrawerRow*> gone = m_list->setGroups(p.groups);
    QSet<QUuid> stored;
    for (const HistoryEntry& e : m_history.entries())
        stored.insert(e.id);
    for (DrawerRow* row : gone) {
        // A row still stored was filtered out by the search, and a hidden one has nothing to fade;
        // both go at once.
        if (stored.contains(row->entry().id) || !row->isVisible()) {
            row->hide();
            row->deleteLater();
            continue;
        }
        leave(row);
    }
    // What was told of entries no longer stored goes with them.
    m_copied.intersect(stored);

    m_scroll->setVisible(!p.showsEmpty);
    m_empty->setVisible(p.showsEmpty);
    m_emptySymbol->setPixmap(
        Symbols::pixmap(p.empty.symbol, 30, GlassInk::secondary(), devicePixelRatioF()));
    m_emptyTitle->setText(p.empty.title);
    m_emptyHint->setText(p.empty.hint);
}

void HistoryDrawerView::leave(DrawerRow* row) {
    // The fading row lets clicks through and sits behind the rows that close up over it.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->lower();
    // Held in `m_leaving` until its fade ends, and removed there.
    m_leaving.append(row);
    auto* motion = new WidgetTransition(row, &Transitions::fade);
    motion->disappear(DrawerMotion::spring(DrawerMotion::Change::remove), [this, row] {
        m_leaving.removeAll(row);
        row->hide();
        row->deleteLater();
    });
}

void HistoryDrawerView::openChanged() {
    // The card shows while the drawer is open; the whole presentation, every entry's text and
    // day included, is not worth making again just to say so.
    if (m_model.isOpen()) {
        // The list is made active before the card shows, so its rows are ready for the slide-in.
        m_list->setActive(true);
        m_card->show();
        m_cardMotion->appear(DrawerMotion::spring(DrawerMotion::Change::open));
    } else {
        // Out of sight, the rows that showed stay for the next look; the others go.
        m_cardMotion->disappear(DrawerMotion::spring(DrawerMotion::Change::close), [this] {
            m_card->hide();
            // The list is set inactive only after the card is hidden, so the rows stay while it
            // slides out.
            m_list->setActive(false);
        });
    }
}

void HistoryDrawerView::refreshExpanded() {
    const HistoryDrawerPresentation p = presentation();
    for (DrawerRow* row : m_list->rows()) {
        const HistoryDrawerPresentation::Row* shown = p.row(row->entry().id);
        // A row the search leaves out is folded.
        row->setExpanded(shown && shown->expanded);
    }
}

bool HistoryDrawerView::eventFilter(QObject* watched, QEvent* e) {
    // Escape in the search field closes the drawer and is consumed there.
    if (watched == m_search && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        m_closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

bool HistoryDrawerView::focusNextPrevChild(bool next) {
    // Into the list from above or below: at its first row or its last, whichever are made.
    if (m_list->enter(QApplication::focusWidget(), next)) return true;
    return QWidget::focusNextPrevChild(next);
}

} // namespace nolvea

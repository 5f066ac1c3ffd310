/*
 * Builds one history row: a header that acts as a single button, holding the icon, clamped
 * preview, meta line and chevron, and below it, while unfolded, a detail box with the conversation
 * and the copy and delete buttons. The header only calls the toggle action; the owner answers with
 * setExpanded, which builds or drops the detail and then refreshes the texts. Three springs (wash
 * fill, chevron opacity, chevron turn) follow hover, keyboard focus and the fold state; step
 * advances them and paintEvent draws the fill. A folding detail lives on in m_folding until its
 * fade ends.
 */
#include "ui/drawer/DrawerRow.h"

#include "ui/drawer/DrawerChevron.h"
#include "ui/drawer/DrawerMetaLabel.h"
#include "ui/drawer/DrawerMotion.h"
#include "ui/drawer/DrawerPreviewLabel.h"
#include "ui/drawer/DrawerTokens.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/RevealBox.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/motion/WidgetTransition.h"
#include "ui/kit/motion/WidthMotion.h"
#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/shared/HistoryConversationView.h"
#include "ui/shared/HistoryEntryIcon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nolvea {

namespace {

// The row's header: all of it is one button, blank space included, that says whether its
// conversation is unfolded.
class RowHeader : public QWidget {
public:
    // `focused` hears when the keyboard comes and goes, for the row to show where it is.
    RowHeader(std::function<void()> activate, std::function<void(bool)> focused, QWidget* parent)
        : QWidget(parent)
        , m_activate(std::move(activate))
        , m_focused(std::move(focused)) {
        setCursor(Qt::PointingHandCursor);
        // Focus arrives only by Tab, so a mouse click does not move keyboard focus onto the
        // header.
        setFocusPolicy(Qt::TabFocus);
        // The keyboard's ring goes round the header inside the row's wash, on the same centre.
        FocusRing::markControl(this);
        // The row's corner less its padding keeps the ring, drawn inside the padded area,
        // concentric with the wash.
        FocusRing::setCorner(this, DrawerTokens::kRowCorner - DrawerTokens::kRowPadding);
        // The function-local static installs the accessibility factory once, when the first header
        // is made; from then on it serves every header.
        static const bool described = [] {
            QAccessible::installFactory(&RowHeader::accessible);
            return true;
        }();
        Q_UNUSED(described);
    }

    void activate() { m_activate(); }
    bool isExpanded() const { return m_expanded; }
    // An unchanged state sends nothing. A change flips both the expanded and the collapsed flag,
    // so the event marks both for screen readers.
    void setExpanded(bool expanded) {
        if (expanded == m_expanded) return;
        m_expanded = expanded;
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        // Tab into a long list scrolls the row into sight.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                scroll->ensureWidgetVisible(this);
                break;
            }
        m_focused(true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        m_focused(false);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Activates only if the release lands inside the header, so pressing and then dragging off
        // cancels.
        if (rect().contains(e->position().toPoint())) m_activate();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            m_activate();
            return;
        }
        // Other keys go to QWidget's handler, which ignores them, so they pass on to the row and
        // its parent.
        QWidget::keyPressEvent(e);
    }

private:
    // A button that unfolds: pressing it by the screen reader's action toggles the row too.
    class Accessible : public QAccessibleWidget {
    public:
        explicit Accessible(RowHeader* header)
            : QAccessibleWidget(header, QAccessible::Button) {}

        // Always expandable; expanded and collapsed come from the header's own flag.
        QAccessible::State state() const override {
            QAccessible::State s = QAccessibleWidget::state();
            const bool open = header()->isExpanded();
            s.expandable = true;
            s.expanded = open;
            s.collapsed = !open;
            return s;
        }
        QStringList actionNames() const override {
            return QStringList{pressAction()} + QAccessibleWidget::actionNames();
        }
        void doAction(const QString& name) override {
            if (name == pressAction())
                header()->activate();
            else
                QAccessibleWidget::doAction(name);
        }

    private:
        RowHeader* header() const { return static_cast<RowHeader*>(widget()); }
    };

    // Asked for every class a widget is, the plain widget's name included: the header is
    // told apart by its type.
    static QAccessibleInterface* accessible(const QString&, QObject* object) {
        // Anything that is not a RowHeader gets nullptr, which leaves it to other factories and
        // Qt's defaults.
        if (auto* header = dynamic_cast<RowHeader*>(object)) return new Accessible(header);
        return nullptr;
    }

    std::function<void()> m_activate;
    std::function<void(bool)> m_focused;
    bool m_expanded = false;
};

} // namespace

DrawerRow::DrawerRow(const HistoryDrawerPresentation::Row& row, Actions actions,
                     std::shared_ptr<DrawerTextMeasures> textMeasures, QWidget* parent)
    : QWidget(parent)
    , m_entry(row.entry)
    , m_actions(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    constexpr int pad = DrawerTokens::kRowPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(12);

    // Each part is made in its place: moved there later, it would take its fonts again and
    // measure its text once more.
    m_header = new RowHeader([this] { m_actions.toggle(); },
                             [this](bool focused) {
                                 m_focused = focused;
                                 animateDecorations();
                             },
                             this);
    auto* line = new QHBoxLayout(m_header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new HistoryEntryIcon(m_entry.kind, 28, m_header), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(DrawerTokens::kRowTextGap);
    // Cut after a word with "…": a height cap cut the last line's descenders off.
    m_preview = new DrawerPreviewLabel(DrawerTokens::kPreviewLines, textMeasures, m_header);
    m_preview->setFont(DrawerTokens::preview().font());
    QPalette ink = m_preview->palette();
    ink.setColor(QPalette::WindowText, DrawerTokens::preview().ink);
    m_preview->setPalette(ink);
    m_preview->setFullText(row.preview.simplified());
    // Ignored width: the preview's own width hint neither widens the row nor holds it back; the
    // label takes what the line gives and wraps to it.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_preview);
    m_meta = new DrawerMetaLabel(row.meta, std::move(textMeasures), m_header);
    DrawerTokens::meta(false).apply(m_meta);
    texts->addWidget(m_meta);
    line->addLayout(texts, 1);
    line->addSpacing(4);
    m_chevron = new DrawerChevron(m_chevronOpacity, m_chevronTurn, m_header);
    line->addWidget(m_chevron, 0, Qt::AlignTop);
    column->addWidget(m_header);
    setAccessibleName(row.spoken);
    m_header->setAccessibleName(row.spoken);
    // The driver runs step; its result says whether any spring is still moving.
    m_driver = new FrameDriver(this, [this](double dt) { return step(dt); });
    refresh();
}

void DrawerRow::markCopied() {
    // Only the flag changes; it chooses the copy button's label the next time the detail is built.
    m_copied = true;
}

QList<QWidget*> DrawerRow::tabStops() const {
    QList<QWidget*> stops{m_header};
    // Copy and delete are made and cleared together, so testing one is enough.
    if (m_copy) stops << m_copy << m_delete;
    return stops;
}

RevealBox* DrawerRow::detail() const {
    // While folding, m_detail is already null and the box is reached through m_folding, a QPointer
    // that turns null once the box is deleted.
    return m_detail ? m_detail : m_folding.data();
}

double DrawerRow::chevronAngle() const {
    return DrawerMotion::chevronAngle(m_chevronTurn.value());
}

void DrawerRow::setExpanded(bool expanded, bool animated) {
    // Repeating the current state does nothing, so a second detail is never built.
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    static_cast<RowHeader*>(m_header)->setExpanded(expanded);
    if (expanded)
        buildDetail(animated);
    else
        dropDetail(animated);
    // refresh runs after the build so that it sees the new copy button and hides the preview while
    // unfolded.
    refresh();
    if (animated) {
        animateDecorations();
    } else {
        // Unanimated, each spring jumps to its end and one repaint shows it; e.g. unfolded gives
        // fill 0.06, chevron opacity 1 and a full quarter turn.
        m_fill.jump(DrawerMotion::rowFill(m_expanded, m_hovering || m_focused));
        m_chevronOpacity.jump(m_hovering || m_focused || m_expanded ? 1 : 0);
        m_chevronTurn.jump(m_expanded ? 1 : 0);
        update();
    }
}

void DrawerRow::buildDetail(bool animated) {
    auto* detail = new QWidget;
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_conversation = new HistoryConversationView(m_entry);
    column->addWidget(m_conversation);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    // Built again on each unfolding, it comes as the row left it.
    m_copy =
        new GlassButton({.title = m_copied ? QStringLiteral("Copiado") : QStringLiteral("Copiar"),
                         .symbol = QStringLiteral("doc.on.doc"),
                         .symbolFirst = true,
                         .focusable = true});
    m_copy->setAccessibleName(m_copy->look().title);
    const SpringSpec copied = DrawerMotion::spring(DrawerMotion::Change::copied);
    m_copyChange = new ReplaceTransition(m_copy, copied, &Transitions::fade);
    m_copyWidth = new WidthMotion(m_copy, copied);
    m_copyWidth->setCompanion([change = m_copyChange] { return change->leaving(); });
    // Copies the entry's output, then refresh turns the label to Copiado before the owner hears of
    // it; the copied action may be empty.
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_entry.output);
        m_copied = true;
        refresh();
        if (m_actions.copied) m_actions.copied();
    });
    bar->addWidget(m_copy);
    bar->addStretch(1);
    // Without a trash symbol in the icon theme, the word says it.
    m_delete = new GlassButton(
        {.title = Symbols::isKnown(QStringLiteral("trash")) ? QString() : QStringLiteral("Apagar"),
         .symbol = QStringLiteral("trash"),
         .focusable = true});
    m_delete->setAccessibleName(QStringLiteral("Apagar"));
    m_delete->setToolTip(QStringLiteral("Apagar"));
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_actions.remove(); });
    bar->addWidget(m_delete);
    column->addLayout(bar);
    // A button takes the arrows to move along its own row; here they move between rows.
    m_copy->installEventFilter(this);
    m_delete->installEventFilter(this);

    // It comes down from under the header, fading in, and pushes the rows below along.
    m_detail = new RevealBox(detail);
    m_detailMotion = new WidgetTransition(m_detail, &Transitions::fade, !animated);
    RevealBox* box = m_detail;
    // Progress p from 0 to 1 becomes the box's revealed fraction, so its height follows the fade.
    m_detailMotion->setOnProgress([box](double p) { box->setFraction(p); });
    layout()->addWidget(m_detail);
    // The box is added to a row that may already be shown, and a child added that way stays hidden
    // until shown.
    m_detail->show();
    // Made after the rows below, its buttons would come last on Tab: they follow the header.
    QWidget::setTabOrder(m_header, m_copy);
    QWidget::setTabOrder(m_copy, m_delete);
    if (animated) m_detailMotion->appear(DrawerMotion::spring(DrawerMotion::Change::expand));
}

void DrawerRow::dropDetail(bool animated) {
    if (!m_detail) return;
    // The members are emptied at once, so refresh, tabStops and eventFilter stop seeing the
    // folding buttons, and a new unfolding can build a fresh detail while this one fades.
    RevealBox* box = std::exchange(m_detail, nullptr);
    WidgetTransition* motion = std::exchange(m_detailMotion, nullptr);
    m_conversation = nullptr;
    m_copy = nullptr;
    m_copyChange = nullptr;
    m_copyWidth = nullptr;
    m_delete = nullptr;
    // A conversation still folding away goes at once; this one takes its place.
    if (m_folding) m_folding->deleteLater();
    m_folding = box;
    // Hides at once and deletes on return to the event loop; both the immediate case and the end
    // of the animation use this callback.
    const auto gone = [box] {
        box->hide();
        box->deleteLater();
    };
    if (!animated) {
        gone();
        return;
    }
    // Nothing of a folding conversation takes clicks.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    motion->disappear(DrawerMotion::spring(DrawerMotion::Change::collapse), gone);
}

void DrawerRow::refresh() {
    // The preview shows only while folded; unfolded, the meta line takes its own font and 6 points
    // of space above it.
    m_preview->setVisible(!m_expanded);
    m_meta->setFont(DrawerTokens::meta(m_expanded).font());
    m_meta->setContentsMargins(0, m_expanded ? 6 : 0, 0, 0);
    if (m_copy) {
        GlassButton::Look look = m_copy->look();
        look.title = m_copied ? QStringLiteral("Copiado") : QStringLiteral("Copiar");
        // Only a real change of title runs the width motion and the cross-fade, and aboutToChange
        // is called before setLook so the transition hears of the change ahead of the new label.
        if (look.title != m_copy->look().title) {
            m_copyWidth->change([&] {
                m_copyChange->aboutToChange();
                m_copy->setLook(look);
            });
        }
        m_copy->setAccessibleName(look.title);
    }
    update();
}

void DrawerRow::animateDecorations() {
    const SpringSpec hover = DrawerMotion::spring(DrawerMotion::Change::hover);
    // Fill and chevron opacity use the hover spring; the turn uses the expand or collapse spring,
    // matching the fold.
    const SpringSpec fold = DrawerMotion::spring(m_expanded ? DrawerMotion::Change::expand
                                                            : DrawerMotion::Change::collapse);
    // Focus counts as hovering: the fill goes to 0.06 unfolded, 0.045 when hovered or focused, and
    // 0 otherwise.
    m_driver->animate(m_fill, DrawerMotion::rowFill(m_expanded, m_hovering || m_focused), hover);
    m_driver->animate(m_chevronOpacity, m_hovering || m_focused || m_expanded ? 1 : 0, hover);
    m_driver->animate(m_chevronTurn, m_expanded ? 1 : 0, fold);
    m_chevron->update();
}

bool DrawerRow::step(double dt) {
    bool moving = false;
    for (SpringValue* s : {&m_fill, &m_chevronOpacity, &m_chevronTurn})
        moving = s->advance(dt) || moving;
    m_chevron->update();
    return moving;
}

bool DrawerRow::eventFilter(QObject* watched, QEvent* e) {
    // Only key presses on this row's own copy or delete button are redirected, and only when the
    // row has a parent to take them.
    if (e->type() == QEvent::KeyPress && parentWidget() &&
        (watched == m_copy || watched == m_delete)) {
        const auto* key = static_cast<QKeyEvent*>(e);
        const bool moves = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                           key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        // The keypad is the only modifier allowed, so Up on the number pad moves between rows
        // while Shift+Up stays with the button.
        if (moves && !(key->modifiers() & ~Qt::KeypadModifier)) {
            // A fresh copy goes to the parent as an event of its own, and the original is consumed
            // here.
            QKeyEvent moved(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(parentWidget(), &moved);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void DrawerRow::enterEvent(QEnterEvent*) {
    m_hovering = true;
    animateDecorations();
}

void DrawerRow::leaveEvent(QEvent*) {
    m_hovering = false;
    animateDecorations();
}

void DrawerRow::paintEvent(QPaintEvent*) {
    const double fill = m_fill.value();
    // Nothing is drawn while the fill is zero; otherwise the whole row gets a rounded wash whose
    // white opacity is the fill, e.g. 0.045 while hovered.
    if (fill <= 0) return;
    QPainter p(this);
    RoundedSheet::paint(p, QRectF(rect()), DrawerTokens::rowWash(fill));
}

} // namespace nolvea

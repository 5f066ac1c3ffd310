#include "ui/kit/widgets/FocusRing.h"

#include "ui/kit/tokens/Brand.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

namespace nolvea::FocusRing {

namespace {

constexpr const char* kCorner = "nolveaFocusCorner"; // a radius; negative for a capsule
constexpr const char* kControl = "nolveaFocusControl";
constexpr const char* kManager = "nolveaFocusRing";
constexpr double kDefaultCorner = 6;

// An item of an either-or group: Tab stops at one item only (Qt takes Tab off the others),
// arrows reach the rest.
bool inExclusiveGroup(const QWidget* w) {
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b || !b->isCheckable() || !(b->focusPolicy() & Qt::ClickFocus)) return false;
    return b->group() ? b->group()->exclusive() : b->autoExclusive();
}

bool isControl(const QWidget* w) {
    if (w->isWindow() || !((w->focusPolicy() & Qt::TabFocus) || inExclusiveGroup(w))) return false;
    if (w->property(kControl).toBool()) return true;
    if (qobject_cast<const QScrollBar*>(w)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

double cornerOf(const QWidget* control) {
    const QVariant v = control->property(kCorner);
    if (!v.isValid()) return kDefaultCorner;
    const double corner = v.toDouble();
    return corner < 0 ? control->height() / 2.0 : corner;
}

// The ring itself: a frame above the control's holder that takes no clicks, no keyboard and
// no place among what a screen reader reads (Qt leaves focus frames out).
class RingView : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;
    double corner = kDefaultCorner;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double half = kWidth / 2;
        const QRectF line = QRectF(rect()).adjusted(half, half, -half, -half);
        const double r = corner + kOutset - half;
        QPainterPath ring;
        ring.addRoundedRect(line, r, r);
        p.setPen(QPen(Brand::roxo(), kWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ring);
    }
};

// Follows the keyboard through the application.
class Manager : public QObject {
public:
    explicit Manager(QObject* parent)
        : QObject(parent) {
        setObjectName(QString::fromLatin1(kManager));
    }
    QWidget* shown() const { return m_ring && m_ring->isVisible() ? m_control.data() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_away = nullptr;
            m_keyed = false;
            hide();
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType()) focused(static_cast<QWidget*>(watched), e);
            break;
        case QEvent::KeyPress:
            if (watched->isWidgetType()) {
                keyed();
                tabbed(static_cast<QKeyEvent*>(e));
            }
            break;
        case QEvent::FocusOut:
            if (watched == m_control) {
                // Gone with its window or a pop-up of its own: it comes back with them.
                const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
                m_away = why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason
                             ? m_control.data()
                             : nullptr;
                hide();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (m_control && watched->isWidgetType() &&
                (watched == m_control || static_cast<QWidget*>(watched)->isAncestorOf(m_control)))
                place();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A key is being handled: whatever focus it moves on its way (arrows along a group, a view
    // of its own giving the focus on) is the keyboard's move. Until the events it posted run.
    void keyed() {
        if (m_keyed) return;
        m_keyed = true;
        QMetaObject::invokeMethod(
            this, [this] { m_keyed = false; }, Qt::QueuedConnection);
    }

    // Only the keyboard's moves draw it: not the focus a window gives as it opens, nor a click.
    void focused(QWidget* w, QEvent* e) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::ShortcutFocusReason ||
                            (m_keyed && reason == Qt::OtherFocusReason);
        const bool back = w == m_away &&
                          (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason);
        m_away = nullptr;
        if (!isControl(w) || !(byKeys || back)) {
            if (w != m_control) hide();
            return;
        }
        m_control = w;
        bringIntoView(w);
        place();
    }

    // Tab where there is nowhere else to go (a page with one control) moves no focus, yet the
    // person asked where the keyboard is: the control that holds it shows its ring.
    void tabbed(const QKeyEvent* e) {
        if (e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) return;
        QWidget* w = QApplication::focusWidget();
        if (!w || w == m_control || !isControl(w)) return;
        m_away = nullptr;
        m_control = w;
        bringIntoView(w);
        place();
    }

    // A control the keyboard reaches in a page that scrolls is scrolled to, ring and all.
    static void bringIntoView(QWidget* control) {
        for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                if (area->widget() && area->widget()->isAncestorOf(control))
                    area->ensureWidgetVisible(control, kOutset + 8, kOutset + 8);
    }

    void hide() {
        if (m_ring) m_ring->hide();
        m_control = nullptr;
    }

    // Above the nearest holder that has room for the whole ring; a list or page that scrolls
    // keeps it within its view.
    void place() {
        QWidget* control = m_control;
        if (!control || !control->isVisible() || !control->parentWidget()) {
            if (m_ring) m_ring->hide();
            return;
        }
        const QRect around = control->rect().adjusted(-kOutset, -kOutset, kOutset, kOutset);
        QWidget* holder = control->parentWidget();
        for (QWidget* up = holder; up; up = up->parentWidget()) {
            holder = up;
            const QRect there(control->mapTo(up, around.topLeft()), around.size());
            if (up->rect().contains(there) || up->isWindow()) break;
            if (qobject_cast<QAbstractScrollArea*>(up->parentWidget())) break; // a viewport
        }
        if (!m_ring) m_ring = new RingView;
        if (m_ring->parentWidget() != holder) m_ring->setParent(holder);
        m_ring->corner = cornerOf(control);
        m_ring->setGeometry(QRect(control->mapTo(holder, around.topLeft()), around.size()));
        m_ring->raise();
        m_ring->show();
        m_ring->update();
    }

    QPointer<QWidget> m_control;
    bool m_keyed = false;     // within a key's handling
    QPointer<QWidget> m_away; // had the ring when its window or pop-up took the focus
    QPointer<RingView> m_ring;
};

Manager* manager() {
    return qApp ? qApp->findChild<Manager*>(QString::fromLatin1(kManager),
                                            Qt::FindDirectChildrenOnly)
                : nullptr;
}

} // namespace

void install(QApplication& app) {
    if (manager()) return;
    app.installEventFilter(new Manager(&app));
}

void setCorner(QWidget* control, double corner) {
    control->setProperty(kCorner, corner);
}

void setCapsule(QWidget* control) {
    control->setProperty(kCorner, -1.0);
}

void markControl(QWidget* control) {
    control->setProperty(kControl, true);
}

bool marks(const QWidget* w) {
    return isControl(w);
}

QWidget* shownFor() {
    Manager* m = manager();
    return m ? m->shown() : nullptr;
}

} // namespace nolvea::FocusRing

/*
 * Opens and closes the history drawer from timers on the shared Clock and from pointer events.
 * Those events come from a PointerSource watch and from an application-wide event filter. Moves
 * inside the edge's hot zone start a dwell timer that opens the panel. While the drawer is open,
 * every move and a repeating poll run `updateClose`, which schedules a close once the pointer is
 * outside the grown frame. `close` makes the panel ignore input at once but hides it only after
 * `kHideDelay`, and only if it was not opened again meanwhile.
 */
#include "ui/drawer/HistoryDrawerController.h"

#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "ui/drawer/DrawerEdge.h"
#include "ui/drawer/HistoryDrawerModel.h"
#include "ui/drawer/HistoryDrawerView.h"
#include "ui/shared/OverlayPanel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace nolvea {

namespace {

// Finds the screen by exact geometry; when none matches, the whole screen rect serves as its
// usable area.
QRect screenUsableArea(const QRect& screen) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry() == screen) return s->availableGeometry();
    return screen;
}

void stop(const std::unique_ptr<ClockTimer>& timer) {
    // Stopped, not dropped: the timer may be the one whose callback runs now.
    if (timer) timer->stop();
}

} // namespace

HistoryDrawerController::HistoryDrawerController(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    // Without a usable-area function from the caller, Qt's available geometry for the matching
    // screen is used.
    if (!m_options.usableArea) m_options.usableArea = screenUsableArea;
    m_model = new HistoryDrawerModel(this);
    // The view's close button and Escape come back here, so closing always goes through `close`.
    m_view =
        new HistoryDrawerView(*m_model, m_options.history, m_options.settings, [this] { close(); });
    // The height is only a start; `open` gives the panel its frame on the screen under the
    // pointer.
    m_panel = std::make_unique<OverlayPanel>(QSize(DrawerEdge::kWidth, 600), m_view);
    m_panel->setAccessibleName(QStringLiteral("Histórico"));
    connect(&m_options.settings, &AppSettings::historyDrawerEnabledChanged, this,
            &HistoryDrawerController::refreshWatch);
    // The keyboard went to another window: look at the pointer at once.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        // Losing the key window gives no pointer move, so the close check runs here instead.
        if (m_model->isOpen() && !m_panel->isKey()) updateClose();
    });
    // Starts the watch at once when the edge trigger is already on.
    refreshWatch();
}

HistoryDrawerController::~HistoryDrawerController() = default;

QPoint HistoryDrawerController::pointer() const {
    return m_options.pointer ? m_options.pointer->position() : QCursor::pos();
}

void HistoryDrawerController::refreshWatch() {
    // The watch stays while the drawer is open even with the trigger off, so a drawer opened on
    // request can still close when the pointer leaves it.
    const bool wanted =
        m_options.pointer && (m_options.settings.historyDrawerEnabled() || m_model->isOpen());
    if (!wanted) {
        m_watch.reset();
        stop(m_dwell);
        return;
    }
    // The watch is made once and kept; `reset` above is what drops it.
    if (!m_watch) m_watch = m_options.pointer->watch([this](const auto& e) { pointerEvent(e); });
}

void HistoryDrawerController::pointerEvent(const PointerSource::Event& event) {
    if (event.kind == PointerSource::Event::Kind::pressed) {
        pressed(event.position);
        return;
    }
    mouseMoved(event.position);
}

void HistoryDrawerController::pressed(QPoint at) {
    // A press inside the grown frame, or anywhere while a popup from the panel is up, leaves the
    // drawer open.
    if (m_model->isOpen() && !grownFrame().contains(at) && !showsOwnPopup()) close();
}

bool HistoryDrawerController::eventFilter(QObject* watched, QEvent* event) {
    // A press reaches the window first and its widget after: the window's alone counts.
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Only left and right presses close it; other buttons pass.
        if (press->button() == Qt::LeftButton || press->button() == Qt::RightButton)
            pressed(press->globalPosition().toPoint());
    }
    // The filter only looks at presses and never consumes them.
    return QObject::eventFilter(watched, event);
}

void HistoryDrawerController::mouseMoved(QPoint p) {
    if (m_model->isOpen()) {
        updateClose();
        return;
    }
    // The setting is read on each move, so turning it off stops a pending dwell at the next move.
    if (!m_options.settings.historyDrawerEnabled() || !inHotZone(p)) {
        stop(m_dwell);
        return;
    }
    // A running dwell is not restarted, so the 0.45 s count from the first move into the zone.
    if (isDwelling()) return;
    m_dwell = Clock::shared().schedule(kDwell, false, [this] {
        // Still at the edge where it rested: the setting was looked at on every move.
        if (inHotZone(pointer())) open();
    });
}

bool HistoryDrawerController::inHotZone(QPoint p) const {
    if (!m_options.pointer) return false;
    const auto screen = DrawerEdge::screenAt(m_options.pointer->screens(), p);
    // A drag that reaches the edge is no rest there.
    return screen && DrawerEdge::inHotZone(*screen, p) && !m_options.pointer->isButtonHeld();
}

void HistoryDrawerController::open() {
    const QPoint p = pointer();
    QList<QRect> screens;
    if (m_options.pointer) screens = m_options.pointer->screens();
    // Without a pointer source, or when it reports no screens, the application's own screens are
    // used.
    if (screens.isEmpty())
        for (QScreen* s : QGuiApplication::screens())
            screens.append(s->geometry());
    const auto screen = DrawerEdge::screenAt(screens, p);
    if (!screen) return; // no screen to open on
    m_panel->setGeometry(DrawerEdge::panelFrame(m_options.usableArea(*screen)));
    stop(m_hide);
    stop(m_close);
    stop(m_dwell);
    // When opened on request with the pointer elsewhere, the drawer waits for the pointer to enter
    // before leaving can close it.
    m_waitingForEntry = !grownFrame().contains(p);
    m_panel->setIgnoresMouseEvents(false);
    m_panel->setAllowsKey(true);
    m_panel->show();
    m_panel->raise();
    // Installed on the application so presses in its own windows reach `eventFilter`; `close`
    // removes it.
    qApp->installEventFilter(this);
    m_model->setOpen(true);
    m_panel->updateRegions();
    // Makes sure the pointer is watched while open, even when the edge trigger is off.
    refreshWatch();
    startTracking();
}

void HistoryDrawerController::startTracking() {
    // Repeats every `kPoll` and stops itself once the drawer is closed.
    m_tracking = Clock::shared().schedule(kPoll, true, [this] {
        if (!m_model->isOpen()) {
            stop(m_tracking);
            return;
        }
        updateClose();
    });
}

QRect HistoryDrawerController::grownFrame() const {
    return DrawerEdge::grown(m_panel->geometry());
}

bool HistoryDrawerController::pointerOverPanel() const {
    return grownFrame().contains(pointer());
}

bool HistoryDrawerController::showsOwnPopup() const {
    // Walks up the active popup's parents, so a menu opened from any widget inside the panel
    // counts.
    for (const QWidget* w = QApplication::activePopupWidget(); w; w = w->parentWidget())
        if (w == m_panel.get()) return true;
    return false;
}

bool HistoryDrawerController::isEditing() const {
    if (!m_panel->isKey()) return false;
    const auto* field = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
    // A focused field holds the drawer open only while it is editable and has text; an empty
    // search field does not.
    return field && m_panel->isAncestorOf(field) && !field->isReadOnly() &&
           !field->text().isEmpty();
}

void HistoryDrawerController::updateClose() {
    if (pointerOverPanel()) {
        m_waitingForEntry = false;
        stop(m_close);
        return;
    }
    if (m_waitingForEntry || isEditing() || showsOwnPopup()) {
        stop(m_close);
        return;
    }
    // A close already pending is not restarted, so the 0.4 s count from when the pointer first
    // left.
    if (isClosing()) return;
    m_close = Clock::shared().schedule(kCloseDelay, false, [this] {
        // Everything is checked again when the timer fires, since the pointer may have come back
        // in the meantime.
        if (!pointerOverPanel() && !isEditing() && !showsOwnPopup()) close();
    });
}

void HistoryDrawerController::close() {
    // Closing twice does nothing.
    if (!m_model->isOpen()) return;
    stop(m_close);
    stop(m_dwell);
    stop(m_tracking);
    if (m_panel->isKey()) {
        // Focus is cleared before the panel gives up the key, so no field inside it keeps focus
        // while it is hidden.
        if (QWidget* f = QApplication::focusWidget(); f && m_panel->isAncestorOf(f))
            f->clearFocus();
        m_panel->resignKey();
    }
    m_panel->setAllowsKey(false);
    m_panel->setIgnoresMouseEvents(true);
    qApp->removeEventFilter(this);
    m_model->setOpen(false);
    // The next open starts with every row folded.
    m_model->setExpandedID(std::nullopt);
    // With the trigger off, this drops the watch that was kept only for the open drawer.
    refreshWatch();
    m_hide = Clock::shared().schedule(kHideDelay, false, [this] {
        // Skipped when the drawer was opened again within `kHideDelay`.
        if (!m_model->isOpen()) m_panel->hide();
    });
}

} // namespace nolvea

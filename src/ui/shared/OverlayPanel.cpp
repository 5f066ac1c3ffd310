#include "ui/shared/OverlayPanel.h"

#include "platform/Platform.h"
#include "ui/kit/paint/Compositing.h"

#include <QApplication>
#include <QBackingStore>
#include <QBitmap>
#include <QImage>
#include <QMouseEvent>
#include <QTransform>

namespace nolvea {

OverlayPanel::OverlayPanel(QSize size, QWidget* root)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , m_root(root)
    , m_windowing(Platform::find<PanelWindowing>()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(false);
    resize(size);
    m_frame = QRect(QPoint(), size);
    if (m_root) {
        // No layout: the content never sizes the panel.
        m_root->setParent(this);
        m_root->setGeometry(rect());
        m_root->installEventFilter(this);
    }
    qApp->installEventFilter(this);
    if (m_windowing) {
        // Watched before it is read, so that no change falls in between.
        m_compositorWatch =
            m_windowing->watchCompositor([this](bool running) { setComposited(running); });
        setComposited(m_windowing->compositorRunning());
    }
}

OverlayPanel::~OverlayPanel() {
    if (isKey()) resignKey();
}

quintptr OverlayPanel::nativeId() const {
    return testAttribute(Qt::WA_WState_Created) ? quintptr(winId()) : 0;
}

void OverlayPanel::setAllowsKey(bool allows) {
    if (m_allowsKey == allows) return;
    m_allowsKey = allows;
    if (!allows) m_keyWhenShown = false;
    if (!allows) resignKey();
    Q_EMIT allowsKeyChanged(allows);
}

bool OverlayPanel::isKey() const {
    const quintptr id = nativeId();
    if (!id) return false;
    if (m_windowing) return m_windowing->hasFocusWithin(id);
    return isActiveWindow();
}

void OverlayPanel::setIgnoresMouseEvents(bool ignores) {
    if (m_ignoresMouse == ignores) return;
    m_ignoresMouse = ignores;
    updateRegions();
}

QRegion OverlayPanel::drawnRegion() const {
    const QRect frame(QPoint(), m_frame.size());
    if (m_drawn) return *m_drawn & frame;
    QRegion region;
    // The root stands at the frame's origin.
    if (m_root)
        for (auto* child : m_root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) region += child->geometry();
    return region & frame;
}

void OverlayPanel::setGeometry(const QRect& frame) {
    m_frame = frame;
    if (fitsWindowToDrawn()) return fitWindow();
    m_offset = {};
    QWidget::setGeometry(frame);
}

bool OverlayPanel::fitsWindowToDrawn() const {
    return m_windowing && m_windowing->takesClicksOverWholeWindow();
}

void OverlayPanel::fitWindow() {
    if (m_fitting) return;
    m_fitting = true;
    QRect box = drawnRegion().boundingRect();
    // Nothing drawn: the smallest window there is.
    if (box.isEmpty()) box = QRect(0, 0, 1, 1);
    m_offset = box.topLeft();
    if (m_root) m_root->setGeometry(QRect(-m_offset, m_frame.size()));
    QWidget::setGeometry(box.translated(m_frame.topLeft()));
    m_fitting = false;
}

void OverlayPanel::setDrawnRegion(std::optional<QRegion> region) {
    m_drawn = std::move(region);
    updateRegions();
}

void OverlayPanel::setComposited(bool composited) {
    const bool changed = composited != m_composited;
    m_composited = composited;
    Compositing::set(this, composited);
    if (!changed) return;
    updateRegions();
    Q_EMIT compositedChanged(composited);
}

void OverlayPanel::updateRegions() {
    if (fitsWindowToDrawn()) fitWindow();
    const quintptr id = nativeId();
    if (!id || !m_windowing) return;
    applyInputRegion();
    if (m_composited) {
        if (m_shape) {
            m_shape.reset();
            m_windowing->setShape(id, std::nullopt);
            Q_EMIT shapeChanged();
        }
        return;
    }
    reshape();
}

void OverlayPanel::applyInputRegion() {
    const quintptr id = nativeId();
    if (!id || !m_windowing) return;
    const QRegion drawn = drawnRegion().translated(-m_offset);
    m_windowing->setInputRegion(id, m_ignoresMouse ? QList<QRect>{}
                                                   : QList<QRect>(drawn.begin(), drawn.end()));
}

QRegion OverlayPanel::paintedRegion() const {
    // Until its first frame the window shows where its content is going to draw: a window
    // mapped with nothing to show would never be asked to draw.
    const qreal ratio = devicePixelRatioF();
    const auto planned = [&] {
        const QRegion drawn = drawnRegion();
        return drawn.isEmpty() ? QRegion(rect()) : drawn;
    };
    if (!m_painted) return QTransform::fromScale(ratio, ratio).map(planned());
    QBackingStore* store = backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return QTransform::fromScale(ratio, ratio).map(drawnRegion());
    const auto* image = static_cast<const QImage*>(device);
    if (!image->hasAlphaChannel()) return QTransform::fromScale(ratio, ratio).map(drawnRegion());
    // Pixels at least half covered: fainter ones would come out as a dark fringe.
    const QRect window(QPoint(), size() * ratio);
    return QRegion(QBitmap::fromImage(image->createAlphaMask())) & window;
}

void OverlayPanel::scheduleReshape() {
    if (m_composited || m_reshapePending) return;
    m_reshapePending = true;
    // After the whole frame is drawn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reshapePending = false;
            reshape();
        },
        Qt::QueuedConnection);
}

void OverlayPanel::reshape() {
    const quintptr id = nativeId();
    if (!id || !m_windowing || m_composited || !isVisible()) return;
    QRegion shape = paintedRegion();
    if (m_shape == shape) return;
    const QRegion shown = m_shape ? shape - *m_shape : shape;
    m_shape = shape;
    m_windowing->setShape(id, QList<QRect>(shape.begin(), shape.end()));
    // What the shape shows anew the window system clears to black: put the frame there at
    // once instead of waiting for its request to draw.
    if (m_painted && !shown.isEmpty())
        if (QBackingStore* store = backingStore()) {
            const qreal ratio = devicePixelRatioF();
            store->flush(QTransform::fromScale(1 / ratio, 1 / ratio).map(shown), windowHandle());
        }
    Q_EMIT shapeChanged();
}

bool OverlayPanel::makeKey() {
    if (!m_allowsKey || !isVisible()) return false;
    const quintptr id = nativeId();
    if (!id) return false;
    if (!m_windowing) {
        activateWindow();
        return true;
    }
    if (!m_windowing->hasFocusWithin(id)) {
        m_previousFocus = m_windowing->focusedWindow();
        if (!m_windowing->focusWindow(id)) return false;
    }
    catchUpActivation();
    return true;
}

// Hidden with the keyboard, the panel stays the toolkit's focus window for a moment after it is
// no longer the active one; the keyboard coming back in that moment is no change to the toolkit,
// which then never makes the panel active again and its field never shows a caret.
void OverlayPanel::catchUpActivation() {
    if (QGuiApplication::focusWindow() == windowHandle() && QApplication::activeWindow() != this)
        QApplication::setActiveWindow(this);
}

void OverlayPanel::makeKeyWhenShown() {
    m_keyWhenShown = !makeKey() && m_allowsKey;
}

void OverlayPanel::resignKey() {
    m_keyWhenShown = false;
    const quintptr previous = m_previousFocus;
    m_previousFocus = 0;
    if (!m_windowing || !isKey()) return;
    if (QWidget* f = focusWidget()) f->clearFocus();
    m_windowing->focusWindow(previous);
    ++m_handingBack;
    m_windowing->whenKeyboardBack([panel = QPointer<OverlayPanel>(this)] {
        if (!panel || --panel->m_handingBack > 0) return;
        Q_EMIT panel->keyboardHandedBack();
    });
}

bool OverlayPanel::deferUntilKeyboardBack(QObject* context, std::function<void()> then) {
    if (!isHandingKeyboardBack()) return false;
    connect(this, &OverlayPanel::keyboardHandedBack, context, std::move(then),
            Qt::SingleShotConnection);
    return true;
}

bool OverlayPanel::holdsUntilKeyboardBack(QWidget* view, bool& held, std::function<void()> again) {
    if (held) return true;
    auto* panel = qobject_cast<OverlayPanel*>(view->window());
    // The view is the connection's context: `held`, its member, lives as long as the call can come.
    held = panel && panel->deferUntilKeyboardBack(view, [&held, again = std::move(again)] {
        held = false;
        again();
    });
    return held;
}

bool OverlayPanel::hasKeyboard() const {
    return isKey() || QApplication::activePopupWidget() != nullptr;
}

bool OverlayPanel::takesTextInput(const QWidget* w) {
    return w && w->isEnabled() && w->testAttribute(Qt::WA_InputMethodEnabled) &&
           (w->focusPolicy() & Qt::ClickFocus);
}

bool OverlayPanel::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Expose && watched == windowHandle()) {
        const bool exposed = windowHandle()->isExposed();
        // On screen (again). A window manager puts the window in a frame when it maps it, and
        // gives the frame the window's input region only when told of a change after that:
        // told again, or the frame takes every click over the whole window.
        if (exposed && !m_exposed) applyInputRegion();
        m_exposed = exposed;
        // The keyboard wished for meanwhile is taken now.
        if (exposed && m_keyWhenShown)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_keyWhenShown) makeKeyWhenShown();
                },
                Qt::QueuedConnection);
    }
    // Something of the panel draws: the shape follows once the frame is done.
    if (e->type() == QEvent::Paint && !m_composited && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        m_painted = true;
        scheduleReshape();
    }
    if (watched == m_root &&
        (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize ||
         e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved)) {
        if (!m_drawn) updateRegions();
        return false;
    }
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
        watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // A click on a field of the panel takes the keyboard, while that is allowed; a click
        // anywhere else in the panel does not.
        if (w->window() == this && m_allowsKey && takesTextInput(w)) {
            if (makeKey()) w->setFocus(Qt::MouseFocusReason);
        }
    }
    return false;
}

bool OverlayPanel::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::WinIdChange:
        if (m_windowing && nativeId()) m_windowing->prepareFloatingPanel(nativeId());
        break;
    case QEvent::Show:
        if (m_windowing && nativeId()) m_windowing->prepareFloatingPanel(nativeId());
        m_painted = false;
        m_exposed = false;
        updateRegions();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void OverlayPanel::setVisible(bool visible) {
    // Once unmapped, the window system has already moved the keyboard elsewhere.
    if (!visible) m_keyWhenShown = false;
    if (!visible && isKey()) resignKey();
    QWidget::setVisible(visible);
}

void OverlayPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!fitsWindowToDrawn()) {
        m_frame.setSize(size());
        if (m_root) m_root->setGeometry(rect());
    }
    updateRegions();
}

} // namespace nolvea

/*
 * Shows the tray's drop-down column as a frameless, always-on-top tool window. open() refreshes
 * the view, sizes the window to it, places it by the tray icon on the right screen and gives the
 * keyboard to the column's first control. Losing activation or pressing Escape hides the window,
 * but only losing activation stamps m_closedAt, which closedJustNow() checks against a 300 ms
 * guard.
 */
#include "ui/menubar/MenuBarWindow.h"

#include "ui/menubar/MenuBarPlacement.h"
#include "ui/menubar/MenuBarTokens.h"
#include "ui/menubar/MenuBarView.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace nolvea {

namespace {

constexpr qint64 kReopenGuardMs = 300;

// Picks the screen under the icon's centre, then the one under the cursor, then the primary
// screen, which can still be null.
QScreen* screenFor(const QRect& icon) {
    if (icon.isValid())
        if (QScreen* s = QGuiApplication::screenAt(icon.center())) return s;
    if (QScreen* s = QGuiApplication::screenAt(QCursor::pos())) return s;
    return QGuiApplication::primaryScreen();
}

} // namespace

MenuBarWindow::MenuBarWindow(MenuBarView* view, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_view(view) {
    setWindowTitle(QStringLiteral("Nolvea"));
    setAccessibleName(QStringLiteral("Nolvea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view);
    setPalette(MenuBarTokens::palette(palette()));
}

void MenuBarWindow::open(const QRect& icon) {
    // The refresh comes first so that adjustSize and the placement measure the content about to be
    // shown.
    m_view->refreshOnAppear();
    adjustSize();
    QScreen* screen = screenFor(icon);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QRect frame = MenuBarPlacement::place(icon, sizeHint(), area);
    move(frame.topLeft());
    show();
    // The keyboard starts at the top each time, not where it was when the window last closed.
    if (QWidget* first = m_view->firstStop()) first->setFocus(Qt::ActiveWindowFocusReason);
    raise();
    activateWindow();
}

bool MenuBarWindow::closedJustNow() const {
    // A negative m_closedAt means the window has not yet hidden itself on deactivation.
    return m_closedAt >= 0 && QDateTime::currentMSecsSinceEpoch() - m_closedAt < kReopenGuardMs;
}

bool MenuBarWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate && isVisible()) {
        hide();
        m_closedAt = QDateTime::currentMSecsSinceEpoch();
    }
    return QWidget::event(e);
}

void MenuBarWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}

void MenuBarWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), MenuBarTokens::background());
    p.setPen(MenuBarTokens::frameEdge());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace nolvea

/*
 * Keeps at most one onboarding window and one settings window. Each is built on its first show,
 * centred on the primary screen, and raised again on later shows. The manager filters each
 * window's events, and a close sends the window to `didClose`. That schedules the window's
 * deletion and forgets it, and once no window is left it sets the activation policy back to
 * accessory. A window's kind is stored on the widget as a dynamic property, so the filter can
 * match a close to its map entry.
 */
#include "ui/shell/WindowManager.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppServices.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace nolvea {

namespace {

// Dynamic property holding the window's Kind as an int. The filter checks both this and the map,
// so a tagged widget that is no longer mapped is ignored.
constexpr const char* kKindProperty = "nolveaWindowKind";

// The onboarding window has no title of its own to drag: its background moves it.
class DragByBackground : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(e);
        if (!w || me->button() != Qt::LeftButton) return false;
        // A press on a bare spot, on a QFrame or on the window itself hands the drag to the window
        // system's move and is consumed. A press on any other child goes on to that child.
        QWidget* under = w->childAt(me->position().toPoint());
        const bool background = !under || under->inherits("QFrame") || under == w;
        if (background && w->window()->windowHandle()) {
            w->window()->windowHandle()->startSystemMove();
            return true;
        }
        return false;
    }
};

} // namespace

WindowManager::Spec WindowManager::spec(Kind kind) {
    switch (kind) {
    case Kind::onboarding:
        return {QStringLiteral("Boas-vindas à Nolvea"), {780, 660}, {624, 528}, false};
    case Kind::settings:
        // Settings breaks out to the final return, which also serves any value outside the
        // enumeration.
        break;
    }
    return {QStringLiteral("Ajustes da Nolvea"), {760, 560}, {608, 448}, true};
}

WindowManager& WindowManager::shared() {
    // Allocated and never deleted, so ~WindowManager never runs for this instance and windows
    // still open at exit are not deleted by it.
    static auto* manager = new WindowManager;
    return *manager;
}

WindowManager::WindowManager() = default;

WindowManager::~WindowManager() {
    for (auto& [kind, w] : m_windows)
        delete w.data();
}

QWidget* WindowManager::window(Kind kind) const {
    auto it = m_windows.find(kind);
    return it == m_windows.end() ? nullptr : it->second.data();
}

void WindowManager::show(Kind kind) {
    // Already open: only the policy and the stacking change; the window keeps where the person put
    // it.
    if (QWidget* open = window(kind)) {
        setPolicy(ActivationPolicy::regular);
        bringToFront(open);
        return;
    }
    QWidget* w = build(kind);
    m_windows[kind] = w;
    // The tag is set before the filter is installed, so any close the filter sees can find its
    // kind.
    w->setProperty(kKindProperty, int(kind));
    w->installEventFilter(this);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred in the available area: a 760 × 560 settings window on a 1920 × 1080 area gets
        // its top left at (580, 260). Without a screen, the window stays where Qt places it.
        QRect frame(QPoint(), w->size());
        frame.moveCenter(screen->availableGeometry().center());
        w->move(frame.topLeft());
    }
    setPolicy(ActivationPolicy::regular);
    bringToFront(w);
}

void WindowManager::didClose(Kind kind) {
    auto it = m_windows.find(kind);
    // A second close of the same kind does nothing.
    if (it == m_windows.end()) return;
    if (QWidget* w = it->second.data()) {
        w->removeEventFilter(this);
        // deleteLater, because this runs from inside the window's own close event.
        w->deleteLater();
    }
    m_windows.erase(it);
    if (m_windows.empty()) setPolicy(ActivationPolicy::accessory);
}

bool WindowManager::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Close && watched->isWidgetType()) {
        const QVariant kind = watched->property(kKindProperty);
        // Only a widget that carries a kind and is still the one mapped to it is forgotten.
        // Returning false lets the window handle its close as usual.
        if (kind.isValid() && window(Kind(kind.toInt())) == watched) {
            if (e->isAccepted()) didClose(Kind(kind.toInt()));
        }
    }
    return false;
}

QWidget* WindowManager::build(Kind kind) {
    const Spec s = spec(kind);
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setWindowTitle(s.title);
    // Kept off, so the window is deleted only through didClose.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    if (kind == Kind::onboarding) {
        QPointer<WindowManager> self(this);
        // The finish callback holds a guarded pointer, so it does nothing once the manager is
        // gone. It closes through close(), so the filter's path runs.
        auto* root = new OnboardingView(AppServices::onboarding(), 0, [self] {
            if (!self) return;
            if (QWidget* open = self->window(Kind::onboarding)) open->close();
        });
        root->setHost(m_onboardingHost);
        layout->addWidget(root);
        QPalette p = w->palette();
        for (auto role : {QPalette::Window, QPalette::Base})
            p.setColor(role, Brand::noite());
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, Qt::white);
        w->setPalette(p);
        w->setAutoFillBackground(true);
        // Parented to the window, so the filter is destroyed along with it.
        w->installEventFilter(new DragByBackground(w));
        // Not resizable by the person.
        w->setFixedSize(s.contentSize);
    } else {
        layout->addWidget(new SettingsView(
            AppServices::settings(),
            {.openOnboarding = [this] { show(Kind::onboarding); }, .runDemo = m_runDemo}));
        w->setMinimumSize(s.minimumSize);
        w->resize(s.contentSize);
    }
    return w;
}

void WindowManager::setPolicy(ActivationPolicy policy) {
    if (m_policy == policy) return;
    m_policy = policy;
    Q_EMIT activationPolicyChanged(policy);
}

void WindowManager::bringToFront(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace nolvea

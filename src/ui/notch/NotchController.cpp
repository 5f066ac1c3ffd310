/*
 * Drives the notch island's overlay panel from the voice stage and the pointer. Pointer events
 * come from the platform source, or from the cursor when there is none. They run through
 * pointerStep(), which decides whether the panel takes clicks and feeds NotchHover; NotchHover's
 * callbacks come back through hoverChanged(). Stage changes are merged through a queued call into
 * stageChanged(), which grants or drops the keyboard. NotchModel holds the geometry, hover flag,
 * expanded entry and typed texts that the view shares, and nothing reacts while the controller is
 * disabled.
 */
#include "ui/notch/NotchController.h"

#include "core/AppState.h"
#include "platform/Platform.h"
#include "speech/VoiceController.h"
#include "ui/notch/NotchView.h"
#include "ui/shared/OverlayPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>

namespace nolvea {

using Stage = AppState::Stage;

// m_view is built without a parent and handed to the OverlayPanel built next, so m_view must be
// declared before m_panel.
NotchController::NotchController(AppState& state, ControllerAccess controller,
                                 NotchServices services, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_controller(std::move(controller))
    , m_services(services)
    , m_view(new NotchView(state, *this, m_services))
    , m_panel(std::make_unique<OverlayPanel>(NotchGeometry::kPanelSize, m_view))
    , m_hover({.editing = [this] { return isEditing(); },
               .pointerInside = [this] { return hoverZone().contains(pointer()); },
               .changed = [this](bool hovering) { hoverChanged(hovering); },
               .track = [this] { pointerStep(); }})
    , m_pointer(Platform::find<PointerSource>()) {
    // Not "Nolvea": that names the tray's window.
    m_panel->setAccessibleName(QStringLiteral("Ilha do Nolvea"));
    m_panel->setWindowTitle(QStringLiteral("Ilha do Nolvea"));
    // Clicks reach the island only inside its outline as drawn now, also while it moves.
    connect(m_view, &NotchView::islandChanged, this, [this] {
        // The panel's click region is reset only when the outline has actually changed, so an
        // islandChanged that leaves it the same costs nothing.
        if (QRegion region = m_view->islandRegion(); region != m_panel->drawnRegion())
            m_panel->setDrawnRegion(std::move(region));
    });
    m_panel->setDrawnRegion(m_view->islandRegion());

    // Adding or removing a screen, changing the primary screen or changing a screen's geometry
    // recomputes the island geometry and the panel frame.
    auto screensChanged = [this] { remeasure(); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, screensChanged);
    for (QScreen* s : QGuiApplication::screens())
        connect(s, &QScreen::geometryChanged, this, screensChanged);

    // Several changes in one turn of the event loop lead to one evaluation of the last stage.
    connect(&m_state, &AppState::stageChanged, this, [this] {
        // For example, three stage changes in one turn queue a single call, and stageChanged()
        // then reads whatever stage is current.
        if (m_stagePending) return;
        m_stagePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_stagePending = false;
                stageChanged();
            },
            Qt::QueuedConnection);
    });
}

// Defaulted here, where OverlayPanel is a complete type, as its unique_ptr needs.
NotchController::~NotchController() = default;

void NotchController::remeasure() {
    m_model.setGeometry(NotchGeometry::current());
    m_panel->setGeometry(m_model.geometry().panelFrame());
}

void NotchController::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (enabled) {
        remeasure();
        m_panel->show();
        m_panel->raise();
        // Without a pointer source there is no watch, and pointer() falls back to the cursor
        // position.
        if (m_pointer)
            m_watch = m_pointer->watch([this](const PointerSource::Event& e) { pointerEvent(e); });
        // Applies the present stage at once, since stage changes were ignored while disabled.
        stageChanged();
        return;
    }
    // Dropping the watch ends pointer callbacks before the panel stops taking keys, lets clicks
    // through and hides.
    m_watch.reset();
    m_hover.reset();
    m_model.setHovering(false);
    m_model.setExpandedEntryID(std::nullopt);
    m_panel->setAllowsKey(false);
    m_panel->setIgnoresMouseEvents(true);
    m_panel->hide();
}

QPoint NotchController::pointer() const {
    return m_pointer ? m_pointer->position() : QCursor::pos();
}

QRect NotchController::islandRect() const {
    return m_model.geometry().islandRect(m_model.islandSize());
}

QRect NotchController::hoverZone() const {
    return m_model.geometry().hoverZone(m_model.islandSize());
}

bool NotchController::isEditing() const {
    // Editing means the panel has the keyboard and the focused text widget holds text; an empty
    // field does not count.
    if (!m_panel->isKey()) return false;
    QWidget* focus = m_panel->focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) return !line->text().isEmpty();
    if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) return !text->toPlainText().isEmpty();
    if (auto* text = qobject_cast<QTextEdit*>(focus)) return !text->toPlainText().isEmpty();
    return false;
}

bool NotchController::isEngaged() const {
    return m_enabled && (islandRect().contains(pointer()) || isEditing());
}

void NotchController::setOpenHistory(std::function<void()> open) {
    m_openHistory = std::move(open);
    // The view is refreshed so the history button appears or disappears at once.
    m_view->refresh();
}

void NotchController::pointerEvent(const PointerSource::Event& event) {
    if (!m_enabled) return;
    if (event.kind == PointerSource::Event::Kind::pressed) {
        // A click in another application takes the keyboard back, but not from a confirmation.
        const bool onIsland = islandRect().contains(event.position);
        // A press on the island, or any press during a confirmation, keeps the keyboard; every
        // press then goes on to the pointer step.
        if (!onIsland && m_state.stage() != Stage::confirming && m_panel->isKey()) {
            if (QWidget* focus = m_panel->focusWidget()) focus->clearFocus();
            resignKeyboard();
        }
    }
    pointerStep();
}

void NotchController::pointerStep() {
    if (!m_enabled) return;
    const bool inside = hoverZone().contains(pointer());
    if (inside) {
        // Entering the hover zone while listening returns to the answer from a follow-up.
        if (m_state.stage() == Stage::listening) m_controller().returnToAnswerFromFollowUp();
        m_panel->setIgnoresMouseEvents(false);
    } else {
        // Outside the zone, clicks pass through unless text is being edited, so a field that holds
        // text keeps receiving them.
        m_panel->setIgnoresMouseEvents(!isEditing());
    }
    m_hover.step(inside);
}

void NotchController::hoverChanged(bool hovering) {
    m_model.setHovering(hovering);
    if (!hovering) {
        m_model.setExpandedEntryID(std::nullopt);
        const Stage stage = m_state.stage();
        // The confirming and answer stages keep the keyboard after the pointer leaves; other
        // stages give it up.
        if (stage != Stage::confirming && stage != Stage::answer) {
            m_panel->setAllowsKey(false);
            resignKeyboard();
        }
        return;
    }
    // Hovering counts as seeing the result, and it lets the panel take the keyboard.
    m_state.setHasUnseenResult(false);
    m_panel->setAllowsKey(true);
}

void NotchController::closeHover() {
    const bool inside = hoverZone().contains(pointer());
    m_hover.close(inside);
    m_model.setHovering(false);
    m_model.setExpandedEntryID(std::nullopt);
    resignKeyboard();
}

std::optional<TypedRequestError> NotchController::submitTyped() {
    // Whatever becomes of the request, the field empties and the island closes.
    const QString text = m_model.typedText();
    m_model.setTypedText(QString());
    m_hover.collapse();
    m_model.setHovering(false);
    m_model.setExpandedEntryID(std::nullopt);
    // The keyboard goes back before the request is handed over: the request is for the
    // application the person was in, not for the island.
    resignKeyboard();
    return m_controller().submitTyped(text);
}

std::optional<TypedRequestError> NotchController::submitReply() {
    const QString text = m_model.replyText();
    m_model.setReplyText(QString());
    resignKeyboard();
    return m_controller().submitTyped(text);
}

void NotchController::resignKeyboard() {
    if (m_panel->isKey()) m_panel->resignKey();
}

void NotchController::stageChanged() {
    if (!m_enabled) return;
    switch (m_state.stage()) {
    case Stage::confirming:
        m_panel->setIgnoresMouseEvents(false);
        m_panel->setAllowsKey(true);
        m_panel->raise();
        takeKeyboard();
        break;
    // The answer stage lets the panel take clicks and accept the keyboard, but does not grab the
    // keyboard as confirming does.
    case Stage::answer:
        m_panel->setIgnoresMouseEvents(false);
        m_panel->setAllowsKey(true);
        break;
    default:
        if (!m_model.isHovering()) {
            m_panel->setAllowsKey(false);
            resignKeyboard();
        }
        break;
    }
}

void NotchController::takeKeyboard() {
    // Only a confirmation, on an enabled panel that allows keys, takes the keyboard. The callback
    // given to the state holds a QPointer, so it reports false once the panel is gone.
    if (!m_enabled || m_state.stage() != Stage::confirming || !m_panel->allowsKey()) return;
    // With the keyboard here, Escape is the card's (or its open list's) to answer.
    m_state.setCardKeyboard(
        [panel = QPointer<OverlayPanel>(m_panel.get())] { return panel && panel->hasKeyboard(); });
    m_view->focusCard();
    // A card just laid out may not be on screen yet: the panel takes the keyboard once it is.
    m_panel->makeKeyWhenShown();
}

} // namespace nolvea

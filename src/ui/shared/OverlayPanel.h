#pragma once

#include "platform/PanelWindowing.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace nolvea {

// The borderless, transparent floating panel that the overlays live in. It floats above the
// other windows on every desktop and never activates the application. It lets every click
// through until its controller says otherwise, and then takes input only where its content
// draws; it takes the keyboard only while `allowsKey` holds, and gives it back to the window
// that had it. Where no compositor runs, the window is cut to the pixels drawn, after every
// frame, and what is inside draws solid what would be translucent. Where the window system
// takes every click over the whole window (wlroots' desktops for XWayland's windows), the
// window itself is kept to what the content draws, the panel's frame unchanged.
class OverlayPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool allowsKey READ allowsKey WRITE setAllowsKey NOTIFY allowsKeyChanged)

public:
    // The only way to make a panel: hidden, click-through and unable to take the keyboard.
    // The panel owns `root` and keeps the size it is given, whatever `root` would like.
    OverlayPanel(QSize size, QWidget* root);
    ~OverlayPanel() override;

    QWidget* root() const { return m_root; }

    // The panel's frame, in screen coordinates; its window may be smaller (see above).
    void setGeometry(const QRect& frame);
    QRect geometry() const { return fitsWindowToDrawn() ? m_frame : QWidget::geometry(); }

    bool allowsKey() const { return m_allowsKey; }
    // Clearing it while the panel has the keyboard hands the keyboard back.
    void setAllowsKey(bool allows);
    bool canBecomeKey() const { return m_allowsKey; }
    bool canBecomeMain() const { return false; }
    // Whether the panel has the keyboard now.
    bool isKey() const;
    // Whether the keyboard is here: in the panel, or in a list one of its pickers opened.
    bool hasKeyboard() const;

    bool ignoresMouseEvents() const { return m_ignoresMouse; }
    void setIgnoresMouseEvents(bool ignores);

    // What the content draws, in panel coordinates; by default the union of the root's
    // visible children. Input is limited to it.
    QRegion drawnRegion() const;
    void setDrawnRegion(std::optional<QRegion> region);
    // Re-reads the drawn region after the content changed its layout.
    void updateRegions();

    void setVisible(bool visible) override;

    // Whether a compositor shows the panel's translucent pixels; watched while the panel lives.
    bool isComposited() const { return m_composited; }
    // The window's visible shape as last given to the window system: the pixels drawn, in
    // device pixels; nothing while a compositor runs (the whole window shows).
    std::optional<QRegion> shape() const { return m_shape; }
    // Whether a frame was drawn since the panel was last shown.
    bool isPainted() const { return m_painted; }

    // Takes the keyboard for the panel (only while `allowsKey`); false when not taken.
    bool makeKey();
    // Takes it now or, for a panel the window system does not show yet, as soon as it does,
    // if that is still allowed then.
    void makeKeyWhenShown();
    // Gives the keyboard back to the window that had it before the panel took it.
    void resignKey();
    // Whether the keyboard given back is still on its way to that window: on some Wayland
    // desktops the window manager hands it on a moment later (`keyboardHandedBack` then).
    bool isHandingKeyboardBack() const { return m_handingBack > 0; }
    // While the keyboard is on its way back, has `then` run (in `context`) once it has arrived,
    // and returns true; otherwise returns false and runs nothing.
    bool deferUntilKeyboardBack(QObject* context, std::function<void()> then);
    // The same for a view in a panel: while the keyboard is on its way back, marks the view's
    // change `held` and has `again` run once it has arrived; true while it is held.
    static bool holdsUntilKeyboardBack(QWidget* view, bool& held, std::function<void()> again);

Q_SIGNALS:
    void allowsKeyChanged(bool allows);
    void compositedChanged(bool composited);
    // The visible shape changed (without a compositor, after a frame drew something else).
    void shapeChanged();
    // The keyboard given back has reached the window that gets it (see `isHandingKeyboardBack`).
    void keyboardHandedBack();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    static bool takesTextInput(const QWidget* w);
    quintptr nativeId() const;
    void setComposited(bool composited);
    void applyInputRegion();
    bool fitsWindowToDrawn() const;
    // Keeps the window to the bounding box of what is drawn.
    void fitWindow();
    void catchUpActivation();
    void scheduleReshape();
    void reshape();
    QRegion paintedRegion() const;

    QPointer<QWidget> m_root;
    QRect m_frame;
    QPoint m_offset; // of the window within the frame
    bool m_fitting = false;
    std::shared_ptr<PanelWindowing> m_windowing;
    bool m_allowsKey = false;
    bool m_ignoresMouse = true;
    std::optional<QRegion> m_drawn;
    quintptr m_previousFocus = 0;
    std::unique_ptr<PanelWindowing::Watch> m_compositorWatch;
    bool m_composited = true;
    std::optional<QRegion> m_shape;
    bool m_reshapePending = false;
    bool m_painted = false; // a frame was drawn since the panel was last shown
    bool m_keyWhenShown = false;
    bool m_exposed = false; // on screen, as last heard from the window system
    int m_handingBack = 0;  // keyboards given back and not yet arrived
};

} // namespace nolvea

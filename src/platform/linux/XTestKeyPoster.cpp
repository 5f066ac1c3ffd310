#include "platform/linux/XTestKeyPoster.h"

#include "platform/linux/X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace nolvea {

XTestKeyPoster::XTestKeyPoster(QByteArray displayName)
    : m_displayName(std::move(displayName)) {}

XTestKeyPoster::~XTestKeyPoster() = default;

QCoro::Task<std::optional<DesktopError>> XTestKeyPoster::post(PasteChord chord) {
    co_return send(chord);
}

std::optional<DesktopError> XTestKeyPoster::send(PasteChord chord) {
    if (m_display && m_display->isBroken()) m_display.reset(); // try a new connection
    if (!m_display) {
        auto opened = X11Display::open(m_displayName);
        if (auto* error = std::get_if<DesktopError>(&opened)) return *error;
        m_display = std::move(std::get<std::unique_ptr<X11Display>>(opened));
        m_hasXTest = false;
    }
    Display* dpy = m_display->get();
    // Asked once a connection: the question is a round trip of its own.
    int event = 0, error = 0, major = 0, minor = 0;
    if (!m_hasXTest && !XTestQueryExtension(dpy, &event, &error, &major, &minor))
        return DesktopError(DesktopError::Kind::noXTest);
    m_hasXTest = true;

    std::vector<KeySym> syms;
    if (PasteChords::control(chord)) syms.push_back(XK_Control_L);
    if (PasteChords::shift(chord)) syms.push_back(XK_Shift_L);
    syms.push_back(PasteChords::key(chord) == PasteKey::insert ? XK_Insert : XK_v);
    std::vector<KeyCode> codes;
    for (KeySym sym : syms) {
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        if (code == 0) return DesktopError(DesktopError::Kind::keyUnavailable);
        codes.push_back(code);
    }
    for (KeyCode code : codes)
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
    XSync(dpy, False);
    if (m_display->isBroken()) return DesktopError(DesktopError::Kind::unreachable);
    return std::nullopt;
}

} // namespace nolvea

#include "system/TextInserter.h"

#include "platform/Clipboard.h"
#include "platform/DesktopError.h"
#include "platform/FrontWindowReader.h"
#include "platform/KeyPoster.h"
#include "platform/Platform.h"
#include "support/Clock.h"
#include "system/TextInserterError.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>

namespace nolvea::TextInserter {

namespace {

Q_LOGGING_CATEGORY(lcPaste, "nolvea.paste")

constexpr auto restoreDelay = std::chrono::milliseconds(400);
// How long the application in front has to ask for the text after the keystroke, where the
// clipboard can tell; a keystroke that reached no text field (a seat without a keyboard, a
// portal session not yet started) is never followed by a request.
constexpr auto takeBudget = std::chrono::milliseconds(2500);
constexpr auto takePoll = std::chrono::milliseconds(25);

// What one selection held before the paste (nothing when its owner did not say), and the change
// count once the text was put there.
struct Held {
    std::optional<ClipboardData> before;
    quint64 ours = 0;
};

void restore(Clipboard& clipboard, const Held& clip, const std::optional<Held>& primary) {
    // Someone wrote after us (the target application, a clipboard manager, the person):
    // theirs wins. What could not be read stays as the text.
    if (clip.before && clipboard.changeCount() == clip.ours) clipboard.write(*clip.before);
    if (primary && primary->before && clipboard.primaryChangeCount() == primary->ours)
        clipboard.writePrimary(*primary->before);
}

// Requests of the program in front for the text, in the selections that hold it; nothing when
// the clipboard cannot tell.
std::optional<quint64> frontRequests(const Clipboard& clipboard, const Held& clip,
                                     const std::optional<Held>& primary) {
    auto count = clipboard.focusRequestCount(Clipboard::Selection::clipboard, clip.ours);
    if (!count || !primary) return count;
    return *count +
           clipboard.focusRequestCount(Clipboard::Selection::primary, primary->ours).value_or(0);
}

QString describe(const std::optional<FrontWindow>& front) {
    if (!front) return QStringLiteral("janela desconhecida");
    return QStringLiteral("%1 «%2» (pid %3)")
        .arg(front->windowClass, front->title)
        .arg(front->processID);
}

} // namespace

PasteChord chordFor(const QString& windowClass) {
    // Shift+Insert: they take no Control+Shift+V (xterm passes it on as ^V).
    static constexpr std::array<const char*, 2> insertExact{"xterm", "uxterm"};
    static constexpr std::array<const char*, 15> contained{
        "terminal", "konsole", "kitty",  "alacritty", "terminator",
        "tilix",    "wezterm", "sakura", "termite",   "guake",
        "tilda",    "yakuake", "ptyxis", "ghostty",   "terminology"};
    // GNOME Console names its window after its program, and its application id.
    static constexpr std::array<const char*, 7> exact{
        "foot", "footclient", "st", "st-256color", "stterm", "kgx", "org.gnome.console"};
    const QString name = windowClass.toLower();
    for (const char* whole : insertExact)
        if (name == QLatin1String(whole)) return PasteChord::shiftInsert;
    if (name.contains(QLatin1String("rxvt"))) return PasteChord::shiftInsert;
    for (const char* fragment : contained)
        if (name.contains(QLatin1String(fragment))) return PasteChord::controlShiftV;
    for (const char* whole : exact)
        if (name == QLatin1String(whole)) return PasteChord::controlShiftV;
    return PasteChord::controlV;
}

bool asksTypesBeforePasting(const QString& windowClass) {
    // GNOME Terminal's window class, its server's (where the toolkit names windows after the
    // program) and its Wayland application id; GNOME Console's, which does the same.
    static constexpr std::array<const char*, 5> names{"gnome-terminal", "gnome-terminal-server",
                                                      "org.gnome.terminal", "kgx",
                                                      "org.gnome.console"};
    const QString name = windowClass.toLower();
    return std::ranges::any_of(names, [&](const char* n) { return name == QLatin1String(n); });
}

QCoro::Task<> insert(QString text) {
    if (text.isEmpty()) co_return;
    auto clipboard = Platform::find<Clipboard>();
    if (!clipboard)
        throw TextInserterError(TextInserterError::Kind::noClipboard,
                                DesktopError(DesktopError::Kind::noClipboard));

    std::optional<FrontWindow> front;
    if (auto reader = Platform::find<FrontWindowReader>()) front = reader->frontWindow();
    // The front application's key, when it is known.
    const std::optional<PasteChord> known =
        front ? std::optional(chordFor(front->windowClass)) : std::nullopt;
    const bool asksTypes = front && asksTypesBeforePasting(front->windowClass);
    const PasteChord chord = known.value_or(PasteChord::controlV);
    // Those terminals paste the primary selection with their key; the clipboard gets the text
    // too, for the person who pastes by hand with another.
    const bool inPrimary = PasteChords::readsPrimary(chord) && clipboard->hasPrimary();

    ClipboardData entry;
    entry.set(QStringLiteral("text/plain"), text.toUtf8());
    entry.set(QLatin1String(transientType), QByteArray(""));
    entry.set(QLatin1String(autoGeneratedType), QByteArray(""));
    entry.set(QLatin1String(passwordManagerHint), QByteArrayLiteral("secret"));
    // Not awaited inside an initializer: GCC 12 corrupts such a frame.
    Held clip;
    clip.before = co_await clipboard->readWithoutWaiting(Clipboard::Selection::clipboard);
    std::optional<Held> primary;
    if (inPrimary) {
        primary.emplace();
        primary->before = co_await clipboard->readWithoutWaiting(Clipboard::Selection::primary);
    }
    const std::optional<quint64> typeRequestsBefore =
        asksTypes ? clipboard->focusTypeRequestCount() : std::nullopt;
    clipboard->write(entry);
    clip.ours = clipboard->changeCount();
    if (primary) {
        clipboard->writePrimary(entry);
        primary->ours = clipboard->primaryChangeCount();
    }

    Clock& clock = Clock::shared();
    // Its question comes as the event loop runs, and is answered in the same turn: a key
    // posted before would find its paste disabled.
    if (typeRequestsBefore) {
        const auto written = clock.uptime();
        auto asked = [&] {
            return clipboard->focusTypeRequestCount().value_or(0) > *typeRequestsBefore;
        };
        while (!asked() && clock.uptime() - written < takeBudget)
            co_await clock.sleep(takePoll);
        qCInfo(lcPaste).noquote() << "colagem: tipos pedidos pela janela em foco:" << asked();
    }

    // A clipboard manager may have read the entry already; only requests from here count.
    const std::optional<quint64> requestsBefore = frontRequests(*clipboard, clip, primary);
    std::optional<DesktopError> failure = DesktopError(DesktopError::Kind::noX11);
    const auto posted = clock.uptime();
    qCInfo(lcPaste).noquote() << QStringLiteral("colagem: %1 para %2 em %3 ms")
                                     .arg(PasteChords::name(chord), describe(front))
                                     .arg(posted.count());
    if (auto poster = Platform::find<KeyPoster>()) failure = co_await poster->post(chord);
    if (failure) throw TextInserterError(TextInserterError::Kind::notPasted, *failure, known);

    // Left where the person can paste it by hand where nobody can be seen to take it: putting
    // the old contents back would leave the text nowhere but in the history.
    if (!requestsBefore)
        throw TextInserterError(TextInserterError::Kind::unconfirmed,
                                DesktopError(DesktopError::Kind::pasteNotTaken), known);
    // Only the program in front asking for the text itself is a paste: a clipboard manager asks
    // for every new entry, and what was asked of other contents was not the text.
    auto taken = [&] {
        return frontRequests(*clipboard, clip, primary).value_or(0) > *requestsBefore;
    };
    while (!taken() && clock.uptime() - posted < takeBudget)
        co_await clock.sleep(takePoll);
    qCInfo(lcPaste).noquote() << "colagem: área de transferência:"
                              << clipboard->requestReport(Clipboard::Selection::clipboard,
                                                          clip.ours);
    if (primary)
        qCInfo(lcPaste).noquote() << "colagem: seleção primária:"
                                  << clipboard->requestReport(Clipboard::Selection::primary,
                                                              primary->ours);
    if (!taken())
        throw TextInserterError(TextInserterError::Kind::notTaken,
                                DesktopError(DesktopError::Kind::pasteNotTaken), known);
    // The application may ask for the text more than once, in other types.
    const auto waited = clock.uptime() - posted;
    if (waited < restoreDelay) co_await clock.sleep(restoreDelay - waited);
    restore(*clipboard, clip, primary);
}

} // namespace nolvea::TextInserter

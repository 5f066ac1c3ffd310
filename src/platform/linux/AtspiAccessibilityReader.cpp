/*
 * Reads the focused text element and the active window through the AT-SPI accessibility bus, using
 * asynchronous D-Bus calls inside coroutines. A private connection to that bus is made on first
 * use, from the address in the environment or from the bus launcher, with the connecting done off
 * this thread, and it is kept while it stays connected. Each query builds a `Search` that holds
 * the connection and one deadline: every message's timeout is whatever remains of it, and `call`
 * stops sending once it has passed. The focused-text search walks from the applications to their
 * windows and down to the focused element, then reads its text, selection or caret. The
 * active-window search sends each step to every application at once and then collects the replies
 * in order.
 */
#include "platform/linux/AtspiAccessibilityReader.h"

#include "support/OffThread.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace nolvea {

namespace {

const QString busService = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// Names used inside coroutines: GCC 12 cannot keep a QStringLiteral in a coroutine frame.
const QString daemonService = QStringLiteral("org.freedesktop.DBus");
const QString daemonPath = QStringLiteral("/org/freedesktop/DBus");
// `%1` takes a process-wide counter, so each new connection gets a name that was never used before
// in this process.
const QString connectionName = QStringLiteral("nolvea-acessibilidade-%1");
const QString getAddress = QStringLiteral("GetAddress");
const QString getChildren = QStringLiteral("GetChildren");
const QString getState = QStringLiteral("GetState");
const QString getProperty = QStringLiteral("Get");
const QString getProcessID = QStringLiteral("GetConnectionUnixProcessID");
const QString getText = QStringLiteral("GetText");
const QString getSelectionCount = QStringLiteral("GetNSelections");
const QString getSelection = QStringLiteral("GetSelection");
const QString characterCount = QStringLiteral("CharacterCount");
const QString caretOffset = QStringLiteral("CaretOffset");
const QString nameProperty = QStringLiteral("Name");

// Bits of an element's state set, as the protocol numbers them.
constexpr int stateActive = 1;
constexpr int stateFocused = 12;
constexpr int stateShowing = 25;

// One element: the application's bus name and the element's object path.
struct Element {
    // The bus name that messages to the element are sent to; `path` is the object they are
    // addressed to there.
    QString service;
    QString path;
};

// The UTF-16 index of the `offset`-th character (code point) of `text`; past the end gives the
// end, a negative offset stays negative.
qint64 utf16Index(const QString& text, qint64 offset) {
    // Negative offsets pass through unchanged, so a caller can tell them apart from a real index.
    if (offset < 0) return offset;
    qint64 index = 0;
    // A high surrogate with a unit after it counts as one character of two units. For example, for
    // "a😀b" (units a, high, low, b) and offset 2, index goes 0→1→3 and 3 is returned.
    for (qint64 n = 0; n < offset && index < text.size(); ++n)
        index += text.at(index).isHighSurrogate() && index + 1 < text.size() ? 2 : 1;
    return index;
}

// The accessibility bus's address: the one given to this session, or the bus launcher's.
QCoro::Task<QString> busAddress(int timeoutMs) {
    // A set variable wins, and then no bus call is made.
    const QString given = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (!given.isEmpty()) co_return given;
    QDBusConnection session = QDBusConnection::sessionBus();
    // An empty address is the failure value: `connection` gives nothing for it.
    if (!session.isConnected()) co_return QString();
    const QDBusMessage get =
        QDBusMessage::createMethodCall(busService, busPath, busService, getAddress);
    // A reply that times out or fails is not a `ReplyMessage`, so the address stays empty.
    const QDBusPendingCall pending = session.asyncCall(get, timeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(pending);
    // The wait is skipped when the reply is already there.
    if (!watcher->isFinished()) co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher->reply();
    watcher->deleteLater();
    QString address;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        address = reply.arguments().constFirst().toString();
    co_return address;
}

// One search for the focused element, every message of it limited to what is left of its
// time.
class Search {
public:
    // The deadline starts counting when the `Search` is built, and it covers every message this
    // object sends.
    Search(QDBusConnection bus, std::chrono::milliseconds limit)
        : m_bus(std::move(bus))
        , m_deadline(limit) {}

    bool isOver() const { return m_deadline.hasExpired(); }

    // Every wait stands alone in its statement, and every argument is a value: GCC 12 loses
    // track of temporaries that span a co_await.
    QCoro::Task<std::optional<FocusedText>> run(qint32 processID) {
        // The registry's root element lists the applications as its children.
        const Element desktop{registryService, rootPath};
        const std::vector<Element> apps = co_await children(desktop);
        for (const Element& app : apps) {
            if (isOver()) break;
            // A `processID` of 0 takes any application. Otherwise each application's process is
            // asked in turn until one matches.
            if (processID != 0) {
                const qint32 pid = co_await processOf(app);
                if (pid != processID) continue;
            }
            const std::optional<Element> focused = co_await focusedIn(app);
            if (!focused) continue;
            // `read` gives an empty `FocusedText` for an element that is not text, so the first
            // focused element found ends the search even then.
            FocusedText text = co_await read(*focused);
            co_return text;
        }
        co_return std::nullopt;
    }

    // The active window among the applications (of `wanted` alone unless 0), this process
    // left out. Each step asks every application at once.
    QCoro::Task<std::optional<AtspiAccessibilityReader::Window>> activeWindow(qint32 wanted) {
        const Element desktop{registryService, rootPath};
        const std::vector<Element> all = co_await children(desktop);
        // Every process-ID request is sent before any reply is awaited, so one slow application
        // delays none of the others. `send` does not check `isOver`, but its timeout is the time
        // that remains.
        const Element daemon{daemonService, daemonPath};
        std::vector<QDBusPendingCall> asked;
        for (const Element& app : all) {
            QVariantList arguments;
            arguments << app.service;
            asked.push_back(send(daemon, daemonService, getProcessID, arguments));
        }
        // This process is skipped before any of its elements are asked.
        const qint32 ours = qint32(QCoreApplication::applicationPid());
        std::vector<Element> apps;
        std::vector<qint32> pids;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            const auto reply = co_await answer(asked[i]);
            // A failed reply gives 0. That drops the application when a process is wanted, and
            // keeps it with process 0 otherwise.
            const qint32 pid = reply ? qint32(reply->arguments().constFirst().toUInt()) : 0;
            if (pid == ours || (wanted != 0 && pid != wanted)) continue;
            apps.push_back(all[i]);
            pids.push_back(pid);
        }
        asked.clear();
        // The index in `asked` stays aligned with `apps`, which lets `frames` record which
        // application each frame came from.
        for (const Element& app : apps)
            asked.push_back(send(app, accessibleInterface, getChildren, {}));
        std::vector<std::pair<std::size_t, Element>> frames; // the application's index, the frame
        for (std::size_t i = 0; i < asked.size(); ++i) {
            const auto reply = co_await answer(asked[i]);
            if (!reply) continue;
            for (const Element& frame : elementsIn(*reply))
                frames.emplace_back(i, frame);
        }
        asked.clear();
        for (const auto& [app, frame] : frames)
            asked.push_back(send(frame, accessibleInterface, getState, {}));
        std::optional<std::pair<std::size_t, Element>> active;
        // Replies are taken in frame order and the loop stops at the first active frame, so the
        // earliest application in the registry's order wins. Replies still pending after that are
        // not awaited.
        for (std::size_t i = 0; i < asked.size() && !active; ++i) {
            const auto reply = co_await answer(asked[i]);
            if (reply && has(statesIn(*reply), stateActive)) active = frames[i];
        }
        // When a process is wanted, it matched, and none of its frames is active, the code goes on
        // with the first matching application and reports no title and `active` false.
        if (!active && (wanted == 0 || apps.empty())) co_return std::nullopt;
        // For example, with `wanted` 1234 and one matching application that has no active frame,
        // `app` is 0 and `found` holds that application's name and process ID.
        const std::size_t app = active ? active->first : 0;
        const std::optional<QVariant> appName =
            co_await property(apps[app], accessibleInterface, nameProperty);
        AtspiAccessibilityReader::Window found;
        found.window.appName = appName ? appName->toString() : QString();
        found.window.windowClass = found.window.appName;
        found.window.processID = pids[app];
        if (active) {
            const std::optional<QVariant> title =
                co_await property(active->second, accessibleInterface, nameProperty);
            found.window.title = title ? title->toString() : QString();
            found.active = true;
        }
        co_return found;
    }

private:
    // The reply to a call sent before, or nothing for an error or no answer in time.
    static QCoro::Task<std::optional<QDBusMessage>> answer(QDBusPendingCall pending) {
        // There is no deadline check here: the call was already sent with its own timeout, which
        // bounds the wait.
        auto* watcher = new QDBusPendingCallWatcher(pending);
        if (!watcher->isFinished()) co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
        std::optional<QDBusMessage> reply = replyOf(*watcher);
        watcher->deleteLater();
        co_return reply;
    }

    // The reply, or nothing for an error or no answer in time.
    QCoro::Task<std::optional<QDBusMessage>> call(Element element, QString interface,
                                                  QString method, QVariantList arguments) {
        // Once the deadline has passed, no message is sent and the result is the same as for an
        // error.
        if (isOver()) co_return std::nullopt;
        const QDBusPendingCall pending = send(element, interface, method, arguments);
        auto* watcher = new QDBusPendingCallWatcher(pending);
        if (!watcher->isFinished()) co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
        std::optional<QDBusMessage> reply = replyOf(*watcher);
        // Not while it may still be telling of its end.
        watcher->deleteLater();
        co_return reply;
    }
    QCoro::Task<std::optional<QDBusMessage>> call(Element element, QString interface,
                                                  QString method) {
        return call(std::move(element), std::move(interface), std::move(method), {});
    }

    QDBusPendingCall send(const Element& element, const QString& interface, const QString& method,
                          const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(element.service, element.path, interface, method);
        message.setArguments(arguments);
        // At least 1 ms, so an expired deadline still gives a short, positive timeout.
        const int timeout = int(std::max<qint64>(m_deadline.remainingTime(), 1));
        return m_bus.asyncCall(message, timeout);
    }

    static std::optional<QDBusMessage> replyOf(const QDBusPendingCallWatcher& watcher) {
        QDBusMessage reply = watcher.reply();
        // A reply without arguments also counts as a failure, which lets callers read
        // `constFirst()` without checking first.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply;
    }

    QCoro::Task<std::optional<QVariant>> property(Element element, QString interface,
                                                  QString name) {
        // Arguments filled in before the wait: GCC 12 cannot keep an initializer list in a
        // coroutine frame.
        QVariantList arguments;
        arguments << interface << name;
        const auto reply = co_await call(element, propertiesInterface, getProperty, arguments);
        if (!reply) co_return std::nullopt;
        // `Properties.Get` answers with a variant wrapped in `QDBusVariant`; the inner value is
        // returned.
        co_return reply->arguments().constFirst().value<QDBusVariant>().variant();
    }

    // The elements a GetChildren reply lists.
    static std::vector<Element> elementsIn(const QDBusMessage& reply) {
        std::vector<Element> out;
        const QVariant first = reply.arguments().constFirst();
        if (!first.canConvert<QDBusArgument>()) return out;
        const auto array = first.value<QDBusArgument>();
        // Only an array of (bus name, object path) structures is read; any other signature gives
        // an empty list.
        if (array.currentSignature() != QLatin1String("a(so)")) return out;
        array.beginArray();
        while (!array.atEnd()) {
            QString service;
            QDBusObjectPath path;
            array.beginStructure();
            array >> service >> path;
            array.endStructure();
            out.push_back({service, path.path()});
        }
        array.endArray();
        return out;
    }

    // The state bits a GetState reply gives.
    static quint64 statesIn(const QDBusMessage& reply) {
        QList<uint> words;
        const QVariant first = reply.arguments().constFirst();
        // The state set may arrive still marshalled or already turned into a list; both are read
        // as 32-bit words.
        if (first.canConvert<QDBusArgument>()) {
            const auto array = first.value<QDBusArgument>();
            array.beginArray();
            while (!array.atEnd()) {
                uint word = 0;
                array >> word;
                words << word;
            }
            array.endArray();
        } else {
            words = first.value<QList<uint>>();
        }
        // Word 0 gives the low 32 bits and word 1 the high bits. For example, words {4096, 1} give
        // bit 12 and bit 32; missing words count as 0.
        return (words.size() > 0 ? quint64(words[0]) : 0) |
               (words.size() > 1 ? quint64(words[1]) << 32 : 0);
    }

    QCoro::Task<std::vector<Element>> children(Element element) {
        const auto reply = co_await call(element, accessibleInterface, getChildren);
        co_return reply ? elementsIn(*reply) : std::vector<Element>{};
    }

    QCoro::Task<quint64> states(Element element) {
        const auto reply = co_await call(element, accessibleInterface, getState);
        co_return reply ? statesIn(*reply) : quint64(0);
    }

    // `bit` must lie between 0 and 63, the width of the combined set.
    static bool has(quint64 states, int bit) { return (states >> bit) & 1; }

    QCoro::Task<qint32> processOf(Element app) {
        const Element daemon{daemonService, daemonPath};
        QVariantList arguments;
        arguments << app.service;
        const auto reply = co_await call(daemon, daemonService, getProcessID, arguments);
        // 0 on failure; that never equals a nonzero wanted process, so `run` skips the
        // application.
        co_return reply ? qint32(reply->arguments().constFirst().toUInt()) : 0;
    }

    // The focused element inside one application: its active window first.
    QCoro::Task<std::optional<Element>> focusedIn(Element app) {
        // Two passes: active windows are searched first, and the inactive ones are kept and
        // searched after them. Their states are fetched again for that second pass.
        const std::vector<Element> windows = co_await children(app);
        std::vector<Element> others;
        for (const Element& window : windows) {
            if (isOver()) co_return std::nullopt;
            const quint64 s = co_await states(window);
            if (!has(s, stateActive)) {
                others.push_back(window);
                continue;
            }
            const std::optional<Element> found = co_await focusedAt(window, s, 1);
            if (found) co_return found;
        }
        for (const Element& window : others) {
            const quint64 s = co_await states(window);
            const std::optional<Element> found = co_await focusedAt(window, s, 1);
            if (found) co_return found;
        }
        co_return std::nullopt;
    }

    // The element with the keyboard focus at or below `element`, depth first, through showing
    // elements only.
    QCoro::Task<std::optional<Element>> focusedAt(Element element, quint64 states, int depth) {
        // The depth cap of 40 bounds the recursion on very deep or looping element trees.
        if (isOver() || depth > 40) co_return std::nullopt;
        // An element that is itself focused is returned before its children are asked for.
        if (has(states, stateFocused)) co_return element;
        const std::vector<Element> kids = co_await children(element);
        for (const Element& child : kids) {
            if (isOver()) break;
            const quint64 s = co_await this->states(child);
            // A child that is not showing is skipped together with everything below it.
            if (!has(s, stateShowing)) continue;
            const std::optional<Element> found = co_await focusedAt(child, s, depth + 1);
            if (found) co_return found;
        }
        co_return std::nullopt;
    }

    QCoro::Task<QString> text(Element element, int from, int to) {
        QVariantList arguments;
        arguments << from << to;
        const auto reply = co_await call(element, textInterface, getText, arguments);
        co_return reply ? reply->arguments().constFirst().toString() : QString();
    }

    QCoro::Task<FocusedText> read(Element element) {
        FocusedText out;
        // Without a `CharacterCount` property the element is taken as non-text, and the result
        // keeps its empty defaults.
        const auto count = co_await property(element, textInterface, characterCount);
        if (!count) co_return out; // not a text element
        const QString value = co_await text(element, 0, count->toInt());
        out.value = value;
        const auto selections = co_await call(element, textInterface, getSelectionCount);
        // Only the first selection is read. Its bounds are sorted because the two offsets may come
        // in either order.
        if (selections && selections->arguments().constFirst().toInt() > 0) {
            QVariantList first;
            first << 0;
            const auto range = co_await call(element, textInterface, getSelection, first);
            if (range && range->arguments().size() >= 2) {
                const int a = range->arguments().at(0).toInt();
                const int b = range->arguments().at(1).toInt();
                out.selectedText = co_await text(element, std::min(a, b), std::max(a, b));
                // The character offset becomes a UTF-16 index into `value`.
                out.selectionStart = utf16Index(value, std::min(a, b));
                co_return out;
            }
        }
        // With no selection, the caret position becomes `selectionStart` and `selectedText` stays
        // empty.
        const auto caret = co_await property(element, textInterface, caretOffset);
        if (caret) out.selectionStart = utf16Index(value, caret->toInt());
        co_return out;
    }

    QDBusConnection m_bus;
    QDeadlineTimer m_deadline;
};

QCoro::Task<std::optional<FocusedText>> search(QDBusConnection bus, qint32 processID,
                                               std::chrono::milliseconds limit) {
    // The `Search` lives in this coroutine's frame, so it outlasts every wait inside `run`.
    Search search(std::move(bus), limit);
    std::optional<FocusedText> found = co_await search.run(processID);
    co_return found;
}

// Connecting waits for the bus to greet us: away from the caller's thread.
QCoro::Task<bool> connect(QString address, QString name) {
    // A named task: g++ 12 mishandles lambda temporaries inside a co_await expression.
    auto connecting = offThread(
        [address, name] { return QDBusConnection::connectToBus(address, name).isConnected(); });
    // Connecting blocks until the bus greets the connection, so it runs on another thread and only
    // its result returns here.
    const bool connected = co_await std::move(connecting);
    co_return connected;
}

} // namespace

AtspiAccessibilityReader::~AtspiAccessibilityReader() {
    // Removes the named connection from Qt's registry, which closes it.
    if (!m_connectionName.isEmpty()) QDBusConnection::disconnectFromBus(m_connectionName);
}

bool AtspiAccessibilityReader::busRuns() {
    auto* bus = QDBusConnection::sessionBus().interface();
    // `interface()` may be null when the session bus is not connected. The service check is a
    // blocking call.
    return bus && bus->isServiceRegistered(busService).value();
}

bool AtspiAccessibilityReader::isEnabled() {
    if (!busRuns()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(busService, busPath, propertiesInterface,
                                                      QStringLiteral("Get"));
    get << statusInterface << QStringLiteral("IsEnabled");
    // A blocking call of at most one second; an error or a timeout reads as disabled.
    QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 1000);
    return reply.isValid() && reply.value().variant().toBool();
}

bool AtspiAccessibilityReader::setEnabled(bool enabled) {
    if (!busRuns()) return false;
    QDBusMessage set = QDBusMessage::createMethodCall(busService, busPath, propertiesInterface,
                                                      QStringLiteral("Set"));
    set << statusInterface << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(enabled));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(set, QDBus::Block, 1000);
    // Only a reply message counts as accepted; an error reply gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool AtspiAccessibilityReader::busAnswers(std::chrono::milliseconds budget) {
    if (!busRuns()) return false;
    const QDBusMessage get =
        QDBusMessage::createMethodCall(busService, busPath, busService, getAddress);
    const QDBusReply<QString> reply = QDBusConnection::sessionBus().call(
        get, QDBus::Block, int(std::clamp<qint64>(budget.count(), 1, 1000)));
    return reply.isValid() && !reply.value().isEmpty();
}

QCoro::Task<std::optional<QDBusConnection>>
AtspiAccessibilityReader::connection(std::chrono::milliseconds limit) {
    // A cached connection is reused while it is connected. A broken one is removed and its name
    // cleared, so a new one is made below.
    if (!m_connectionName.isEmpty()) {
        QDBusConnection bus(m_connectionName);
        if (bus.isConnected()) co_return bus;
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_connectionName.clear();
    }
    const int timeout = int(std::max<qint64>(limit.count(), 1));
    const QString address = co_await busAddress(timeout);
    if (address.isEmpty()) co_return std::nullopt;
    // The counter is shared by every reader in the process, so the names never repeat. A name left
    // behind by a broken connection therefore never clashes with a new one.
    static std::atomic_int connections{0};
    const QString name = connectionName.arg(++connections);
    const bool connected = co_await connect(address, name);
    if (!connected) {
        // Qt keeps a failed connection registered under its name, so it is removed here.
        QDBusConnection::disconnectFromBus(name);
        co_return std::nullopt;
    }
    m_connectionName = name;
    co_return QDBusConnection(name);
}

QCoro::Task<std::optional<AtspiAccessibilityReader::Window>>
AtspiAccessibilityReader::activeWindow(qint32 processID, std::chrono::milliseconds limit) {
    // One deadline covers both connecting and the search, and `Search` gets only what remains.
    const QDeadlineTimer deadline(limit);
    const auto bus = co_await connection(limit);
    // When connecting used up the whole limit, nothing is returned, but the connection is kept for
    // the next call.
    if (!bus || deadline.hasExpired()) co_return std::nullopt;
    Search search(*bus, std::chrono::milliseconds(deadline.remainingTime()));
    std::optional<Window> found = co_await search.activeWindow(processID);
    co_return found;
}

QCoro::Task<std::optional<FocusedText>>
AtspiAccessibilityReader::focusedText(qint32 processID, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    const auto bus = co_await connection(limit);
    if (!bus || deadline.hasExpired()) co_return std::nullopt;
    // The remaining time is taken once here, and `search` starts its own deadline from it.
    const auto left = std::chrono::milliseconds(deadline.remainingTime());
    std::optional<FocusedText> found = co_await search(*bus, processID, left);
    co_return found;
}

} // namespace nolvea

#pragma once

#include "platform/Clipboard.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>

namespace nolvea {

// The desktop clipboard through QClipboard (the CLIPBOARD selection on X11, and PRIMARY as the
// primary selection). Needs a QGuiApplication; used on the main thread.
class QtClipboard final : public QObject, public Clipboard, private QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // Whether programs asking for what this process owns are counted: they are wherever a
    // paste keystroke may reach no one (no text field in front, a terminal that takes another
    // key), so that the text then stays.
    enum class Requests { uncounted, counted };

    explicit QtClipboard(Requests requests = Requests::uncounted, QObject* parent = nullptr);
    ~QtClipboard() override;

    quint64 changeCount() const override { return m_changeCount; }
    ClipboardData read() override;
    QCoro::Task<std::optional<ClipboardData>> readWithoutWaiting(Selection selection) override;
    void write(const ClipboardData& data) override;
    std::optional<quint64> requestCount() const override;
    std::optional<quint64> focusTypeRequestCount() const override;
    std::optional<quint64> focusRequestCount(Selection selection,
                                             quint64 changeCount) const override;
    QString requestReport(Selection selection, quint64 changeCount) const override;
    bool hasPrimary() const override;
    quint64 primaryChangeCount() const override { return m_primaryChangeCount; }
    ClipboardData readPrimary() override;
    void writePrimary(const ClipboardData& data) override;

private:
    // Requests for one selection's contents, by the program that asked.
    struct Askers {
        // One request, for the log.
        struct Request {
            quint32 window;
            quint32 target;
            qint64 uptime; // milliseconds, on the shared clock
        };
        QHash<quint32, quint64> requests;
        QList<Request> log; // the first few
    };

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    // The program whose window has the keyboard focus (its bits of the window's identifier);
    // nothing where the clipboard cannot tell, 0 when no window has the focus.
    std::optional<quint32> focusClient() const;
    // Whether `client` belongs to the program of client `front`: one program may ask through a
    // connection of its own for the clipboard (as Alacritty does).
    bool sameProgram(quint32 client, quint32 front) const;
    // Whether some program holds `selection` (an atom); true where the server cannot say.
    bool hasOwner(quint32 selection) const;
    // How many times the program of client `front` appears in `requests`.
    quint64 requestsOf(const QHash<quint32, quint64>& requests, quint32 front) const;

    quint64 m_changeCount = 0;
    quint64 m_primaryChangeCount = 0;
    bool m_counting = false;
    quint64 m_requests = 0;
    quint32 m_clipboardAtom = 0;
    quint32 m_primaryAtom = 0;
    quint32 m_targetsAtom = 0;
    QSet<quint32> m_protocolAtoms; // targets that carry no contents
    // The bits of a window's identifier that the X server leaves to the program that made it;
    // the rest names the program.
    quint32 m_resourceMask = 0;
    // Requests for the clipboard's types, by the program that asked.
    QHash<quint32, quint64> m_typeRequests;
    mutable QHash<quint32, qint64> m_pids; // by client; 0 when the server does not say
    // By the selection's change count while they held, for the last few contents.
    QMap<quint64, Askers> m_clipboardAskers;
    QMap<quint64, Askers> m_primaryAskers;
};

} // namespace nolvea

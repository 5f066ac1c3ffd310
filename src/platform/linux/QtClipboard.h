#pragma once

#include "platform/Clipboard.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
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
    void write(const ClipboardData& data) override;
    std::optional<quint64> requestCount() const override;
    std::optional<quint64> focusTypeRequestCount() const override;
    bool hasPrimary() const override;
    quint64 primaryChangeCount() const override { return m_primaryChangeCount; }
    ClipboardData readPrimary() override;
    void writePrimary(const ClipboardData& data) override;

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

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
};

} // namespace nolvea

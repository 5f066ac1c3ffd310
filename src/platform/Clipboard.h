#pragma once

#include "platform/ClipboardData.h"

#include <QString>
#include <QtGlobal>
#include <qcoro/qcorotask.h>

#include <optional>

namespace nolvea {

// The desktop's clipboard. Used on the main thread only.
class Clipboard {
public:
    enum class Selection { clipboard, primary };

    virtual ~Clipboard() = default;

    // Grows by one or more every time the contents change, whoever wrote them (this process
    // included); never goes back.
    virtual quint64 changeCount() const = 0;
    // A copy of every format that yields data now; empty when the clipboard is.
    virtual ClipboardData read() = 0;
    // Replaces the contents with `data`; empty data leaves the clipboard empty.
    virtual void write(const ClipboardData& data) = 0;
    // How many times other programs have asked this process for what it wrote; grows by one
    // for each request and never goes back. Nothing where the clipboard cannot tell.
    virtual std::optional<quint64> requestCount() const { return std::nullopt; }
    // How many times the program whose window has the keyboard focus has asked which types
    // this process offers on the clipboard: some programs ask at every change of the
    // clipboard's owner, and take their paste key only once answered. Grows and never goes
    // back; nothing where the clipboard cannot tell.
    virtual std::optional<quint64> focusTypeRequestCount() const { return std::nullopt; }
    // How many times the program whose window has the keyboard focus asked for the contents
    // `selection` held at its change count `changeCount` (asking which types there are does
    // not count): what another program asked (a clipboard manager) was no paste, nor what this
    // one asked of other contents. Where the clipboard cannot tell who asked, every request
    // counts.
    virtual std::optional<quint64> focusRequestCount(Selection, quint64 /*changeCount*/) const {
        return requestCount();
    }
    // For the log: who asked for those contents, for what, and when.
    virtual QString requestReport(Selection, quint64 /*changeCount*/) const { return {}; }

    // The primary selection (what selecting with the mouse sets and the middle button pastes),
    // where the desktop has one; its own change count, and requests for it counted with the
    // clipboard's. Without one, reads are empty and writes go nowhere.
    virtual bool hasPrimary() const { return false; }
    virtual quint64 primaryChangeCount() const { return 0; }
    virtual ClipboardData readPrimary() { return {}; }
    virtual void writePrimary(const ClipboardData&) {}

    // What `selection` holds, as read() and readPrimary() give it, read without holding up this
    // thread while another program that owns it answers: that program may be hung. Nothing when
    // it gave no answer in time.
    virtual QCoro::Task<std::optional<ClipboardData>> readWithoutWaiting(Selection selection);

    // Replaces the contents with plain text only.
    void writeText(const QString& text);
};

} // namespace nolvea

#pragma once

#include "support/Error.h"
#include "support/PeerText.h"

#include <QString>

namespace nolvea {

// Why the person's calendars, contacts, phone or notifications could not do their part.
// `detail` names the list, calendar or program, or carries the store's own words (cut to what
// can be shown: they come from another program).
class PersonalDataError final : public Error {
public:
    enum class Kind {
        readOnly,              // the list or calendar takes no new items (detail: its name)
        storeFailed,           // the store refused or broke (detail: its words)
        storeSilent,           // the store did not answer in time
        unanswered,            // a write was sent but not answered in time (detail: the item)
        moduleMissing,         // the program's module for the store did not load (detail: why)
        noMessageService,      // no program on the session bus hands texts to a phone
        noPhone,               // no paired phone in reach that sends texts
        messageRefused,        // the program did not take the message (detail: its words)
        noNotificationService, // nothing shows notifications (detail: the bus's words)
    };

    explicit PersonalDataError(Kind kind, QString detail = {})
        : m_kind(kind)
        , m_detail(PeerText::cut(detail)) {}

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }
    QString message() const override;

private:
    Kind m_kind;
    QString m_detail;
};

} // namespace nolvea

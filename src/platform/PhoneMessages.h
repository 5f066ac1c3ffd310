#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace nolvea {

// Text messages sent through the person's phone.
class PhoneMessages {
public:
    virtual ~PhoneMessages() = default;

    // The program that hands them to the phone, as the confirmation card names it.
    virtual QString appName() const = 0;
    // Resumes once the program has taken the message for `to` (a phone number). Throws
    // `PersonalDataError` saying what the person can do when there is no program or phone.
    virtual QCoro::Task<void> send(QString to, QString text) = 0;
};

} // namespace nolvea

#pragma once

#include <QString>

#include <optional>

namespace nolvea {

// The desktop's settings page for online accounts (where a Google account is added for the
// calendars, contacts and mail the desktop keeps).
class AccountSettings {
public:
    // What opened, in the words the person sees there: the settings program's name and the
    // way from its accounts page to a Google account.
    struct Opened {
        QString program; // "Configurações"
        QString steps;   // "Contas on-line › Google"

        friend bool operator==(const Opened&, const Opened&) = default;
    };

    virtual ~AccountSettings() = default;

    // Opens the page; nothing where the desktop has none.
    virtual std::optional<Opened> open() = 0;
};

} // namespace nolvea

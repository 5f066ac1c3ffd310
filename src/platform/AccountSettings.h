#pragma once

namespace nolvea {

// The desktop's settings page for online accounts (where a Google account is added for the
// calendars, contacts and mail the desktop keeps).
class AccountSettings {
public:
    virtual ~AccountSettings() = default;

    // Opens the page; false where the desktop has none.
    virtual bool open() = 0;
};

} // namespace nolvea

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the application itself takes on its command line (`--onboarding`, nothing else), once
// help, the key command and the developer modes have had theirs. Anything else is refused
// before the application starts, so a command copied wrong never opens a window instead.
namespace nolvea::AppArguments {

// Nothing when the application takes `arguments` (the program path left out); otherwise the
// message to print, ending with the usage, for an exit with status 2.
std::optional<QString> refusal(const QStringList& arguments);

} // namespace nolvea::AppArguments

#pragma once

#include "platform/HotkeyCommand.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// `nolvea --hotkey press|release|toggle [--agent]`: the push-to-talk key, for desktops that
// bind a key to a command. The command hands the key's event to the running instance and
// ends; it never starts one.
namespace nolvea::HotkeyCommandLine {

// Whether the arguments (the program path left out) are a key command, well formed or not.
bool asks(const QStringList& arguments);

// The command, or the message saying how to write it.
std::variant<HotkeyCommand, QString> parse(const QStringList& arguments);

// What the running instance is handed: the command, and when it was issued.
QStringList forwarded(const HotkeyCommand& command);
// The command in what a later start handed over; nothing when it is not one.
std::optional<HotkeyCommand> received(const QStringList& arguments);

// How a command handed over meets the newest one waiting for the running instance: a press
// that the desktop repeats while the key is held joins the waiting press of the same key, as
// the later issued of the two. Nothing when they stay two.
std::optional<QStringList> joined(const QStringList& newest, const QStringList& arriving);
// A release is never turned away, or the key would stay held.
bool neverRefused(const QStringList& arguments);

// When the desktop started this command, in nanoseconds of the boot clock: the start of this
// process, or of the shell the desktop ran to start it. It is the order in which the desktop
// ran its commands, whichever of them reached its `main` first.
qint64 issuedNow();

QString usage();
QString noInstanceMessage();

} // namespace nolvea::HotkeyCommandLine

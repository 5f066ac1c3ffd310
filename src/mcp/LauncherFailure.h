#pragma once

#include <QString>
#include <QStringList>

// The last words of a server that did not come up, as the person reads them beside its
// failure. A server started through npx that never ran leaves npm's own report, in English and
// many lines long: it is told in Portuguese, with where npm keeps the whole of it. Anything
// else is the last line the server wrote.
namespace nolvea::LauncherFailure {

// `command` and `args` start the server; `stderrTail` is the end of what it wrote to standard
// error. Empty when it wrote nothing.
QString lastWords(const QString& command, const QStringList& args, const QString& stderrTail);

} // namespace nolvea::LauncherFailure

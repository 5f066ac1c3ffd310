/*
 * Finds and checks the folder an installed copy lives in, so the updater replaces only a folder
 * that matches the installed layout. of() walks up from the running program, isRecognised checks
 * the folder holds exactly the expected entries, and isReplaceable checks this user can change
 * both the folder and its parent.
 */
#include "updates/AppRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace nolvea {

namespace {

// Sorted by name and including hidden and system entries, so a comparison with a fixed list fails
// on any extra entry, even a dot file.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool writable(const QString& path) {
    // AT_EACCESS tests the effective user and group; write and search rights on a folder are what
    // creating, renaming and removing its entries need.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

QString AppRoot::of(const QString& executable) {
    // canonicalFilePath is empty when the file does not exist; for "/opt/nolvea/bin/nolvea" the
    // result is "/opt/nolvea".
    const QString program = QFileInfo(executable).canonicalFilePath();
    if (program.isEmpty()) return {};
    const QFileInfo bin(QFileInfo(program).path());
    if (bin.fileName() != u"bin") return {};
    return bin.path();
}

bool AppRoot::isRecognised(const QString& root) {
    const QFileInfo info(root);
    if (root.isEmpty() || !info.isDir() || info.isSymLink()) return false;
    const QString bin = QStringLiteral("bin"), lib = QStringLiteral("lib"),
                  share = QStringLiteral("share");
    // lib holds the modules the program loads (lib/nolvea); a version before them had none.
    const QStringList top = entriesOf(root);
    // Because entriesOf sorts by name, "lib" has to come between "bin" and "share" in this list.
    const bool modules = top == QStringList{bin, lib, share};
    if (top != QStringList{bin, share} && !modules) return false;
    const QFileInfo program(root + QStringLiteral("/bin/nolvea"));
    const QFileInfo data(root + QStringLiteral("/share/nolvea"));
    const QFileInfo moduleFolder(root + QStringLiteral("/lib/nolvea"));
    // Checked only for the three-folder layout; the two-folder layout has no lib to examine.
    if (modules &&
        (entriesOf(root + QStringLiteral("/lib")) != QStringList{QStringLiteral("nolvea")} ||
         !moduleFolder.isDir() || moduleFolder.isSymLink()))
        return false;
    return entriesOf(root + QStringLiteral("/bin")) == QStringList{QStringLiteral("nolvea")} &&
           entriesOf(root + QStringLiteral("/share")) == QStringList{QStringLiteral("nolvea")} &&
           program.isFile() && !program.isSymLink() && program.isExecutable() && data.isDir() &&
           !data.isSymLink();
}

bool AppRoot::isReplaceable(const QString& root) {
    return writable(root) && writable(holder(root));
}

QString AppRoot::holder(const QString& root) {
    // absolutePath of the root is its parent folder, the one whose rights isReplaceable also
    // checks.
    return QFileInfo(root).absolutePath();
}

} // namespace nolvea

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The drafts folder of a Maildir (its ".Drafts" folder, as mail programs that read the Maildir
// keep it), where a message that could not be sent is kept.
namespace nolvea::MailDrafts {

QString folder(const QString& root);
// Writes the whole message into the drafts folder of the Maildir at `root`, making the folders
// it lacks; the path of the new file, or nothing when it could not be written (and then no part
// of it stays). Leftovers of writes cut short before are removed first.
std::optional<QString> keep(const QString& root, const QByteArray& message);

} // namespace nolvea::MailDrafts

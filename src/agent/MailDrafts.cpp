#include "agent/MailDrafts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace nolvea::MailDrafts {

QString folder(const QString& root) {
    return root + QStringLiteral("/.Drafts");
}

std::optional<QString> keep(const QString& root, const QByteArray& message) {
    const QDir drafts(folder(root));
    for (const char* sub : {"tmp", "new", "cur"})
        if (!drafts.mkpath(QLatin1String(sub))) return std::nullopt;
    // Written whole under "tmp", then moved into "cur" with the draft flag, as Maildir asks.
    const QString unique = QStringLiteral("%1.%2.nolvea")
                               .arg(QDateTime::currentSecsSinceEpoch())
                               .arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString written = drafts.filePath(QStringLiteral("tmp/") + unique);
    QFile file(written);
    if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size() ||
        !file.flush()) {
        file.remove();
        return std::nullopt;
    }
    file.close();
    const QString kept = drafts.filePath(QStringLiteral("cur/") + unique + QStringLiteral(":2,D"));
    if (!QFile::rename(written, kept)) {
        QFile::remove(written);
        return std::nullopt;
    }
    return kept;
}

} // namespace nolvea::MailDrafts

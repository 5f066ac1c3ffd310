/*
 * Reads the key file Evolution Data Server publishes for one source into an `EdsSourceData`. Lines
 * are first sorted into groups by their `[header]` and their values unescaped. The "Data Source"
 * group then gives the parent, the name in the best-matching language and the enabled state, and
 * the Collection or Calendar group gives the backend.
 */
#include "platform/linux/personal/EdsSourceData.h"

#include <QHash>
#include <QStringList>

namespace nolvea {

namespace {

// A key file's value: \s, \n, \t, \r and \\ stand for what they name.
QString unescaped(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape, so it is kept as it is.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // The pre-increment takes the escaped character, so "a\sb" gives "a b"; an unknown escape
        // keeps just its character, so "\\" gives "\".
        switch (value[++i].unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        default:
            out += value[i];
        }
    }
    return out;
}

} // namespace

EdsSourceData EdsSourceData::parse(const QString& uid, const QString& keyFile,
                                   const QString& locale) {
    // group → key → value
    QHash<QString, QHash<QString, QString>> groups;
    // Stays empty until the first header, so key lines above any header are dropped below.
    QString group;
    for (QStringView line : QStringView(keyFile).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2).toString();
            // Makes the group even when it has no keys, so a bare "[Calendar]" still counts for
            // `contains` further down.
            groups[group];
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A result of -1 (no '=') or 0 (empty key) skips the line; a repeated key is replaced, so
        // the last one wins.
        if (equals <= 0 || group.isEmpty()) continue;
        groups[group].insert(line.left(equals).trimmed().toString(),
                             unescaped(line.mid(equals + 1).trimmed()));
    }
    const auto source = groups.value(QStringLiteral("Data Source"));
    EdsSourceData out;
    out.uid = uid;
    out.parent = source.value(QStringLiteral("Parent"));
    // "pt_BR" gives "pt"; a locale without '_' gives itself, and the same key is simply tried
    // twice.
    const QString language = locale.section(u'_', 0, 0);
    for (const QString& key :
         {QStringLiteral("DisplayName[%1]").arg(locale),
          QStringLiteral("DisplayName[%1]").arg(language), QStringLiteral("DisplayName")})
        if (source.contains(key)) {
            out.name = source.value(key);
            break;
        }
    // A missing Enabled counts as enabled, and only the exact text "false" disables.
    out.enabled = source.value(QStringLiteral("Enabled"), QStringLiteral("true")) != u"false";
    out.collection = groups.contains(QStringLiteral("Collection"));
    out.calendar = groups.contains(QStringLiteral("Calendar"));
    // When both groups are present, the collection's backend is the one taken.
    const QString kind = out.collection ? QStringLiteral("Collection")
                                        : (out.calendar ? QStringLiteral("Calendar") : QString());
    if (!kind.isEmpty()) out.backend = groups.value(kind).value(QStringLiteral("BackendName"));
    return out;
}

} // namespace nolvea

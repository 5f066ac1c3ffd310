/*
 * Reads an msmtp configuration and lists the sender addresses of its accounts, the default
 * account's first and the rest in file order, each address once. An account without its own from
 * takes it through its inheritance chain, then from the defaults section. matches tests an address
 * against that list, and addresses parses the first configuration file that opens.
 */
#include "agent/MsmtpAccounts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <map>

namespace nolvea::MsmtpAccounts {

QStringList parse(const QString& configuration) {
    struct Account {
        QString from;
        QString inherits;
    };
    std::map<QString, Account> accounts;
    QStringList order;
    QString defaults; // "defaults" section's from
    QString current;
    bool inDefaults = false;
    QString defaultAccount;
    for (const QString& raw : configuration.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        // The key is the first word, the value the rest of the line, trimmed.
        const QString key = line.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
        const QString value = line.mid(key.size()).trimmed();
        if (key == QLatin1String("defaults")) {
            inDefaults = true;
            current.clear();
        } else if (key == QLatin1String("account")) {
            inDefaults = false;
            // "account default : name" names the default account.
            if (value.contains(u':')) {
                // Only the first name after ":" becomes the parent: "account work : base, other"
                // inherits from base alone.
                const QString name = value.section(u':', 0, 0).trimmed();
                const QString parent =
                    value.section(u':', 1).trimmed().section(u',', 0, 0).trimmed();
                if (name == QLatin1String("default")) defaultAccount = parent;
                current = name;
                accounts[name].inherits = parent;
            } else {
                current = value;
            }
            // The "default" alias is not listed itself, and an account named twice is listed once.
            if (!order.contains(current) && current != QLatin1String("default"))
                order.append(current);
        } else if (key == QLatin1String("from")) {
            if (inDefaults)
                defaults = value;
            else if (!current.isEmpty())
                accounts[current].from = value;
        }
    }
    auto fromOf = [&](const QString& name) {
        QString n = name;
        // At most 8 steps, so an inheritance loop ends; an unknown name or a chain without a from
        // gives the defaults' from.
        for (int hops = 0; hops < 8 && accounts.count(n); ++hops) {
            if (!accounts[n].from.isEmpty()) return accounts[n].from;
            n = accounts[n].inherits;
        }
        return defaults;
    };
    // Prepended even when already in order; its repeated address is dropped below.
    if (!defaultAccount.isEmpty()) order.prepend(defaultAccount);
    QStringList out;
    for (const QString& name : order) {
        const QString from = fromOf(name);
        if (!from.isEmpty() && !out.contains(from)) out.append(from);
    }
    return out;
}

bool matches(const QStringList& accounts, const QString& address) {
    for (const QString& from : accounts) {
        if (from.compare(address, Qt::CaseInsensitive) == 0) return true;
        // A from holding "*", "?" or "[" is tried as a whole-string wildcard, so "*@example.org"
        // matches any address at that domain.
        if (from.contains(u'*') || from.contains(u'?') || from.contains(u'[')) {
            const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(from),
                                             QRegularExpression::CaseInsensitiveOption);
            if (pattern.match(address).hasMatch()) return true;
        }
    }
    return false;
}

QStringList addresses() {
    const QStringList candidates = {
        QDir::homePath() + QStringLiteral("/.msmtprc"),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/msmtp/config")};
    // Only the first file that opens is parsed, even when it holds no accounts.
    for (const QString& path : candidates) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) return parse(QString::fromUtf8(f.readAll()));
    }
    return {};
}

} // namespace nolvea::MsmtpAccounts

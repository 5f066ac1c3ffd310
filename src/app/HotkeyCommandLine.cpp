#include "app/HotkeyCommandLine.h"

#include <QFile>

#include <ctime>
#include <unistd.h>

namespace nolvea::HotkeyCommandLine {

namespace {

const QString kFlag = QStringLiteral("--hotkey");
const QString kAgent = QStringLiteral("--agent");
const QString kIssued = QStringLiteral("--issued-at=");

struct Word {
    const char* text;
    HotkeyCommand::Action action;
};
constexpr Word kActions[] = {
    {"press", HotkeyCommand::Action::press},
    {"release", HotkeyCommand::Action::release},
    {"toggle", HotkeyCommand::Action::toggle},
};

std::optional<HotkeyCommand::Action> actionOf(const QString& word) {
    for (const Word& w : kActions)
        if (word == QLatin1String(w.text)) return w.action;
    return std::nullopt;
}

QString wordOf(HotkeyCommand::Action action) {
    for (const Word& w : kActions)
        if (w.action == action) return QLatin1String(w.text);
    return {};
}

} // namespace

bool asks(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a == kFlag || a.startsWith(kFlag + u'=')) return true;
    return false;
}

QString usage() {
    return QStringLiteral("Use: nolvea --hotkey press (a tecla desceu), nolvea --hotkey release "
                          "(subiu) ou nolvea --hotkey toggle (liga e desliga o modo mãos "
                          "livres); com --agent, o pedido vai para o agente.");
}

QString noInstanceMessage() {
    return QStringLiteral("A Nolvea não está aberta, então a tecla não tem a quem chegar. Abra "
                          "a Nolvea e tente de novo.");
}

std::variant<HotkeyCommand, QString> parse(const QStringList& arguments) {
    HotkeyCommand command;
    std::optional<HotkeyCommand::Action> action;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == kAgent && !command.agent) {
            command.agent = true;
        } else if (a == kFlag && !action && i + 1 < arguments.size() &&
                   actionOf(arguments[i + 1])) {
            action = actionOf(arguments[++i]);
        } else if (a.startsWith(kFlag + u'=') && !action && actionOf(a.mid(kFlag.size() + 1))) {
            action = actionOf(a.mid(kFlag.size() + 1));
        } else {
            return usage();
        }
    }
    if (!action) return usage();
    command.action = *action;
    return command;
}

QStringList forwarded(const HotkeyCommand& command) {
    QStringList out{kFlag, wordOf(command.action)};
    if (command.agent) out << kAgent;
    if (command.issuedAt) out << kIssued + QString::number(*command.issuedAt);
    return out;
}

std::optional<HotkeyCommand> received(const QStringList& arguments) {
    if (!asks(arguments)) return std::nullopt;
    QStringList rest;
    std::optional<qint64> issued;
    for (const QString& a : arguments) {
        if (!a.startsWith(kIssued)) {
            rest << a;
            continue;
        }
        bool ok = false;
        const qint64 at = a.mid(kIssued.size()).toLongLong(&ok);
        if (!ok || issued) return std::nullopt;
        issued = at;
    }
    auto parsed = parse(rest);
    auto* command = std::get_if<HotkeyCommand>(&parsed);
    if (!command) return std::nullopt;
    command->issuedAt = issued;
    return *command;
}

qint64 issuedNow() {
    // The 22nd field of our stat line: the start, in clock ticks since boot. The name in the
    // second field may hold spaces and parentheses, so the fields are counted after its end.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        bool ok = false;
        const qint64 ticks = fields.value(19).toLongLong(&ok);
        const long perSecond = sysconf(_SC_CLK_TCK);
        if (ok && perSecond > 0) return ticks * (1'000'000'000 / perSecond);
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace nolvea::HotkeyCommandLine

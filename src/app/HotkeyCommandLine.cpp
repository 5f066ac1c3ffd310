#include "app/HotkeyCommandLine.h"

#include <QFile>

#include <ctime>
#include <optional>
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

struct ProcessStart {
    qint64 ticks;  // since boot
    qint64 parent; // its parent's process id
};

// From the process's stat line: its start (the 22nd field) and its parent (the 4th). The name
// in the second field may hold spaces and parentheses, so the fields are counted after its end.
std::optional<ProcessStart> startOf(const QString& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool ticksOk = false, parentOk = false;
    const ProcessStart start{fields.value(19).toLongLong(&ticksOk),
                             fields.value(1).toLongLong(&parentOk)};
    if (!ticksOk || !parentOk) return std::nullopt;
    return start;
}

// Whether process `pid` is a shell given one line to run (`sh -c LINE`) holding one key
// command, as a desktop runs the command bound to a key. A line of several (a script's press,
// pause and release) is not: its commands would all count from the one start.
bool runsOnlyAKeyCommand(const QString& pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> words = file.readAll().split('\0');
    return words.size() >= 3 && words[0].endsWith("sh") && words[1] == "-c" &&
           words[2].count(kFlag.toUtf8()) == 1;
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

std::optional<QStringList> joined(const QStringList& newest, const QStringList& arriving) {
    const std::optional<HotkeyCommand> waiting = received(newest);
    const std::optional<HotkeyCommand> press = received(arriving);
    if (!waiting || !press || waiting->action != HotkeyCommand::Action::press ||
        press->action != HotkeyCommand::Action::press || waiting->agent != press->agent)
        return std::nullopt;
    return waiting->issuedAt > press->issuedAt ? newest : arriving;
}

bool neverRefused(const QStringList& arguments) {
    const std::optional<HotkeyCommand> command = received(arguments);
    return command && command->action == HotkeyCommand::Action::release;
}

qint64 issuedNow() {
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (const std::optional<ProcessStart> self = startOf(QStringLiteral("self"));
        self && perSecond > 0) {
        // A shell run to start this command, which forked it rather than becoming it (dash):
        // the desktop started the shell, and it started us once the scheduler let it, late
        // enough under load to put us after a command the desktop ran later.
        qint64 ticks = self->ticks;
        const QString parent = QString::number(self->parent);
        if (runsOnlyAKeyCommand(parent))
            if (const std::optional<ProcessStart> shell = startOf(parent)) ticks = shell->ticks;
        return ticks * (1'000'000'000 / perSecond);
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace nolvea::HotkeyCommandLine

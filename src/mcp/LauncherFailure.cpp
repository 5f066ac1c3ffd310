/*
 * Turns the stderr tail of a server launcher that failed into one line to show. `lastWords` tries
 * `npmReport` first, which acts only when some line starts with npm's error prefix. It then pulls
 * the error code, the package name and the log path out of the text with regular expressions and
 * builds a Portuguese sentence chosen by the code. Without such a line, the last non-blank line of
 * the tail is returned as it stands.
 */
#include "mcp/LauncherFailure.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace nolvea::LauncherFailure {

namespace {

// npm writes "npm error …" (older versions "npm ERR! …") before each line of its report.
const QRegularExpression& npmLine() {
    // MultilineOption lets ^ match at each line start. The prefix must be followed by a space or
    // the end of the line, so "npm errors" does not match.
    static const QRegularExpression re(QStringLiteral(R"(^npm (?:error|ERR!)(?: |$))"),
                                       QRegularExpression::MultilineOption);
    return re;
}

// Compiled on every call. Returns the first group of the first match, trimmed, or an empty string
// when nothing matches.
QString firstCapture(const QString& text, const QString& pattern) {
    const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
    return re.match(text).captured(1).trimmed();
}

// The package npx was asked to run: the first argument that is not an option.
QString packageOf(const QString& command, const QStringList& args) {
    // Compared by file name, so a full path to npx counts too. Args {"-y", "some-server"} give
    // "some-server".
    if (QFileInfo(command).fileName() != QLatin1String("npx")) return {};
    for (const QString& a : args)
        if (!a.startsWith(u'-')) return a;
    return {};
}

bool isNetworkCode(const QString& code) {
    static const QStringList codes{
        QStringLiteral("ECONNREFUSED"),       QStringLiteral("ENOTFOUND"),
        QStringLiteral("EAI_AGAIN"),          QStringLiteral("ETIMEDOUT"),
        QStringLiteral("ECONNRESET"),         QStringLiteral("ENETUNREACH"),
        QStringLiteral("EHOSTUNREACH"),       QStringLiteral("ECONNABORTED"),
        QStringLiteral("ERR_SOCKET_TIMEOUT"), QStringLiteral("EPROTO"),
    };
    return codes.contains(code);
}

// npm's report, told in Portuguese; nothing when the tail holds no report of npm's.
std::optional<QString> npmReport(const QString& command, const QStringList& args,
                                 const QString& tail) {
    if (!npmLine().match(tail).hasMatch()) return std::nullopt;
    // The code opens the report; in a long one only the error object's copy may be left.
    QString code = firstCapture(tail, QStringLiteral(R"(^npm (?:error|ERR!) code (\S+))"));
    // The error object's form, code: 'E404', is the fallback when no "code" line is left.
    if (code.isEmpty()) code = firstCapture(tail, QStringLiteral(R"(\bcode: '([^']+)')"));
    QString package =
        firstCapture(tail, QStringLiteral(R"('([^']+?)@[^'@]*' (?:could not be found|is not))"));
    // With no name in the report, the package is taken from the npx arguments.
    if (package.isEmpty()) package = packageOf(command, args);
    const QString named = package.isEmpty() ? QStringLiteral("o pacote do servidor")
                                            : QStringLiteral("o pacote ") + package;

    QString text;
    // A 404 counts whether it shows as the code or as a "npm error 404" line.
    if (code == QLatin1String("E404") ||
        QRegularExpression(QStringLiteral(R"(^npm (?:error|ERR!) 404\b)"),
                           QRegularExpression::MultilineOption)
            .match(tail)
            .hasMatch()) {
        text = QStringLiteral("O npm não encontrou ") + named;
    } else if (code == QLatin1String("ETARGET")) {
        text = package.isEmpty()
                   ? QStringLiteral("O npm não encontrou a versão pedida do pacote do servidor")
                   : QStringLiteral("O npm não encontrou a versão pedida de ") + package;
    } else if (isNetworkCode(code)) {
        text = QStringLiteral("O npm não conseguiu acessar o registro de pacotes para baixar ") +
               named + QStringLiteral("; veja a conexão com a internet");
    } else if (code == QLatin1String("EACCES") || code == QLatin1String("EPERM")) {
        // The path comes from npm's own "path" line and is left out when that line is missing.
        const QString path =
            firstCapture(tail, QStringLiteral(R"(^npm (?:error|ERR!) path (.+)$)"));
        text = QStringLiteral("O npm não tem permissão para gravar") +
               (path.isEmpty() ? QString() : QStringLiteral(" em ") + path);
    } else {
        // Any other code is named after the message: code ELIFECYCLE adds " (erro ELIFECYCLE)".
        text = QStringLiteral("O npm não conseguiu iniciar ") + named +
               (code.isEmpty() ? QString() : QStringLiteral(" (erro ") + code + u')');
    }
    // \s* spans line breaks, so a log path that npm prints on the next line, after its prefix, is
    // still found.
    const QString log = firstCapture(
        tail,
        QStringLiteral(
            R"(A complete log of this run can be found in:\s*(?:npm (?:error|ERR!)\s+)?(\S.*)$)"));
    if (!log.isEmpty()) text += QStringLiteral(" (registro completo em ") + log + u')';
    return text;
}

// Scans from the end. SkipEmptyParts drops empty lines, and the loop also skips lines that are
// only whitespace. The result is empty when every line is blank.
QString lastLine(const QString& tail) {
    const QStringList lines = tail.split(u'\n', Qt::SkipEmptyParts);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->trimmed().isEmpty()) return it->trimmed();
    return {};
}

} // namespace

QString lastWords(const QString& command, const QStringList& args, const QString& stderrTail) {
    if (auto report = npmReport(command, args, stderrTail)) return *report;
    return lastLine(stderrTail);
}

} // namespace nolvea::LauncherFailure

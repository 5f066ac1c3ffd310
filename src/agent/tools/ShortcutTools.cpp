/*
 * Tools list_shortcuts and run_shortcut work on the executable files of the app's "atalhos"
 * folder. Running checks the name against the current listing and creates a private temporary
 * folder. It writes the optional input and an empty private output file there, then runs the
 * program with --input-path and --output-path through Shell::run, bounded by kRunSeconds and a
 * cancel token. Afterwards the output file is read back as UTF-8, at most kReadBytes of it, and
 * its first kOutputCharacters graphemes are returned. The plain run passes a default CancelToken,
 * while stoppableRun passes the caller's.
 */
#include "agent/tools/ShortcutTools.h"

#include "agent/Shell.h"
#include "agent/ToolArguments.h"
#include "agent/ToolError.h"
#include "agent/tools/ToolKit.h"
#include "core/AppPaths.h"
#include "support/AtomicFile.h"
#include "support/Graphemes.h"
#include "support/OwnFile.h"
#include "support/PrivateTempDir.h"
#include "support/json/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>

namespace nolvea::ShortcutTools {

using namespace ToolKit;
using Kind = AgentTool::Kind;

namespace {

const QString kGroup = QStringLiteral("Atalhos");
const QString kSymbol = QStringLiteral("square.stack.3d.up.fill");
// A thousand times what the answer shows at most.
constexpr qint64 kReadBytes = 2 * 1024 * 1024;

// A fresh random UUID in upper case without braces, which keeps each temporary file name distinct.
QString uuidText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Only files with the executable permission are listed, sorted by name without regard to case. A
// non-executable file therefore can neither be listed nor run.
QStringList names() {
    QStringList out;
    const auto entries =
        QDir(folder()).entryInfoList(QDir::Files | QDir::Executable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : entries)
        out << info.fileName();
    return out;
}

// The bytes of a UTF-8 text cut anywhere, less a character the cut split in two.
QByteArray wholeCharacters(QByteArray bytes) {
    // Scans back at most four bytes to the lead byte of the last character and drops that
    // character when the bytes after its lead are fewer than it needs. For example, a text ending
    // E2 82 hits continuation 82 at back=1, then lead E2 at back=2 with length 3>2, so both bytes
    // go. A complete C3 A9 at back=2 has length 2 and is kept.
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const uchar c = uchar(bytes.at(bytes.size() - back));
        if ((c & 0xC0) == 0x80) continue; // inside a character
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back) bytes.chop(back);
        break;
    }
    return bytes;
}

// The text at the start of the file when it is valid UTF-8; "" otherwise. Only its first
// `kReadBytes` are read and judged: the answer shows far less, and a shortcut may write without
// end.
QString readUtf8(const QString& path) {
    // The shortcut may have put a pipe there: opened without waiting, read only if a file.
    QFile file;
    // An output that cannot be opened as the shortcut's own regular file reads as empty.
    if (!openOwnFile(file, path).ok()) return {};
    QByteArray bytes = file.read(kReadBytes);
    // Trimming happens only when data remained past kReadBytes. An output exactly that long is
    // read whole and left untouched.
    if (!file.atEnd()) bytes = wholeCharacters(std::move(bytes));
    // A stateless one-shot decoder: any invalid byte sets hasError and the whole text is
    // discarded, so binary output reads as "".
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

QString listed(const JSONValue&) {
    const QStringList all = names();
    return all.isEmpty() ? QStringLiteral("Nenhum atalho.") : all.join(u'\n');
}

ActionPreview runCard(const JSONValue& args) {
    QStringList details;
    // Absent keys are skipped, so without input the card shows just the name.
    for (const char* key : {"name", "input"})
        if (const auto value = args.optional(QLatin1String(key))) details << *value;
    return preview(kSymbol, QStringLiteral("Executar atalho"), details);
}

QCoro::Task<QString> runNamed(JSONValue arguments, CancelToken cancel) {
    const QString name = requiredArgument(arguments, QStringLiteral("name"));
    // The name must equal one listed file name exactly and case-sensitively. A name containing a
    // slash therefore never forms the program path.
    if (!names().contains(name))
        throw ToolError::failed(QStringLiteral("Nenhum atalho chamado \"%1\".").arg(name));
    const QString program = folder() + u'/' + name;

    PrivateTempDir files(QStringLiteral("atalho"));
    if (!files.isValid())
        throw ToolError::failed(QStringLiteral("Não foi possível preparar os arquivos do atalho."));
    QStringList args;
    if (const auto input = arguments.optional(QStringLiteral("input"))) {
        const QString inputPath =
            files.filePath(QStringLiteral("zovra-input-%1.txt").arg(uuidText()));
        // A truthy result from AtomicFile::write is treated as failure, here and for the output
        // file below.
        if (AtomicFile::write(inputPath, input->toUtf8(), AtomicFile::Access::Private))
            throw ToolError::failed(QStringLiteral("Não foi possível gravar a entrada do atalho."));
        args << QStringLiteral("--input-path") << inputPath;
    }
    // Made empty and private beforehand, so what the shortcut writes is never readable by others.
    const QString outputPath =
        files.filePath(QStringLiteral("zovra-shortcut-%1.txt").arg(uuidText()));
    if (AtomicFile::write(outputPath, {}, AtomicFile::Access::Private))
        throw ToolError::failed(QStringLiteral("Não foi possível preparar os arquivos do atalho."));
    args << QStringLiteral("--output-path") << outputPath;
    // Shell::run's result is not inspected. The answer depends only on what the output file holds
    // afterwards.
    co_await Shell::run(program, args, kRunSeconds, cancel);

    const QString output = readUtf8(outputPath);
    // An empty, unreadable or non-UTF-8 output all give the plain confirmation.
    if (output.isEmpty()) co_return QStringLiteral("Atalho executado");
    co_return QStringLiteral("Atalho executado. Saída: ") +
        Graphemes::first(output, kOutputCharacters);
}

} // namespace

QString folder() {
    return AppPaths::file(QStringLiteral("atalhos"));
}

const AgentTool& listShortcuts() {
    static const AgentTool tool{
        .name = "list_shortcuts",
        .description = "Lista os nomes dos atalhos disponíveis (programas da pasta de atalhos).",
        .parameters = Schema::object({}, {}),
        .kind = Kind::read,
        .symbol = kSymbol,
        .progress = "Lendo atalhos…",
        .group = kGroup,
        .preview = [](const JSONValue&) { return preview(kSymbol, "Listar atalhos"); },
        .run = now(listed),
    };
    return tool;
}

const AgentTool& runShortcut() {
    static const AgentTool tool{
        .name = "run_shortcut",
        .description = "Executa um atalho (programa da pasta de atalhos) pelo nome exato, com "
                       "um texto de entrada opcional.",
        .parameters = Schema::object({{"name", Schema::string("Nome exato do atalho")},
                                      {"input", Schema::string("Texto de entrada (opcional)")}},
                                     {"name"}),
        .kind = Kind::action,
        .symbol = kSymbol,
        .progress = "Executando atalho…",
        .group = kGroup,
        .editableKey = "input",
        .preview = runCard,
        .run = [](JSONValue arguments) { return runNamed(std::move(arguments), {}); },
        .stoppableRun = runNamed,
    };
    return tool;
}

} // namespace nolvea::ShortcutTools

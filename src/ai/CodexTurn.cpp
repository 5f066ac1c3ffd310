/*
 * Runs one chat turn through codex's exec command. A `TurnFolder` creates a fresh private temp
 * folder, into which the reply schema (when tools are offered) and each image are written.
 * `arguments` points codex at those files and at a reply file in the same folder, and
 * `instructions` builds the stdin text from the prompt. After `BridgeRunner::run`, the reply file
 * is read back under a size cap; without a usable reply, stderr decides between not-logged-in and
 * a generic failure. The folder is removed when the turn ends, by return or by throw.
 */
#include "ai/CodexTurn.h"

#include "ai/AccountBridge.h"
#include "ai/BridgeReply.h"
#include "ai/BridgeRunner.h"
#include "ai/LLMClient.h"
#include "support/AtomicFile.h"
#include "support/OwnFile.h"
#include "support/PrivateTempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace nolvea {

namespace {

using BridgeError = AccountBridge::BridgeError;
// Every error raised in this file names codex as its tool.
constexpr auto cli = AccountBridge::CLI::codex;

// The turn's folder, gone with everything in it however the turn ends.
class TurnFolder {
public:
    // The base is set to 0700, and the folder gets a random UUID so concurrent turns never share
    // one. `mkdir` fails on an existing path instead of reusing it, and creates the folder as 0700
    // from the start.
    TurnFolder() {
        const QString base = PrivateTempDir::base();
        QDir().mkpath(base);
        ::chmod(QFile::encodeName(base).constData(), 0700);
        m_path = base + QStringLiteral("/nolvea-codex-") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (::mkdir(QFile::encodeName(m_path).constData(), 0700) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            m_path.clear();
            throw BridgeError::failed(
                cli, QStringLiteral("não foi possível criar a pasta temporária (") + reason +
                         QStringLiteral(")"));
        }
    }
    // Deletes the folder together with the reply, the schema and the images.
    ~TurnFolder() { QDir(m_path).removeRecursively(); }
    TurnFolder(const TurnFolder&) = delete;
    TurnFolder& operator=(const TurnFolder&) = delete;

    QString file(const QString& name) const { return m_path + u'/' + name; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Written with private access. Only the file's name, not its full path, goes into the error text.
void writeFile(const QString& path, const QByteArray& data) {
    if (AtomicFile::write(path, data, AtomicFile::Access::Private))
        throw BridgeError::failed(cli, QStringLiteral("não foi possível gravar ") +
                                           QFileInfo(path).fileName());
}

// Images are numbered from 0 (tela-0.png, tela-1.png, ...), the same names `arguments` passes and
// `run` writes.
QString imageName(std::size_t n) {
    return QStringLiteral("tela-") + QString::number(n) + QStringLiteral(".png");
}

// Either phrase, in any case, counts as signed out.
bool saysSignedOut(const QString& text) {
    return text.contains(QStringLiteral("not logged in"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("codex login"), Qt::CaseInsensitive);
}

} // namespace

// Reasoning effort is medium when tools are offered and low otherwise. The path given with "-o" is
// the reply file that `run` reads back.
QStringList CodexTurn::arguments(const QString& folder, const QString& model, bool toolsOffered,
                                 std::size_t images) {
    QStringList args{QStringLiteral("exec"),
                     QStringLiteral("--skip-git-repo-check"),
                     QStringLiteral("--ephemeral"),
                     QStringLiteral("--sandbox"),
                     QStringLiteral("read-only"),
                     QStringLiteral("--color"),
                     QStringLiteral("never"),
                     QStringLiteral("-C"),
                     folder,
                     QStringLiteral("-o"),
                     folder + QStringLiteral("/resposta.txt"),
                     QStringLiteral("-c"),
                     QStringLiteral("model_reasoning_effort=") +
                         (toolsOffered ? QStringLiteral("medium") : QStringLiteral("low"))};
    // An empty model or "padrão" passes no "-m" at all.
    if (!model.isEmpty() && model != u"padrão") args << QStringLiteral("-m") << model;
    // The schema path matches the file `run` writes when tools are offered.
    if (toolsOffered)
        args << QStringLiteral("--output-schema") << folder + QStringLiteral("/esquema.json");
    // One "-i" per image, matching the files `run` wrote. For example, two images give "-i
    // …/tela-0.png -i …/tela-1.png".
    for (std::size_t n = 0; n < images; ++n)
        args << QStringLiteral("-i") << folder + u'/' + imageName(n);
    // The conversation is read from standard input, never passed as an argument. "--" ends the
    // options: "-i" takes several values and would read "-" as one more image.
    args << QStringLiteral("--") << QStringLiteral("-");
    return args;
}

// The system text and a fixed instruction to answer from the text alone are wrapped in an
// instrucoes block, followed by the history. All of it is sent as UTF-8 on stdin.
QByteArray CodexTurn::instructions(const BridgePrompt& prompt) {
    return (QStringLiteral("<instrucoes>\n") + prompt.systemText +
            QStringLiteral("\n\nResponda direto a partir do texto abaixo. Não rode comandos nem "
                           "leia arquivos.\n</instrucoes>\n\n") +
            prompt.historyText)
        .toUtf8();
}

QCoro::Task<BridgeOutput> CodexTurn::run(QString executable, QString model, BridgePrompt prompt,
                                         double timeout) {
    // Lives in the coroutine frame, so the folder is removed however this coroutine finishes.
    const TurnFolder folder;
    const QString replyFile = folder.file(QStringLiteral("resposta.txt"));

    // Written only when tools are offered, since only then does `arguments` pass
    // "--output-schema".
    if (prompt.toolsOffered)
        writeFile(folder.file(QStringLiteral("esquema.json")), BridgeReply::schema().toUtf8());
    for (std::size_t n = 0; n < prompt.images.size(); ++n)
        writeFile(folder.file(imageName(n)), prompt.images[n]);
    const QStringList args =
        arguments(folder.path(), model, prompt.toolsOffered, prompt.images.size());

    // The instructions are the child's stdin, so the conversation never appears in the argument
    // list.
    const BridgeRun run =
        co_await BridgeRunner::run(executable, args, cli, instructions(prompt), timeout);

    // The tool may have put a pipe there: opened without waiting, read only if a file.
    QFile reply;
    // Only a zero exit whose reply file `openOwnFile` accepts is read; anything else falls through
    // to stderr.
    if (run.status == 0 && openOwnFile(reply, replyFile).ok()) {
        // Read no further than a reply may be: the tool writes the file as it likes.
        const QByteArray bytes = reply.read(LLMClient::maxReplyBytes + 1);
        if (bytes.size() > LLMClient::maxReplyBytes)
            throw BridgeError::failed(cli, QStringLiteral("resposta grande demais (mais de %1 MB)")
                                               .arg(LLMClient::maxReplyBytes / (1024 * 1024)));
        // A read error also falls through to the stderr path below.
        if (reply.error() == QFileDevice::NoError) {
            BridgeOutput output;
            output.text = QString::fromUtf8(bytes);
            // The structured bytes are set only when tools were offered, which is when
            // `AccountBridge::chat` decodes them as a tool-call reply.
            if (prompt.toolsOffered) output.structured = bytes;
            co_return output;
        }
    }
    // The last stderr lines decide the error; with none, the text is "sem resposta".
    const QString text = run.errorText();
    if (saysSignedOut(text)) throw BridgeError::notLoggedIn(cli);
    throw BridgeError::failed(cli, text.isEmpty() ? QStringLiteral("sem resposta") : text);
}

} // namespace nolvea

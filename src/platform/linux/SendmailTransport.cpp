#include "platform/linux/SendmailTransport.h"

#include "platform/MailTransportError.h"
#include "support/ChildProcess.h"
#include "support/PeerText.h"
#include "support/ProcessStartError.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace nolvea {

namespace {

// What a failed program is reported by: its own complaint, or only its exit status (for a
// program whose error output is meant for its developers, not for the person).
enum class Complaint { told, statusOnly };

// Runs the program in a group of its own, feeding `input` while its outputs are read. The
// time limit stops it with SIGTERM, then SIGKILL.
QCoro::Task<void> runProgram(QString program, QStringList arguments, QByteArray input,
                             Complaint complaint) {
    ChildProcess::Setup setup;
    setup.program = program;
    setup.arguments = std::move(arguments);
    setup.input = ChildProcess::Input::pipe;
    setup.timeLimit = SendmailTransport::kTimeLimit;
    ChildProcess child(std::move(setup));
    try {
        co_await child.start();
    } catch (const ProcessStartError&) {
        throw MailTransportError(QStringLiteral("Não foi possível iniciar %1.").arg(program));
    }
    if (!input.isEmpty()) child.write(input);
    child.closeInput();
    const ChildProcess::Exit exit = co_await child.finished();
    if (!exit.signalled && exit.status == 0) co_return;
    // A mail server that takes the connection and never answers holds the program until then.
    if (exit.timedOut && complaint == Complaint::told)
        throw MailTransportError(
            QStringLiteral("%1 não terminou em %2 segundos (o servidor de e-mail não respondeu)")
                .arg(QFileInfo(program).fileName())
                .arg(SendmailTransport::kTimeLimit.count()));
    const QString told = PeerText::fromUtf8(exit.err);
    if (complaint == Complaint::told && !told.isEmpty()) throw MailTransportError(told);
    throw MailTransportError(QStringLiteral("Falhou (%1).").arg(exit.status));
}

// An envelope sender is one bare address: nothing a program could read as more.
bool plainAddress(const QString& address) {
    if (address.startsWith(u'-') || !address.contains(u'@')) return false;
    for (QChar c : address)
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u'<' || c == u'>')
            return false;
    return true;
}

} // namespace

SendmailTransport::SendmailTransport(QStringList extraFolders)
    : m_extraFolders(std::move(extraFolders)) {}

QString SendmailTransport::sendmail() const {
    QString found = QStandardPaths::findExecutable(QStringLiteral("sendmail"));
    if (found.isEmpty() && !m_extraFolders.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("sendmail"), m_extraFolders);
    return found;
}

bool SendmailTransport::canSend() const {
    return !sendmail().isEmpty();
}

QCoro::Task<void> SendmailTransport::send(QByteArray message, QString sender) {
    const QString program = sendmail();
    if (program.isEmpty())
        throw MailTransportError(QStringLiteral("Nenhum programa sendmail instalado."));
    QStringList arguments = {QStringLiteral("-t"), QStringLiteral("-oi")};
    if (!sender.isEmpty()) {
        if (!plainAddress(sender))
            throw MailTransportError(
                QStringLiteral("Endereço de remetente inválido: %1").arg(sender));
        arguments << QStringLiteral("-f") << sender;
    }
    co_await runProgram(program, arguments, message, Complaint::told);
}

QCoro::Task<void> SendmailTransport::compose(QUrl mailto) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        throw MailTransportError(
            QStringLiteral("Nenhum app de e-mail disponível: o xdg-email não está instalado."));
    // The one argument begins with "mailto:", so it can never read as an option.
    const QStringList arguments = {mailto.toString(QUrl::FullyEncoded)};
    co_await runProgram(program, arguments, QByteArray(), Complaint::statusOnly);
}

} // namespace nolvea

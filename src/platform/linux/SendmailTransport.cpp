#include "platform/linux/SendmailTransport.h"

#include "platform/MailTransportError.h"
#include "support/ChildProcess.h"
#include "support/PeerText.h"
#include "support/ProcessStartError.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace nolvea {

namespace {

// What a failed program is reported by: its own complaint, or what its exit status means (for
// a program whose error output is meant for its developers, not for the person).
enum class Complaint { told, byStatus };

// What xdg-email's exit statuses mean, as its manual lists them.
QString xdgEmailFailure(int status) {
    switch (status) {
    case 3:
        return QStringLiteral("Nenhum app de e-mail configurado neste computador.");
    case 4:
        return QStringLiteral("O app de e-mail não abriu a mensagem.");
    case 5:
        return QStringLiteral("Sem permissão para abrir o app de e-mail.");
    default:
        return QStringLiteral("O app de e-mail não pôde ser aberto.");
    }
}

// Runs the program in a group of its own, feeding `input` while its outputs are read. The
// time limit stops it with SIGTERM, then SIGKILL.
QCoro::Task<void> runProgram(QString program, QStringList arguments, QByteArray input,
                             Complaint complaint, ChildProcess::Owner owner) {
    const QString name = QFileInfo(program).fileName();
    ChildProcess::Setup setup;
    setup.program = program;
    setup.arguments = std::move(arguments);
    setup.owner = owner;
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
    if (complaint == Complaint::byStatus)
        throw MailTransportError(exit.signalled ? xdgEmailFailure(0)
                                                : xdgEmailFailure(exit.status));
    // A mail server that takes the connection and never answers holds the program until then.
    if (exit.timedOut)
        throw MailTransportError(
            QStringLiteral("%1 não terminou em %2 segundos (o servidor de e-mail não respondeu)")
                .arg(name)
                .arg(SendmailTransport::kTimeLimit.count()));
    const QString told = PeerText::fromUtf8(exit.err);
    if (!told.isEmpty()) throw MailTransportError(told);
    if (exit.signalled)
        throw MailTransportError(QStringLiteral("%1 foi encerrado antes de terminar.").arg(name));
    throw MailTransportError(QStringLiteral("%1 falhou sem dizer por quê.").arg(name));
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

SendmailTransport::Program SendmailTransport::program() const {
    if (QString msmtp = QStandardPaths::findExecutable(QStringLiteral("msmtp")); !msmtp.isEmpty())
        return {Sender::msmtp, msmtp};
    QString found = QStandardPaths::findExecutable(QStringLiteral("sendmail"));
    if (found.isEmpty() && !m_extraFolders.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("sendmail"), m_extraFolders);
    if (found.isEmpty()) return {};
    // msmtp names itself in its complaints by the name it was run as.
    const QString target = QFileInfo(found).canonicalFilePath();
    if (QFileInfo(target).fileName() == QLatin1String("msmtp")) return {Sender::msmtp, target};
    return {Sender::sendmail, found};
}

MailTransport::Sender SendmailTransport::sender() const {
    return program().kind;
}

QCoro::Task<void> SendmailTransport::send(QByteArray message, QString from) {
    const Program program = this->program();
    if (program.kind == Sender::none)
        throw MailTransportError(
            QStringLiteral("Nenhum programa de envio instalado (msmtp ou sendmail)."));
    QStringList arguments = {QStringLiteral("-t"), QStringLiteral("-oi")};
    if (!from.isEmpty()) {
        if (!plainAddress(from))
            throw MailTransportError(
                QStringLiteral("Endereço de remetente inválido: %1").arg(from));
        arguments << QStringLiteral("-f") << from;
    }
    co_await runProgram(program.path, arguments, message, Complaint::told,
                        ChildProcess::Owner::program);
}

QCoro::Task<void> SendmailTransport::compose(QUrl mailto) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        throw MailTransportError(
            QStringLiteral("Nenhum app de e-mail disponível: o xdg-email não está instalado."));
    // The one argument begins with "mailto:", so it can never read as an option.
    const QStringList arguments = {mailto.toString(QUrl::FullyEncoded)};
    // The mail application it opens is the person's: it stays when Nolvea ends.
    co_await runProgram(program, arguments, QByteArray(), Complaint::byStatus,
                        ChildProcess::Owner::person);
}

} // namespace nolvea

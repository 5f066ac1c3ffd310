/*
 * Runs one HTTP GET through QCoro, either keeping the body in memory or streaming it into a new
 * file, with ReplyBody bounding its size and total time. fetch carries both paths: save opens the
 * file and passes it in, get passes none. Limit stops and transport errors become UpdateFailure
 * with a Portuguese sentence, while HTTP status errors still return the body, so callers judge it
 * by its content.
 */
#include "updates/HttpFetch.h"

#include "support/ReplyBody.h"
#include "updates/UpdateFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace nolvea {

namespace {

// Errors that only report the HTTP status of an answer that did arrive.
bool isStatusError(QNetworkReply::NetworkError e) {
    // These ranges are the content-side (2xx codes) and server-side (4xx codes) groups of
    // NetworkError, which Qt sets from an HTTP status that did arrive.
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

QString unwritable(const QString& path) {
    return QStringLiteral("Não deu para gravar o arquivo da atualização em ") +
           QFileInfo(path).absolutePath() + QStringLiteral(".");
}

} // namespace

QCoro::Task<QByteArray> HttpFetch::get(QNetworkAccessManager& network, QNetworkRequest request,
                                       Limits limits) {
    return fetch(network, std::move(request), limits, nullptr);
}

QCoro::Task<> HttpFetch::save(QNetworkAccessManager& network, QNetworkRequest request,
                              Limits limits, QString path) {
    QFile file(path);
    // NewOnly makes the open fail when something already exists at the path, so an earlier file is
    // never written over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw UpdateFailure(unwritable(path));
    co_await fetch(network, std::move(request), limits, &file);
    // A flush failure here means buffered bytes never reached the file.
    if (!file.flush()) throw UpdateFailure(unwritable(path));
}

QCoro::Task<QByteArray> HttpFetch::fetch(QNetworkAccessManager& network, QNetworkRequest request,
                                         Limits limits, QFile* file) {
    // The reply is deleted later through the event loop when this frame ends, including when one
    // of the throws below leaves it.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network.get(request), [](QNetworkReply* r) { r->deleteLater(); });
    ReplyBody::Sink sink;
    // A short write returns false from the sink; without a file the sink stays empty and the body
    // is kept in memory.
    if (file) sink = [file](const QByteArray& piece) { return file->write(piece) == piece.size(); };
    ReplyBody body(*reply, {limits.maxBytes, limits.deadline}, std::move(sink));
    // Waits until the reply has finished, whether completed, aborted or failed.
    co_await reply.get();
    body.drain(); // what came with the end

    // Limit stops are checked before the reply's own error, since breaking off a transfer also
    // leaves an error on it.
    switch (body.stop()) {
    case ReplyBody::Stop::tooLarge:
        throw UpdateFailure(QStringLiteral("O servidor mandou mais do que o esperado."));
    case ReplyBody::Stop::tooSlow:
        throw UpdateFailure(QStringLiteral("O servidor demorou demais para mandar tudo."));
    case ReplyBody::Stop::refused:
        throw UpdateFailure(unwritable(file->fileName()));
    case ReplyBody::Stop::none:
        break;
    }
    const auto error = reply->error();
    // Status errors fall through, so for example a 404 page is returned like any other body.
    if (error != QNetworkReply::NoError && !isStatusError(error))
        throw UpdateFailure(describe(error, reply->errorString()));
    co_return body.take();
}

QString HttpFetch::describe(QNetworkReply::NetworkError error, const QString& detail) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("O servidor recusou a conexão.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("O servidor fechou a conexão antes de responder.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("O endereço do servidor não foi encontrado.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // only the transfer time-out aborts here
        return QStringLiteral("O servidor não respondeu a tempo.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Não deu para abrir uma conexão segura com o servidor.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("A rede não está disponível.");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("O endereço usa um protocolo que a Nolvea não conhece.");
    default:
        // Any other error carries Qt's own error string in parentheses.
        return QStringLiteral("Falha de rede (%1).").arg(detail);
    }
}

} // namespace nolvea

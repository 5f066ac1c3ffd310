#include "updates/HttpFetch.h"

#include "support/Clock.h"
#include "updates/UpdateFailure.h"

#include <QNetworkAccessManager>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace nolvea {

namespace {

// Errors that only report the HTTP status of an answer that did arrive.
bool isStatusError(QNetworkReply::NetworkError e) {
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

} // namespace

QCoro::Task<QByteArray> HttpFetch::get(QNetworkAccessManager& network, QNetworkRequest request,
                                       Limits limits) {
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network.get(request), [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* raw = reply.get();
    enum class Stop { none, tooLarge, tooSlow };
    // Shared with the watchers, which the reply may outlive this frame with.
    struct Received {
        QByteArray body;
        Stop stop = Stop::none;
    };
    auto received = std::make_shared<Received>();
    const auto breakOff = [received, raw](Stop why) {
        if (received->stop != Stop::none) return;
        received->stop = why;
        received->body.clear();
        raw->abort();
    };
    // The body is taken as it arrives and the transfer ends once it passes the bound; an
    // announced length past it ends the transfer before any byte.
    const auto take = [raw, received, breakOff, max = limits.maxBytes] {
        if (received->stop != Stop::none) return;
        const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > max) return breakOff(Stop::tooLarge);
        received->body += raw->readAll();
        if (received->body.size() > max) breakOff(Stop::tooLarge);
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, take);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, take);
    const auto deadline =
        Clock::shared().schedule(limits.deadline, false, [breakOff] { breakOff(Stop::tooSlow); });
    co_await raw;
    take(); // what came with the end

    switch (received->stop) {
    case Stop::tooLarge:
        throw UpdateFailure(QStringLiteral("O servidor mandou mais do que o esperado."));
    case Stop::tooSlow:
        throw UpdateFailure(QStringLiteral("O servidor demorou demais para mandar tudo."));
    case Stop::none:
        break;
    }
    const auto error = raw->error();
    if (error != QNetworkReply::NoError && !isStatusError(error))
        throw UpdateFailure(describe(error, raw->errorString()));
    co_return std::move(received->body);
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
        return QStringLiteral("Falha de rede (%1).").arg(detail);
    }
}

} // namespace nolvea

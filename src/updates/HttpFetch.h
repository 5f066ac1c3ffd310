#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoro/qcorotask.h>

#include <chrono>

class QNetworkAccessManager;

namespace nolvea {

// One GET whose body counts whatever the HTTP status: the caller judges the bytes.
class HttpFetch {
public:
    // Bounds of one transfer: past either it is broken off. The request's own transfer
    // time-out only bounds a silence, which a server sending a byte now and then never keeps.
    struct Limits {
        qint64 maxBytes;                    // checked as the body arrives
        std::chrono::milliseconds deadline; // for the whole transfer, on the shared clock
    };

    // The body of the answer. Throws `UpdateFailure` with a Portuguese description when no
    // answer arrived (refused, unreachable, timed out) or it went past `limits`.
    static QCoro::Task<QByteArray> get(QNetworkAccessManager& network, QNetworkRequest request,
                                       Limits limits);

    // A sentence describing a failed transfer.
    static QString describe(QNetworkReply::NetworkError error, const QString& detail);
};

} // namespace nolvea

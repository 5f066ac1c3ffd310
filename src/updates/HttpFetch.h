#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoro/qcorotask.h>

#include <chrono>

class QFile;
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
    // The same, with the body written to a new file at `path` as it arrives rather than kept:
    // only a few hundred kilobytes are ever in memory. Throws `UpdateFailure` also when the
    // file cannot be made or written; what was written stays for the caller to remove.
    static QCoro::Task<> save(QNetworkAccessManager& network, QNetworkRequest request,
                              Limits limits, QString path);

    // A sentence describing a failed transfer.
    static QString describe(QNetworkReply::NetworkError error, const QString& detail);

private:
    static QCoro::Task<QByteArray> fetch(QNetworkAccessManager& network, QNetworkRequest request,
                                         Limits limits, QFile* file);
};

} // namespace nolvea

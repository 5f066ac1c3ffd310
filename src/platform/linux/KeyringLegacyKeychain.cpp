#include "platform/linux/KeyringLegacyKeychain.h"

#include "support/Promise.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace nolvea {

QCoro::Task<QString> KeyringLegacyKeychain::read(QString service, QString account) {
    // The keychain library hands the job to the secret service's client library, whose answer
    // (an error after the D-Bus time-out, when the service cannot start) reaches the job
    // however late it comes: the job may be freed only once it has finished. It deletes itself
    // then; giving up on it only stops the waiting.
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setAutoDelete(true);
    job->setKey(account);
    job->setInsecureFallback(false);

    struct Answer {
        bool finished = false;
        QString secret;
    };
    auto answer = std::make_shared<Answer>();
    Promise<> settled;
    QObject::connect(job, &QKeychain::Job::finished, job, [answer, settled, job]() mutable {
        answer->finished = true;
        if (job->error() == QKeychain::NoError) {
            const QByteArray data = job->binaryData();
            answer->secret = data.isEmpty() ? job->textData() : QString::fromUtf8(data);
        }
        settled.resolve();
    });
    const auto limit =
        Clock::shared().schedule(answerLimit, false, [settled]() mutable { settled.resolve(); });
    job->start();
    co_await settled;
    co_return answer->finished ? answer->secret : QString();
}

} // namespace nolvea

/*
 * Keeps the state of the speech-model download and emits changed only when a setter alters it.
 * started opens a download and clears the last failure, progressed updates the byte counts only
 * while one is active, and ended closes it with a failure message or none.
 */
#include "platform/SpeechModelDownload.h"

namespace nolvea {

SpeechModelDownload::SpeechModelDownload(QObject* parent)
    : QObject(parent) {}

SpeechModelDownload& SpeechModelDownload::shared() {
    static auto* download = new SpeechModelDownload;
    return *download;
}

void SpeechModelDownload::started(const QString& modelName, qint64 received, qint64 total) {
    if (m_active && m_modelName == modelName && m_received == received && m_total == total &&
        m_failure.isEmpty())
        return;
    m_active = true;
    m_modelName = modelName;
    m_received = received;
    m_total = total;
    m_failure.clear();
    Q_EMIT changed();
}

void SpeechModelDownload::progressed(qint64 received, qint64 total) {
    if (!m_active || (m_received == received && m_total == total)) return;
    m_received = received;
    m_total = total;
    Q_EMIT changed();
}

void SpeechModelDownload::ended(const QString& failure) {
    // Calling ended again with the same failure after the download closed emits nothing.
    if (!m_active && m_failure == failure) return;
    m_active = false;
    m_failure = failure;
    Q_EMIT changed();
}

} // namespace nolvea

#pragma once

#include <QObject>
#include <QString>

namespace nolvea {

// The speech model being fetched right now, for the screens that name the speech engine.
// Written by the speech engine on the main thread; nothing here is saved. The setters tell
// their observers only when a value really changes.
class SpeechModelDownload : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive NOTIFY changed)
    Q_PROPERTY(QString modelName READ modelName NOTIFY changed)
    Q_PROPERTY(qint64 receivedBytes READ receivedBytes NOTIFY changed)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)

public:
    explicit SpeechModelDownload(QObject* parent = nullptr);

    static SpeechModelDownload& shared();

    // A download is under way.
    bool isActive() const { return m_active; }
    // The model's short name ("base"), of the download under way or the last one.
    QString modelName() const { return m_modelName; }
    qint64 receivedBytes() const { return m_received; }
    // 0 while the size is not known yet.
    qint64 totalBytes() const { return m_total; }
    // From 0 to 1; 0 while the size is not known.
    double fraction() const { return m_total > 0 ? double(m_received) / double(m_total) : 0.0; }
    // The message of the last download's failure; empty once one starts or succeeds.
    QString failure() const { return m_failure; }

    void started(const QString& modelName, qint64 received, qint64 total);
    void progressed(qint64 received, qint64 total);
    // `failure` empty: the model is in place.
    void ended(const QString& failure);

Q_SIGNALS:
    void changed();

private:
    bool m_active = false;
    QString m_modelName;
    qint64 m_received = 0;
    qint64 m_total = 0;
    QString m_failure;
};

} // namespace nolvea

#pragma once

#include "support/ChildProcess.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace nolvea::test {

// A helper program of the tests written in Python (tests/helpers/<script>), run by the
// system's /usr/bin/python3, which has the GObject bindings, as a real child process. It
// speaks in JSON lines: each line it prints is kept, and a request written to it is answered
// by its next line.
class PythonHelper {
public:
    explicit PythonHelper(const QString& script, QStringList arguments = {});
    ~PythonHelper();

    // Waits (on events, up to a minute) for a printed line that `wanted` accepts, counting
    // from line `from`; nothing when the helper ended or none came.
    std::optional<QJsonObject> waitFor(const std::function<bool(const QJsonObject&)>& wanted,
                                       qsizetype from = 0);
    // The lines printed so far.
    const QList<QJsonObject>& lines() const { return m_lines; }
    // Writes `request` and returns the "ok" of the answer; a test failure (and null) for an
    // "error".
    QJsonValue request(const QJsonObject& request);
    // What the helper wrote to its error output, for messages.
    QString errors() const { return QString::fromUtf8(m_errors); }

private:
    std::unique_ptr<ChildProcess> m_child;
    QByteArray m_pending;
    QByteArray m_errors;
    QList<QJsonObject> m_lines;
};

} // namespace nolvea::test

/*
 * Runs a Python helper as a child with piped input, keeps its standard output as parsed JSON lines
 * in order, and gathers its error output for messages. request writes one compact JSON line and
 * treats the next printed line as the answer.
 */
#include "support/PythonHelper.h"

#include "support/Async.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace nolvea::test {

PythonHelper::PythonHelper(const QString& script, QStringList arguments) {
    ChildProcess::Setup setup;
    setup.program = QStringLiteral("/usr/bin/python3");
    setup.arguments =
        QStringList{QStringLiteral(NOLVEA_SOURCE_DIR "/tests/helpers/") + script} + arguments;
    setup.input = ChildProcess::Input::pipe;
    m_child = std::make_unique<ChildProcess>(std::move(setup));
    m_child->onOutput([this](const QByteArray& bytes) {
        m_pending += bytes;
        // Output may arrive in pieces: complete lines are parsed and cut off, while a trailing
        // partial line waits in m_pending; a line that is not a JSON object becomes an empty
        // object.
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            m_lines.append(QJsonDocument::fromJson(m_pending.left(end)).object());
            m_pending.remove(0, end + 1);
        }
    });
    m_child->onErrorOutput([this](const QByteArray& bytes) { m_errors += bytes; });
    await(m_child->start());
}

PythonHelper::~PythonHelper() {
    // Closing its input lets the helper see the end of its input.
    if (m_child->isRunning()) m_child->closeInput();
}

std::optional<QJsonObject>
PythonHelper::waitFor(const std::function<bool(const QJsonObject&)>& wanted, qsizetype from) {
    std::optional<QJsonObject> found;
    spinUntil(
        [&] {
            for (qsizetype i = from; i < m_lines.size() && !found; ++i)
                if (wanted(m_lines[i])) found = m_lines[i];
            return found || !m_child->isRunning();
        },
        60000);
    return found;
}

QJsonValue PythonHelper::request(const QJsonObject& request) {
    // Lines printed before the write are skipped, so the first line after it is taken as the
    // answer.
    const qsizetype from = m_lines.size();
    m_child->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const auto answer = waitFor([](const QJsonObject&) { return true; }, from);
    if (!answer) {
        ADD_FAILURE() << "no answer to " << QJsonDocument(request).toJson().constData()
                      << errors().toStdString();
        return {};
    }
    if (answer->contains(QStringLiteral("error"))) {
        ADD_FAILURE() << QJsonDocument(request).toJson().constData() << " failed: "
                      << answer->value(QStringLiteral("error")).toString().toStdString();
        return {};
    }
    return answer->value(QStringLiteral("ok"));
}

} // namespace nolvea::test

/*
 * Starts smtp_sink.py on a freshly emptied folder, reads the listening port from its first output
 * line, and parses the stored .eml files back into messages.
 */
#include "support/SmtpSink.h"

#include "support/Async.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace nolvea::test {

SmtpSink::SmtpSink(const QString& folder)
    : m_folder(folder) {
    // Emptied so messages of an earlier run are not counted.
    QDir(folder).removeRecursively();
    ChildProcess::Setup setup;
    setup.program = QStringLiteral("/usr/bin/python3");
    setup.arguments = {QStringLiteral(NOLVEA_SOURCE_DIR "/tests/helpers/smtp_sink.py"), folder};
    m_child = std::make_unique<ChildProcess>(std::move(setup));
    m_child->onOutput([this](const QByteArray& bytes) { m_out += bytes; });
    test::await(m_child->start());
}

SmtpSink::~SmtpSink() = default;

int SmtpSink::port() {
    EXPECT_TRUE(test::spinUntil([&] { return m_out.contains('\n') || !m_child->isRunning(); }));
    // If the sink ended without a full line, indexOf gives -1 and left takes all of the output;
    // toInt gives 0 when that is not a number.
    return m_out.left(m_out.indexOf('\n')).toInt();
}

QList<MailMessage> SmtpSink::received() const {
    QList<MailMessage> out;
    const QDir dir(m_folder);
    // Sorted by file name; a file that cannot be opened is skipped.
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out.append(MailMessage::parse(f.readAll()));
    }
    return out;
}

} // namespace nolvea::test

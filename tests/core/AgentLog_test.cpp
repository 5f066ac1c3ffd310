/*
 * Checks AgentLog, which turns each appended line into one record (a UTC stamp to the second, then
 * the text kept on a single line) and keeps its file to a bounded size. record() is tested on its
 * own; the fixture installs a ManualClock so appended records carry known stamps, and each file
 * test calls flush() before reading the file back. Cases cover order, cutting back past 200,000
 * characters, bytes that are not UTF-8 and a huge sparse file.
 */
#include "core/AgentLog.h"
#include "support/BytesRead.h"
#include "support/Clock.h"
#include "support/Graphemes.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// The 750 ms are dropped: every stamp from this time reads 08:18:30.
const QDateTime kWhen(QDate(2026, 12, 9), QTime(8, 18, 30, 750), Qt::UTC);

TEST(AgentLogRecord, StampsCutsAndJoinsLines) {
    const QString stamp = "2026-12-09T08:18:30 ";
    struct Case {
        QString line;
        QString expected;
    };
    // A line feed becomes the return symbol between two spaces, a carriage return stays, and text
    // is cut to 1,200 characters. In the last case the trailing line feed turns into space,
    // symbol, space, and the cut keeps only the space: 1,199 x plus one.
    const QList<Case> cases = {
        {"", stamp + "\n"},
        {"a\nb", stamp + "a \u23CE b\n"},
        {"a\r\nb", stamp + "a\r \u23CE b\n"},
        {QString(5000, u'x'), stamp + QString(1200, u'x') + "\n"},
        {QString(1199, u'x') + "\n", stamp + QString(1199, u'x') + " \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentLog::record(kWhen, c.line), c.expected);
    // Characters, not code units: 1,200 flags stay whole.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA7\xF0\x9F\x87\xB7");
    const QString rec = AgentLog::record(kWhen, flag.repeated(1300));
    // 20 for the stamp and its space, 1,200 flags, 1 for the line feed.
    EXPECT_EQ(Graphemes::count(rec), 20 + 1200 + 1);
}

class AgentLogTest : public ::testing::Test {
protected:
    QString path = test::home() + "/log/agent.log";
    ManualClock clock{kWhen};
    // The clock is installed before each test and removed after it, so no test leaves its clock
    // behind.
    void SetUp() override { Clock::install(&clock); }
    void TearDown() override { Clock::install(nullptr); }
    QByteArray contents() {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(test::home() + "/log");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(AgentLogTest, AppendsRecordsInOrder) {
    AgentLog log(path);
    log.append("pedido: que horas são");
    // The second record is stamped two seconds later, 08:18:32.
    clock.advance(std::chrono::seconds(2));
    log.append("fim");
    log.flush();
    EXPECT_EQ(QString::fromUtf8(contents()),
              "2026-12-09T08:18:30 pedido: que horas são\n2026-12-09T08:18:32 fim\n");
}

TEST_F(AgentLogTest, CutsBackToTheLast150000CharactersPast200000) {
    writeFile(QByteArray(199990, 'a'));
    AgentLog log(path);
    // 199,990 + 21 = 200,011 characters, past the bound, so the file is cut to its last 150,000,
    // ending with the new record.
    log.append(QString()); // 21 characters: 200,011 in all
    log.flush();
    const QByteArray text = contents();
    EXPECT_EQ(text.size(), 150000);
    EXPECT_TRUE(text.endsWith("2026-12-09T08:18:30 \n"));

    writeFile(QByteArray(199979, 'a'));
    // 199,979 + 21 = 200,000: the bound itself is not past it.
    log.append(QString()); // exactly 200,000: kept whole
    log.flush();
    EXPECT_EQ(contents().size(), 200000);
}

TEST_F(AgentLogTest, LinesThatAreNotUtf8AreKeptAsTheyAre) {
    const QByteArray rec = "2026-12-09T08:18:30 novo\n";
    const QByteArray bad = "\xff\xfe velho\n"; // nine characters, one a byte
    // With no final line feed the record follows the stray byte directly. In the cut case, 199,966
    // + 1 + 9 + 25 = 200,001 characters, so the last 150,000 are kept: 149,965 + 1 + 9 + 25.
    const struct {
        const char* what;
        QByteArray before, after;
    } cases[] = {
        {"a line", "antes\n" + bad, "antes\n" + bad + rec},
        {"no final line feed", "sem fim\xff", "sem fim\xff" + rec},
        {"cut back past 200,000", QByteArray(199966, 'a') + "\n" + bad,
         QByteArray(149965, 'a') + "\n" + bad + rec},
    };
    for (const auto& c : cases) {
        writeFile(c.before);
        AgentLog log(path);
        log.append("novo");
        log.flush();
        EXPECT_EQ(contents(), c.after) << c.what;
    }
}

} // namespace

// A log another program made huge (400 MB, sparse here) is cut back from its end alone: what
// it began with is never read, and its last lines stay.
TEST_F(AgentLogTest, AHugeLogIsCutBackFromItsEndAlone) {
    writeFile({});
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Resizing leaves 400 MB of holes that read as zero bytes; the real lines are written
        // after them.
        ASSERT_TRUE(f.resize(400LL << 20));
        ASSERT_TRUE(f.seek(400LL << 20));
        f.write(QByteArray("última linha de outro programa\n").repeated(5000));
    }
    AgentLog log(path);
    const qint64 before = test::bytesRead();
    log.append("fim");
    log.flush();
    const qint64 read = test::bytesRead() - before;
    // Reading under 64 MB shows the cut works from the end rather than reading the whole file.
    EXPECT_LT(read, 64LL << 20) << read;
    const QByteArray text = contents();
    // 150,000 characters take at most 600,000 bytes in UTF-8, four per character.
    EXPECT_LE(text.size(), 150000 * 4);
    EXPECT_TRUE(text.endsWith("última linha de outro programa\n2026-12-09T08:18:30 fim\n"));
    EXPECT_FALSE(text.contains('\0')) << "what the file began with was dropped";
}

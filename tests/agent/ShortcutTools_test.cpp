/*
 * Runs the shortcut tools against real shell scripts written into the shortcuts folder. Each fake
 * shortcut logs its arguments, the modes of the files it is handed and of their folder, and then
 * writes a chosen output to the file its output-path argument names. The fixture deletes the
 * folder before each test. The log sits outside that folder, so the deletion leaves it alone, and
 * logLines reads it back to check what runShortcut passed and whether its temporary folder was
 * removed afterwards.
 */
#include "agent/ToolError.h"
#include "agent/tools/ShortcutTools.h"
#include "support/Async.h"
#include "support/FileTree.h"
#include "support/PeakMemory.h"
#include "support/PrivateTempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// Builds a JSON object from name/value pairs, so tool arguments can be written as a brace list.
JSONValue args(std::initializer_list<std::pair<const QString, JSONValue>> members) {
    return JSONValue::object(members);
}

// Runs the run-shortcut tool to completion with a default second argument, returning its text or
// letting its ToolError escape to the caller.
QString run(const JSONValue& arguments) {
    return test::await(ShortcutTools::runShortcut().perform(arguments, {}));
}

class ShortcutToolsTest : public ::testing::Test {
protected:
    QString folder = ShortcutTools::folder();
    // The log is one level above the folder, so the folder's removal in SetUp does not delete it,
    // and the "../atalho.log" name tested below points at a real file outside the folder.
    QString log = folder + "/../atalho.log";

    void SetUp() override { QDir(folder).removeRecursively(); }

    // A shortcut that notes its arguments and the modes of its files, then writes `output`.
    void addShortcut(const QString& name, const QByteArray& output, const QByteArray& extra = {}) {
        // Log layout: one line per argument, then "mode path" for $2 and $4 when they are regular
        // files, then the mode of $2's folder. The output goes to $4 when $1 is --input-path and
        // to $2 otherwise. `output` is pasted inside single quotes, so it must not contain one.
        // The `extra` lines run last.
        test::writeFile(
            folder + "/" + name,
            "#!/bin/sh\n"
            "printf '%s\\n' \"$@\" > '" +
                log.toUtf8() +
                "'\n"
                "for f in \"$2\" \"$4\"; do [ -f \"$f\" ] && stat -c '%a %n' \"$f\" >> '" +
                log.toUtf8() +
                "'; done\n"
                "stat -c '%a' \"$(dirname \"$2\")\" >> '" +
                log.toUtf8() +
                "'\n"
                "[ \"$1\" = --input-path ] && out=\"$4\" || out=\"$2\"\n"
                "printf '%s' '" +
                output + "' > \"$out\"\n" + extra,
            0755);
    }

    // Returns the log's non-empty lines; a log that cannot be opened reads as nothing and gives an
    // empty list.
    QStringList logLines() {
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

// Only executable files are listed, one per line in name order, and a name with a space is kept
// whole; the 0644 text file is left out.
TEST_F(ShortcutToolsTest, ListsExecutableFilesByName) {
    EXPECT_EQ(test::await(ShortcutTools::listShortcuts().run(JSONValue::object({}))),
              "Nenhum atalho.");
    addShortcut("beta", "");
    addShortcut("Alfa Romeu", "");
    test::writeFile(folder + "/notas.txt", "não é atalho", 0644);
    EXPECT_EQ(test::await(ShortcutTools::listShortcuts().run(JSONValue::object({}))),
              "Alfa Romeu\nbeta");
}

// With input, the arguments are --input-path, the input file, --output-path and the output file.
// The eight log lines are therefore those four, the two files' mode 600, their folder's mode 700,
// and the input appended by the extra cat. The output's trailing line break is kept in the reply.
TEST_F(ShortcutToolsTest, RunsWithPrivateFilesThatAreRemovedAfterwards) {
    addShortcut("Traduzir", "olá\n", "cat \"$2\" >> '" + log.toUtf8() + "'\n");
    EXPECT_EQ(run(args({{"name", "Traduzir"}, {"input", "  hello  "}})),
              "Atalho executado. Saída: olá\n");
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "--input-path");
    EXPECT_TRUE(lines[1].contains("/zovra-input-")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "--output-path");
    EXPECT_TRUE(lines[3].contains("/zovra-shortcut-")) << lines[3].toStdString();
    EXPECT_EQ(lines[4], "600 " + lines[1]);
    EXPECT_EQ(lines[5], "600 " + lines[3]);
    EXPECT_EQ(lines[6], "700");
    EXPECT_EQ(lines[7], "hello"); // the input, trimmed
    // The folder that held the input file no longer exists once the run has returned.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(lines[1]).absolutePath()));
}

// Whitespace-only input counts as no input, so only --output-path is passed. 600 characters of
// output come back as the first 500. An empty output, or bytes that are not UTF-8 text, gives
// "Atalho executado" with no "Saída" part.
TEST_F(ShortcutToolsTest, RunsWithoutInputAndCutsLongOutput) {
    addShortcut("Longo", QByteArray(600, 'a'));
    EXPECT_EQ(run(args({{"name", "Longo"}, {"input", " \n "}})),
              "Atalho executado. Saída: " + QString(500, 'a'));
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "--output-path");
    addShortcut("Mudo", "");
    EXPECT_EQ(run(args({{"name", "Mudo"}})), "Atalho executado");
    addShortcut("Binario", "", "printf '\\377\\376' > \"$2\"\n");
    EXPECT_EQ(run(args({{"name", "Binario"}})), "Atalho executado");
}

// Only the start of the output is read: a shortcut that writes hundreds of megabytes costs the
// memory of what is shown, and a character cut where the reading stops is no fault of the file.
TEST_F(ShortcutToolsTest, OnlyTheStartOfAHugeOutputIsRead) {
    // In the second case, readLimit - 1 bytes of 'a' come first, so the first byte of the two-byte
    // é is the last byte inside 2 MiB. That cut character is dropped, not reported.
    const qint64 readLimit = 2 * 1024 * 1024;
    const struct {
        const char* what;
        QByteArray output;
        QByteArray grow; // shell lines run after it is written
        QString shown;
        bool measured;
    } cases[] = {
        {"400 MB", "olá ", "truncate -s 400M \"$out\"\n", "olá " + QString(496, QChar(0)), true},
        {"a character across the end of the reading",
         {},
         "head -c " + QByteArray::number(readLimit - 1) +
             " /dev/zero | tr '\\0' a > \"$out\"; printf '\\303\\251b' >> \"$out\"\n",
         QString(500, 'a'),
         false},
        {"not UTF-8 at its start",
         {},
         "printf 'a\\377' > \"$out\"; truncate -s 400M \"$out\"\n",
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        addShortcut("Grande", c.output, c.grow);
        // The peak is taken just before the run, so grown() counts only what reading the output
        // cost.
        const test::PeakMemory memory;
        EXPECT_EQ(run(args({{"name", "Grande"}})), c.shown.isEmpty()
                                                       ? QStringLiteral("Atalho executado")
                                                       : "Atalho executado. Saída: " + c.shown);
        if (c.measured) {
            if (test::PeakMemory::measures()) {
                // 32 << 20 is 32 MiB, a small fraction of the 400 MB file.
                EXPECT_LT(memory.grown(), 32 << 20) << (memory.grown() >> 20) << " MiB";
            }
            memory.print("shortcut output of 400 MB");
        }
    }
}

// A failing shortcut's standard error, with its line break, becomes the message. lines[1] is still
// the input path, so its folder's absence shows the files are removed on failure too.
TEST_F(ShortcutToolsTest, FailuresLeaveNoFilesBehind) {
    addShortcut("Quebra", "", "echo 'deu ruim' >&2; exit 3\n");
    try {
        run(args({{"name", "Quebra"}, {"input", "x"}}));
        ADD_FAILURE() << "no failure";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.kind(), ToolError::Kind::failed);
        EXPECT_EQ(e.message(), "deu ruim\n");
    }
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(lines[1]).absolutePath()));

    const struct {
        QString name;
        QString message;
    } cases[] = {
        {"", "Faltou o campo \"name\"."},
        {"Nenhum", "Nenhum atalho chamado \"Nenhum\"."},
        {"../atalho.log", "Nenhum atalho chamado \"../atalho.log\"."},
    };
    // An empty name counts as a missing field, and a name that climbs out of the folder is
    // reported as an unknown shortcut even though the file it names exists.
    for (const auto& c : cases) {
        try {
            run(args({{"name", c.name}}));
            ADD_FAILURE() << "ran " << c.name.toStdString();
        } catch (const ToolError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

} // namespace

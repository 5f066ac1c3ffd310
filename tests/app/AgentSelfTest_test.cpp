// The agent self-test of the real program against a scripted model on the loopback address:
// what the dry-run front end prints, and the follow-up chain.

#include "ModelSelfTest.h"
#include "agent/AnswerSanitizer.h"
#include "speech/SpeechText.h"
#include "support/TestEnvironment.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace nolvea;
using test::runNolvea;

namespace {

using AgentSelfTest = test::ModelSelfTest;

// Compiles the pattern anew on each call; it is unanchored unless the pattern itself holds ^ or $.
bool matches(const QString& pattern, const QString& line) {
    return QRegularExpression(pattern).match(line).hasMatch();
}

// The model answers with a single create_reminder call. The dry run shows it as a confirmation
// line with its title as an editable field, logs the call, and ends on a done result marked
// "(teste)".
TEST_F(AgentSelfTest, AnActionIsShownApprovedAndNotCarriedOut) {
    model.reply("", {{"c1", "create_reminder",
                      R"({"title":"Ligar para o dentista","notes":"levar exames"})"}});
    const test::DevRun run = runNolvea({"--selftest-agent", "Me lembra de ligar para o dentista"});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    const QStringList& lines = run.lines;
    EXPECT_TRUE(lines.contains("   [CONFIRMAR] Criar lembrete: Ligar para o dentista | levar "
                               "exames ✎ title=\"Ligar para o dentista\""))
        << run.output().toStdString();
    EXPECT_TRUE(lines.contains("   … Criando lembrete…")) << run.output().toStdString();
    // Guards lines.last() below, which must not be called on an empty list.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(
        matches(R"(^RESULTADO \(\d+\.\ds\): done\("\(teste\) Criar lembrete"\)$)", lines.last()))
        << lines.last().toStdString();
    // The tool call is logged, indented.
    EXPECT_TRUE(lines.filter(QRegularExpression("^   → create_reminder \\{")).size() == 1)
        << run.output().toStdString();
    // One request only: after the approved action the model is not asked for another turn.
    EXPECT_EQ(model.calls(), 1);
    // No reminder was written anywhere.
    QDirIterator files(qEnvironmentVariable("XDG_DATA_HOME"), {"*.ics"}, QDir::Files,
                       QDirIterator::Subdirectories);
    // The streamed message is evaluated only on failure, so next() runs only when a file exists,
    // and it names the first .ics found.
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

TEST_F(AgentSelfTest, AnEmailShowsItsRecipientsSubjectAndBodyOnOneLineEach) {
    model.reply("", {{"c1", "send_email",
                      R"({"to":["Ana Souza <ana@exemplo.com.br>","bruno@exemplo.com.br"],)"
                      R"("cc":["Carla <carla@exemplo.com.br>"],"subject":"Reunião",)"
                      R"("body":"Oi Ana,\nAté amanhã."})"}});
    const test::DevRun run = runNolvea({"--selftest-agent", "Escreve para a Ana"});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    // The card takes three lines: the subject header, then recipients with subject, then body.
    const qsizetype at = run.lines.indexOf("   [CONFIRMAR] Novo e-mail: Reunião");
    ASSERT_GE(at, 0) << run.output().toStdString();
    // Makes sure the two lines after the header exist before they are indexed.
    ASSERT_GT(run.lines.size(), at + 2);
    // Recipients show a display name where one is given and the bare address otherwise, so "Ana
    // Souza <ana@…>" becomes "Ana Souza"; the cc entry does not appear on this line.
    EXPECT_EQ(run.lines[at + 1],
              "   ✉︎ Para: Ana Souza, bruno@exemplo.com.br | Assunto: Reunião");
    // The body's newline is shown as ⏎ so the body stays on one line.
    EXPECT_EQ(run.lines[at + 2], "   ✉︎ Corpo: Oi Ana, ⏎ Até amanhã.");
    EXPECT_TRUE(run.lines.last().startsWith("RESULTADO (")) << run.output().toStdString();
}

// The first reply mixes markdown, a link and a message id. The shown line is its
// AnswerSanitizer::clean form, and the spoken line is SpeechText::prepare of that cleaned text.
TEST_F(AgentSelfTest, AnswersAndFollowUpsShareTheConversation) {
    // An identifier the program drops from what it shows is not spoken either.
    const QString first =
        "Olá, **Maria**! Veja https://exemplo.com.br/pagina (message id: 18c2f3a9b7d4e601)";
    model.reply(first);
    model.reply("Segunda resposta.");
    const test::DevRun run = runNolvea(
        {"--selftest-agent", "Oi", "--selection", "texto marcado", "--then", "E agora?", "--then"});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    // Answer, spoken text, a blank separator, the echoed follow-up, then the second answer and its
    // spoken text.
    ASSERT_EQ(run.lines.size(), 6) << run.output().toStdString();
    EXPECT_TRUE(matches(R"(^RESPOSTA \(\d+\.\ds\): )", run.lines[0]));
    EXPECT_TRUE(run.lines[0].endsWith("): " + AnswerSanitizer::clean(first)))
        << run.lines[0].toStdString();
    EXPECT_EQ(run.lines[1], "FALADO: " + SpeechText::prepare(AnswerSanitizer::clean(first)));
    EXPECT_FALSE(run.lines[1].contains("18c2f3a9b7d4e601")) << run.lines[1].toStdString();
    EXPECT_EQ(run.lines[2], "");
    EXPECT_EQ(run.lines[3], "↪ E agora?");
    EXPECT_TRUE(matches(R"(^RESPOSTA \(\d+\.\ds\): Segunda resposta\.$)", run.lines[4]))
        << run.lines[4].toStdString();
    EXPECT_EQ(run.lines[5], "FALADO: " + SpeechText::prepare("Segunda resposta."));

    // The trailing "--then" asks nothing; the second request carries the first turn, and
    // only the first saw the selection.
    ASSERT_EQ(model.calls(), 2);
    EXPECT_TRUE(sent(0).contains("texto marcado"));
    EXPECT_TRUE(sent(0).contains("Notas"));
    EXPECT_TRUE(sent(1).contains("Pedido: Oi"));
    // The history holds the model's first answer as received, not the cleaned form that was shown.
    EXPECT_TRUE(sent(1).contains(first));
    EXPECT_TRUE(sent(1).contains("Pedido: E agora?"));
    // The selection reaches the second request only once, through the carried first turn; it is
    // not attached again.
    EXPECT_EQ(sent(1).count("texto marcado"), 1);
}

TEST_F(AgentSelfTest, AFailedRunIsAnErrorLineLeavesNoHistoryAndFailsTheTest) {
    // Replies are served in order, so the first request gets the 500 and the follow-up gets the
    // answer.
    model.fail(500, R"({"error":{"message":"sem memória"}})");
    model.reply("Agora foi.");
    const test::DevRun run =
        runNolvea({"--selftest-agent", "Primeiro pedido", "--then", "Segundo pedido"});
    // The run exits with 1 even though the follow-up succeeded.
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 5) << run.output().toStdString();
    EXPECT_TRUE(run.lines[0].startsWith("ERRO: ")) << run.lines[0].toStdString();
    EXPECT_EQ(run.lines[2], "↪ Segundo pedido");
    EXPECT_TRUE(run.lines[3].startsWith("RESPOSTA (")) << run.lines[3].toStdString();
    ASSERT_EQ(model.calls(), 2);
    // The failed turn is dropped from the conversation, so the follow-up is sent without it.
    EXPECT_FALSE(sent(1).contains("Primeiro pedido"));
}

} // namespace

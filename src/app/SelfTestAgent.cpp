/*
 * Runs one agent request as a dry run against a fixed Notes context and prints its answer or
 * result with the elapsed seconds. All requests share one process-wide conversation from
 * `history`, so follow-ups see the earlier turns. Only a run that did not throw adds its turn to
 * that conversation.
 */
#include "agent/Agent.h"
#include "agent/AnswerSanitizer.h"
#include "app/Console.h"
#include "app/DryRunUI.h"
#include "app/SelfTest.h"
#include "app/Stopwatch.h"
#include "speech/SpeechText.h"
#include "support/Error.h"

namespace nolvea {

std::vector<ChatMessage>& SelfTest::history() {
    // A function-local static, made on first use and kept for the rest of the process, across the
    // main request and every follow-up.
    static std::vector<ChatMessage> conversation;
    return conversation;
}

QCoro::Task<bool> SelfTest::agent(QString request, QString selection) {
    // Requests are read as if typed into a note.
    ScreenContext context;
    context.appName = QString::fromUtf8("Notas");
    context.bundleID = QString::fromUtf8("com.apple.Notes");
    context.selectedText = selection;

    Agent agent;
    agent.client = LLMClient::fromSettings();
    agent.context = context;
    agent.tools = Agent::availableTools(context);
    agent.confirmActions = true;
    agent.dryRun = true;
    agent.log = [](const QString& line) { Console::line(QString::fromUtf8("   ") + line); };
    DryRunUI ui;

    const Stopwatch clock;
    AgentOutcome outcome;
    try {
        // The history passed in does not hold this turn yet; its messages are appended only after
        // the run returns.
        outcome = co_await agent.run(request, history(), false, ui);
    } catch (const std::exception& e) {
        Console::line(QString::fromUtf8("ERRO: ") + describe(e));
        co_return false;
    }
    // Skipped when the run threw, so a failed request leaves the conversation as it was.
    history().insert(history().end(), agent.turnMessages.begin(), agent.turnMessages.end());
    // Read after the run, so the seconds cover the model and its tools but not the printing.
    const QString seconds = Console::seconds(clock.seconds(), 1);
    if (outcome.kind == AgentOutcome::Kind::answer) {
        // Shown and spoken as the program would: what the screen drops is not said either.
        const QString answer = AnswerSanitizer::clean(outcome.text);
        Console::line(QString::fromUtf8("RESPOSTA (") + seconds + QString::fromUtf8("s): ") +
                      answer);
        Console::line(QString::fromUtf8("FALADO: ") + SpeechText::prepare(answer));
    } else {
        Console::line(QString::fromUtf8("RESULTADO (") + seconds + QString::fromUtf8("s): ") +
                      outcome.printed());
    }
    co_return true;
}

QCoro::Task<bool> SelfTest::followUps(QStringList requests) {
    bool passed = true;
    for (const QString& request : requests) {
        Console::line(QString::fromUtf8("\n↪ ") + request);
        // `agent` is the left operand, so each follow-up runs even after an earlier failure;
        // `passed` stays false once any request fails.
        passed = co_await agent(request, QString()) && passed;
    }
    co_return passed;
}

} // namespace nolvea

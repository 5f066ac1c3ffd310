/*
 * Checks the native tool catalogue and a sample of its tools. NativeTools::all is compared row by
 * row against the expected metadata and schemas, in a fixed index order that later tests rely on.
 * Tool runs go through runTool, which turns thrown errors into "Erro: " strings, so failures and
 * successes are compared the same way. Previews are checked without running anything, and so are
 * the text tools' input checks against a ScreenContext with a blank selection.
 */
#include "agent/NativeTools.h"
#include "agent/ToolError.h"
#include "agent/tools/ContactTools.h"
#include "agent/tools/EmailTools.h"
#include "agent/tools/FileTools.h"
#include "agent/tools/ShortcutTools.h"
#include "agent/tools/TextTools.h"
#include "agent/tools/UtilityTools.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace nolvea;
using Kind = AgentTool::Kind;

namespace {

// With an empty list, as in args({}), this gives an empty object, which the tests use to trigger
// missing-field errors.
JSONValue args(std::initializer_list<std::pair<const QString, JSONValue>> members) {
    return JSONValue::object(members);
}

// Awaits the tool's run. Any std::exception becomes "Erro: " followed by describe(e), so an
// expected failure is asserted as a plain string.
QString runTool(const AgentTool& tool, const JSONValue& arguments) {
    try {
        return test::await(tool.run(arguments));
    } catch (const std::exception& e) {
        return "Erro: " + describe(e);
    }
}

TEST(NativeTools, CatalogueInItsFixedOrder) {
    // Mirrors the AgentTool fields under test. required is compared as an ordered list, so a
    // change in the schema's order of required names also fails.
    struct Row {
        QString name;
        Kind kind;
        QStringList required;
        // Empty means the tool has no editable argument.
        std::optional<QString> editableKey;
        bool alwaysConfirm;
        QString symbol, progress, group;
    };
    // Row order is the catalogue order, and later tests index into it: 0 insert_text, 1
    // replace_selection, 3 list_reminders, 8 send_email, 19 calculate. send_email is the only row
    // with alwaysConfirm set.
    const QList<Row> rows = {
        {"insert_text", Kind::light, {"text"}, {}, false, "text.cursor", "Escrevendo…", "Texto"},
        {"replace_selection",
         Kind::light,
         {"text"},
         {},
         false,
         "pencil.and.scribble",
         "Reescrevendo…",
         "Texto"},
        {"create_reminder",
         Kind::action,
         {"title"},
         "title",
         false,
         "checklist",
         "Criando lembrete…",
         "Lembretes e Calendário"},
        {"list_reminders",
         Kind::read,
         {},
         {},
         false,
         "list.bullet",
         "Lendo lembretes…",
         "Lembretes e Calendário"},
        {"create_calendar_event",
         Kind::action,
         {"title", "start"},
         "title",
         false,
         "calendar.badge.plus",
         "Criando evento…",
         "Lembretes e Calendário"},
        {"list_calendar_events",
         Kind::read,
         {"start", "end"},
         {},
         false,
         "calendar",
         "Consultando agenda…",
         "Lembretes e Calendário"},
        {"find_contact",
         Kind::read,
         {"name"},
         {},
         false,
         "person.crop.circle",
         "Procurando contato…",
         "Pessoas e mensagens"},
        {"send_imessage",
         Kind::action,
         {"to", "text"},
         "text",
         false,
         "message.fill",
         "Enviando mensagem…",
         "Pessoas e mensagens"},
        {"send_email",
         Kind::action,
         {"to", "subject", "body"},
         {},
         true,
         "envelope.fill",
         "Enviando e-mail…",
         "Pessoas e mensagens"},
        {"list_recent_emails",
         Kind::read,
         {},
         {},
         false,
         "tray.full.fill",
         "Lendo e-mails…",
         "Pessoas e mensagens"},
        {"search_files",
         Kind::read,
         {"query"},
         {},
         false,
         "magnifyingglass",
         "Procurando arquivos…",
         "Arquivos e apps"},
        {"open_file", Kind::light, {"path"}, {}, false, "doc", "Abrindo…", "Arquivos e apps"},
        {"open_app",
         Kind::light,
         {"name"},
         {},
         false,
         "app.badge",
         "Abrindo app…",
         "Arquivos e apps"},
        {"open_url", Kind::light, {"url"}, {}, false, "safari", "Abrindo…", "Arquivos e apps"},
        {"web_search",
         Kind::light,
         {"query"},
         {},
         false,
         "globe",
         "Pesquisando…",
         "Arquivos e apps"},
        {"list_shortcuts",
         Kind::read,
         {},
         {},
         false,
         "square.stack.3d.up.fill",
         "Lendo atalhos…",
         "Atalhos"},
        {"run_shortcut",
         Kind::action,
         {"name"},
         "input",
         false,
         "square.stack.3d.up.fill",
         "Executando atalho…",
         "Atalhos"},
        {"copy_to_clipboard",
         Kind::light,
         {"text"},
         {},
         false,
         "doc.on.clipboard",
         "Copiando…",
         "Texto"},
        {"look_at_screen", Kind::read, {"question"}, {}, false, "eye", "Olhando a tela…", "Tela"},
        {"calculate",
         Kind::read,
         {"expression"},
         {},
         false,
         "function",
         "Calculando…",
         "Utilidades"},
    };
    const auto tools = NativeTools::all(ScreenContext::empty());
    // Sizes are checked first so the indexed loop cannot run past the end of tools.
    ASSERT_EQ(tools.size(), std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const AgentTool& t = tools[i];
        // Each failure message names the tool whose row did not match.
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(t.name, r.name);
        EXPECT_EQ(t.kind, r.kind);
        EXPECT_EQ(t.editableKey, r.editableKey);
        EXPECT_EQ(t.alwaysConfirm, r.alwaysConfirm);
        EXPECT_EQ(t.symbol, r.symbol);
        EXPECT_EQ(t.progress, r.progress);
        EXPECT_EQ(t.group, r.group);
        EXPECT_FALSE(t.description.isEmpty());
        EXPECT_EQ(t.parameters["type"]->asString(), "object");
        ASSERT_TRUE(t.parameters["properties"]->isObject());
        QStringList required;
        // A non-string entry becomes "", so it shows up as a mismatch instead of aborting the
        // loop.
        for (const auto& n : t.parameters["required"]->asArray())
            required << n.asString().value_or("");
        EXPECT_EQ(required, r.required);
        // Every tool must supply both a preview and a run callable.
        EXPECT_TRUE(t.preview && t.run);
    }
    // The shared tools are the same records every time.
    const auto again = NativeTools::all(ScreenContext::empty());
    // The loop starts at 2, so insert_text and replace_selection are left out. Only description
    // and parameters are compared across the two calls.
    for (std::size_t i = 2; i < tools.size(); ++i) {
        EXPECT_EQ(again[i].description, tools[i].description);
        EXPECT_EQ(again[i].parameters, tools[i].parameters);
    }
    // Index 19 is calculate. Its description is pinned word for word, including the worked
    // examples.
    EXPECT_EQ(tools[19].description,
              "Calcula uma expressão numérica com exatidão. Use SEMPRE para qualquer conta "
              "(porcentagem, soma, divisão, juros, conversões). Ex.: \"15% * 230\", \"(1200 - "
              "350) / 3\", \"2^10\".");
    // Index 3 is list_reminders, which takes no arguments: an empty properties object and an empty
    // required array.
    EXPECT_EQ(tools[3].parameters,
              *JSONValue::parse(QByteArray(R"({"type":"object","properties":{},"required":[]})")));
    // Index 8 is send_email. The expected text lists keys as description, items, type, so the
    // comparison also fixes the key order of compactString.
    EXPECT_EQ(
        tools[8].parameters["properties"]->member("to")->compactString(),
        R"({"description":"Destinatários: nomes (\"Nadiro\") ou e-mails","items":{"type":"string"},"type":"array"})");
}

TEST(NativeTools, CalculateTool) {
    const AgentTool& calc = UtilityTools::calculate();
    // The surrounding spaces are trimmed from the echoed expression. 15% * 230 is 0.15 × 230 =
    // 34.5, written with a decimal comma as 34,5.
    EXPECT_EQ(runTool(calc, args({{"expression", " 15% * 230 "}})), "15% * 230 = 34,5");
    // Division by zero is thrown, then turned into text by runTool.
    EXPECT_EQ(runTool(calc, args({{"expression", "1/0"}})), "Erro: Divisão por zero.");
    EXPECT_EQ(runTool(calc, args({})), "Erro: Faltou o campo \"expression\".");
    // The preview does not evaluate anything. Its detail is the raw expression.
    const ActionPreview p = calc.preview(args({{"expression", "2^10"}}));
    EXPECT_EQ(p.title, "Calcular");
    EXPECT_EQ(p.details, QStringList{"2^10"});
}

TEST(NativeTools, Previews) {
    const QString long500(500, u'x');
    const auto tools = NativeTools::all(ScreenContext::empty());
    // The insert and replace previews cut the 500 characters to 160. The clipboard preview below
    // keeps all 500.
    EXPECT_EQ(tools[0].preview(args({{"text", long500}})).details, QStringList{QString(160, u'x')});
    EXPECT_EQ(tools[1].preview(args({{"text", long500}})).details, QStringList{QString(160, u'x')});
    EXPECT_EQ(TextTools::copyToClipboard().preview(args({{"text", long500}})).details,
              QStringList{long500});
    EXPECT_EQ(ShortcutTools::runShortcut().preview(args({{"name", "Traduzir"}})).details,
              QStringList{"Traduzir"});
    // "input" is added as a second detail only when it is given.
    EXPECT_EQ(ShortcutTools::runShortcut().preview(args({{"name", "T"}, {"input", "oi"}})).details,
              (QStringList{"T", "oi"}));
    // A missing url still yields one empty detail rather than an empty list.
    EXPECT_EQ(FileTools::openURL().preview(args({})).details, QStringList{""});
    const ActionPreview message =
        ContactTools::sendMessage().preview(args({{"to", "+55119"}, {"display_name", "Ana"}}));
    EXPECT_EQ(message.title, "Enviar mensagem para Ana");
    EXPECT_EQ(message.appName, QString("Mensagens"));
    // The e-mail preview carries the message itself and a label for the alternate path of opening
    // it in the mail app.
    const ActionPreview mail = EmailTools::sendEmail().preview(
        args({{"to", JSONValue::array({"ana@example.org"})}, {"subject", "Oi"}, {"body", "x"}}));
    EXPECT_EQ(mail.title, "Novo e-mail");
    EXPECT_EQ(mail.alternateLabel, QString("Abrir no app de e-mail"));
    EXPECT_TRUE(mail.email.has_value());
}

TEST(NativeTools, TextToolsCheckFirstAndMessagesAreNeverSent) {
    ScreenContext noSelection;
    // A selection of only whitespace counts as no selection, so replace_selection refuses before
    // doing anything.
    noSelection.selectedText = " \n ";
    const auto tools = NativeTools::all(noSelection);
    EXPECT_EQ(runTool(tools[1], args({{"text", "novo"}})), "Erro: Não há texto selecionado.");
    // Likewise, text of only spaces is reported as a missing "text" field.
    EXPECT_EQ(runTool(tools[0], args({{"text", " "}})), "Erro: Faltou o campo \"text\".");
    // No program hands texts to a phone here: the catalogue's tool says so and sends nothing.
    EXPECT_TRUE(runTool(ContactTools::sendMessage(), args({{"to", "+5511"}, {"text", "oi"}}))
                    .contains("Nenhuma mensagem foi enviada"));
}

} // namespace

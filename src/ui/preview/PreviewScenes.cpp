/*
 * Builds the canned data the preview pictures are drawn from: the ordered list of files with their
 * point sizes and kinds, and the pill and island scenes as closures that put an AppState (and, for
 * the island, a NotchModel) into one state. pictures() gets its pill and island rows by calling
 * pill() and notch() with empty arguments, so file names, scene order and heights come from one
 * place. The island closures capture the People record, the shared request text and the icon
 * lookup by value, so they stay usable after notch() returns. levels, logoHistory and instant give
 * fixed numbers, so the same input draws the same pictures.
 */
#include "ui/preview/PreviewScenes.h"

#include "core/ActionPreview.h"
#include "core/EmailDraft.h"
#include "ui/notch/NotchModel.h"

#include <cmath>

namespace nolvea {

using Stage = AppState::Stage;

namespace {

// Shared by the pill's "8-resposta" and the island's "notch-7-resposta", so both pictures show the
// same answer text.
const QString kAnswer =
    QStringLiteral("15% de 230 é **34,5**. Se for gorjeta, o total fica R$ 264,50.");

// The body of a short e-mail: greeting, a blank line, the text, a blank line, the sign-off.
QString letter(const QString& to, const QString& text, const QString& from) {
    // The three-argument arg() fills %1, %2 and %3 in one pass, so a "%1" written inside `text` is
    // left as it is instead of being filled in again.
    return QStringLiteral("Oi %1,\n\n%2\n\nAbraço,\n%3").arg(to, text, from);
}

} // namespace

namespace {

// The island's window on a screen: the e-mail card's room there.
constexpr int kEmailRoom = NotchGeometry::kPanelSize.height();

} // namespace

// The count is 8 pill, 7 onboarding, 1 logo, 13 island, 1 drawer, 4 settings and 1 tray picture,
// 35 in all, and the list order is the order they are written in.
QList<PreviewScenes::Picture> PreviewScenes::pictures() {
    QList<Picture> out;
    // Only the stems are read here, so an invalid time is passed and the closures are never run.
    for (const PillScene& s : pill(QDateTime()))
        out << Picture{s.stem + QStringLiteral(".png"), {640, 300}, Kind::pill};
    // The index is part of the name, so the pages sort in order: "onboarding-0-welcome.png"
    // through "onboarding-6-done.png".
    const QStringList steps{"welcome", "name", "permissions", "hotkey", "ai", "google", "done"};
    for (int raw = 0; raw < steps.size(); ++raw)
        out << Picture{QStringLiteral("onboarding-%1-%2.png").arg(raw).arg(steps[raw]),
                       {780, 660},
                       Kind::onboarding};
    out << Picture{QStringLiteral("logo-estados.png"), {760, 120}, Kind::logo};
    // An empty history and a null icon function are enough here, because only the stem and the
    // height are read; the two e-mail scenes bring kEmailRoom and the rest keep 520.
    for (const NotchScene& s : notch({}, {}))
        out << Picture{s.stem + QStringLiteral(".png"), {760, s.height}, Kind::notch};
    out << Picture{QStringLiteral("historico-gaveta.png"), {700, 760}, Kind::drawer};
    // Gives "ajustes-general.png", "ajustes-ai.png", "ajustes-vocabulary.png" and
    // "ajustes-about.png".
    for (const char* section : {"general", "ai", "vocabulary", "about"})
        out << Picture{QStringLiteral("ajustes-%1.png").arg(QString::fromUtf8(section)),
                       {620, 760},
                       Kind::settings};
    out << Picture{QStringLiteral("menu.png"), {340, 460}, Kind::menu};
    return out;
}

// One value per level slot. For factor 0.6 and scale 0.8, k = 0 gives 0 and k = 1 gives |sin 0.6|
// × 0.8 ≈ 0.5646 × 0.8 ≈ 0.452. With cosine set, k = 0 gives the full scale.
QList<float> PreviewScenes::levels(double factor, float scale, bool cosine) {
    QList<float> out;
    for (int k = 0; k < AppState::kLevelCount; ++k) {
        // The sine is taken on the double angle and only its result is narrowed to float, which is
        // the precision split the header promises.
        const auto wave = float(cosine ? std::cos(factor * k) : std::sin(factor * k));
        out << std::abs(wave) * scale;
    }
    return out;
}

// The envelope rises with k while the sine makes the ripple. For example, k = 4 gives (0.3 +
// 0.7·4/32) = 0.3875 times |sin 1.8| ≈ 0.974, which is about 0.377; k = 0 is always 0.
QList<float> PreviewScenes::logoHistory() {
    QList<float> out;
    for (int k = 0; k < AppState::kLevelCount; ++k)
        out << (0.3f + 0.7f * float(k) / 32.0f) * std::abs(float(std::sin(0.45 * k)));
    return out;
}

// Entries with invalid dates are skipped. An empty history, or one with no valid date, falls back
// to the fixed UTC morning. Otherwise the newest date is turned to UTC and moved a minute on, so
// an entry at 10:00 UTC gives 10:01 UTC.
QDateTime PreviewScenes::instant(const QList<HistoryEntry>& history) {
    QDateTime newest;
    for (const HistoryEntry& e : history)
        if (e.date.isValid() && (!newest.isValid() || e.date > newest)) newest = e.date;
    if (!newest.isValid()) return QDateTime(QDate(2026, 3, 2), QTime(9, 41), Qt::UTC);
    return newest.toUTC().addSecs(60);
}

// An agent entry anywhere in the list wins over an earlier entry of another kind. An empty list
// gives nullopt even when `orFirst` is set.
std::optional<QUuid> PreviewScenes::firstAgentEntry(const QList<HistoryEntry>& entries,
                                                    bool orFirst) {
    for (const HistoryEntry& e : entries)
        if (e.kind == HistoryEntry::Kind::agent) return e.id;
    if (orFirst && !entries.isEmpty()) return entries.first().id;
    return std::nullopt;
}

// A function-local static, built once on the first call and kept until the program ends, so the
// returned reference stays valid.
const PreviewScenes::People& PreviewScenes::people() {
    static const People p{
        QStringLiteral("Rafael"),
        QStringLiteral("Rafael Monteiro"),
        QStringLiteral("rafael.monteiro@exemplo.com.br"),
        QStringLiteral("Camila"),
        QStringLiteral("Camila Duarte"),
        QStringLiteral("camila.duarte@exemplo.com.br"),
        QStringLiteral("(11) 98765-4321"),
    };
    return p;
}

// The 760 × 520 screen frame matches the island pictures' width and default height, and the 220 ×
// 38 notch is marked as hardware.
NotchGeometry PreviewScenes::notchGeometry() {
    NotchGeometry g;
    g.notchSize = QSize(220, 38);
    g.hasHardwareNotch = true;
    g.screenFrame = QRect(0, 0, 760, 520);
    return g;
}

// Only the three listening scenes capture `now`; they start listening 3, 12 and 2 seconds before
// it, so each age is fixed by the instant passed in.
QList<PreviewScenes::PillScene> PreviewScenes::pill(const QDateTime& now) {
    return {
        {QStringLiteral("1-ouvindo"),
         [now](AppState& s) {
             s.setStage(Stage::listening);
             s.setMode(VoiceMode::dictation);
             s.setListeningSince(now.addSecs(-3));
             s.setLiveText(QStringLiteral("Oi pessoal, o deploy vai ser hoje às 18h"));
             s.setLevels(levels(0.6, 0.8f));
         }},
        {QStringLiteral("2-maos-livres"),
         [now](AppState& s) {
             s.setStage(Stage::listening);
             s.setMode(VoiceMode::dictation);
             s.setHandsFree(true);
             s.setListeningSince(now.addSecs(-12));
             s.setLevels(levels(0.9, 0.6f));
         }},
        {QStringLiteral("3-agente"),
         [now](AppState& s) {
             s.setStage(Stage::listening);
             s.setMode(VoiceMode::agent);
             s.setListeningSince(now.addSecs(-2));
             s.setLiveText(QStringLiteral("Me lembra de ligar pro dentista amanhã às nove"));
             s.setLevels(levels(0.7, 0.9f, true));
         }},
        {QStringLiteral("4-processando"),
         [](AppState& s) {
             // Processing keeps the live text from listening and adds a status line above the
             // refinement.
             s.setStage(Stage::processing);
             s.setMode(VoiceMode::dictation);
             s.setStatusText(QStringLiteral("Refinando…"));
             s.setLiveText(QStringLiteral(
                 "Oi pessoal, o deploy vai ser hoje às 18h. Cada um revisa o seu PR."));
         }},
        {QStringLiteral("5-sucesso"),
         [](AppState& s) {
             // The success and error scenes set no mode, only a stage and a status text.
             s.setStage(Stage::success);
             s.setStatusText(QStringLiteral("18 palavras"));
         }},
        {QStringLiteral("6-erro"),
         [](AppState& s) {
             s.setStage(Stage::error);
             s.setStatusText(QStringLiteral("LM Studio não respondeu"));
         }},
        {QStringLiteral("7-confirmar"),
         [](AppState& s) {
             // The details are three display lines: what, when and where.
             ActionPreview action;
             action.symbol = QStringLiteral("calendar.badge.plus");
             action.title = QStringLiteral("Criar evento");
             action.details = {QStringLiteral("Reunião com o time"),
                               QStringLiteral("sexta-feira, 2 de out. às 15:00 – 16:00"),
                               QStringLiteral("📍 Escritório")};
             s.setMode(VoiceMode::agent);
             s.setPendingAction(action);
             // The stage is set last, once the pending action is in place; the answer and island
             // confirmation scenes keep the same order.
             s.setStage(Stage::confirming);
         }},
        {QStringLiteral("8-resposta"),
         [](AppState& s) {
             s.setMode(VoiceMode::agent);
             s.setAnswerText(kAnswer);
             s.setStage(Stage::answer);
         }},
    };
}

QList<PreviewScenes::NotchScene>
PreviewScenes::notch(const QList<HistoryEntry>& history,
                     const std::function<QVariant(const QString&)>& appIcon) {
    const People& p = people();
    // Wraps the lookup so a null `appIcon`, as pictures() passes, yields an empty QVariant instead
    // of a call through an empty std::function.
    auto icon = [appIcon](const QString& app) { return appIcon ? appIcon(app) : QVariant(); };
    // Built once and captured by value in the listening, working and confirming scenes, so all
    // three show the same request.
    const QString message = QStringLiteral("Manda uma mensagem pro %1 dizendo que vou me atrasar "
                                           "dez minutos")
                                .arg(p.contactFirst);
    // `orFirst` is true, so a history with no agent entry still opens its first entry on hover; an
    // empty history leaves nothing open.
    const std::optional<QUuid> hoverEntry = firstAgentEntry(history, true);
    return {
        {QStringLiteral("notch-1-parado"), [](AppState&, NotchModel&) {}},
        {QStringLiteral("notch-2-resultado-novo"),
         [](AppState& s, NotchModel&) { s.setHasUnseenResult(true); }},
        {QStringLiteral("notch-3-ditando"),
         [icon](AppState& s, NotchModel&) {
             s.setMode(VoiceMode::dictation);
             s.setTargetAppIcon(icon(QStringLiteral("notes")));
             s.setLevels(levels(0.8, 0.8f));
             s.setStage(Stage::listening);
         }},
        {QStringLiteral("notch-4-agente-ouvindo"),
         [icon, message](AppState& s, NotchModel&) {
             s.setMode(VoiceMode::agent);
             s.setTargetAppIcon(icon(QStringLiteral("messages")));
             s.setLiveText(message);
             s.setLevels(levels(0.7, 0.9f, true));
             s.setStage(Stage::listening);
         }},
        {QStringLiteral("notch-5-agente-trabalhando"),
         [message](AppState& s, NotchModel&) {
             s.setMode(VoiceMode::agent);
             s.setToolSymbol(QStringLiteral("person.crop.circle"));
             s.setStatusText(QStringLiteral("Procurando contato…"));
             s.setLiveText(message);
             s.setStage(Stage::processing);
         }},
        {QStringLiteral("notch-6-confirmar"),
         [message, p](AppState& s, NotchModel&) {
             // The same draft text goes into the action's editable field and into the state's
             // draft, so the two agree.
             const QString draft =
                 QStringLiteral("Oi %1! Vou me atrasar uns 10 minutinhos, já chego.")
                     .arg(p.contactFirst);
             ActionPreview action;
             action.symbol = QStringLiteral("message.fill");
             action.title = QStringLiteral("Enviar mensagem para ") + p.contactFull;
             action.details = {p.mobile};
             action.editableKey = QStringLiteral("text");
             action.editableValue = draft;
             s.setMode(VoiceMode::agent);
             s.setLastRequest(message);
             s.setDraftText(draft);
             s.setPendingAction(action);
             s.setStage(Stage::confirming);
         }},
        {QStringLiteral("notch-7-resposta"),
         [](AppState& s, NotchModel&) {
             s.setMode(VoiceMode::agent);
             s.setLastRequest(QStringLiteral("Quanto é 15% de 230?"));
             s.setAnswerText(kAnswer);
             s.setStage(Stage::answer);
         }},
        {QStringLiteral("notch-8-hover"), [](AppState&, NotchModel& m) { m.setHovering(true); }},
        {QStringLiteral("notch-8c-hover-pergunta"),
         [p](AppState& s, NotchModel& m) {
             m.setHovering(true);
             s.setAwaitingReply(true);
             s.setAnswerText(
                 QStringLiteral("Claro! Para qual dia você quer marcar a reunião com o %1?")
                     .arg(p.contactFirst));
         }},
        {QStringLiteral("notch-8b-hover-conversa"),
         [hoverEntry](AppState&, NotchModel& m) {
             m.setHovering(true);
             // Passes the optional through unchanged; nullopt opens no entry.
             m.setExpandedEntryID(hoverEntry);
         }},
        {QStringLiteral("notch-9-email"),
         [p](AppState& s, NotchModel&) {
             EmailDraft draft;
             // A new recipient id is made each time the closure runs.
             draft.to = {EmailRecipient{QUuid::createUuid(), p.contactFull, p.contactAddress, {}}};
             draft.subject = QStringLiteral("Re: Proposta comercial — Q4");
             draft.body = letter(p.contactFirst,
                                 QStringLiteral("Boa notícia: a proposta está aprovada! Amanhã te "
                                                "mando o contrato para assinatura."),
                                 p.userFirst);
             // Matches the first field of the original summary below, which ties the reply to the
             // message it answers.
             draft.replyToID = QStringLiteral("123");
             draft.original = EmailSummary{
                 QStringLiteral("123"),
                 QStringLiteral("%1 <%2>").arg(p.contactFull, p.contactAddress),
                 QStringLiteral("Proposta comercial — Q4"),
                 QStringLiteral("ontem, 17:42"),
                 QStringLiteral("Oi %1, segue a proposta revisada com os valores que conversamos. "
                                "Consegue me dar um retorno até amanhã?")
                     .arg(p.userFirst),
             };
             ActionPreview action;
             action.symbol = QStringLiteral("envelope.fill");
             action.title = QStringLiteral("Responder e-mail");
             action.email = draft;
             s.setMode(VoiceMode::agent);
             s.setLastRequest(QStringLiteral("Responde o %1 dizendo que a proposta tá aprovada e "
                                             "que mando o contrato amanhã")
                                  .arg(p.contactFirst));
             s.setEmailDraft(draft);
             // Only this scene sets mail accounts; the scene without an address leaves them as
             // they are.
             s.setMailAccounts({QStringLiteral("%1 <%2>").arg(p.userFull, p.userAddress)});
             s.setPendingAction(action);
             s.setStage(Stage::confirming);
         },
         kEmailRoom},
        {QStringLiteral("notch-10-email-sem-endereco"),
         [p](AppState& s, NotchModel&) {
             EmailDraft draft;
             // The recipient has only a first name and an empty address, which is the case this
             // picture shows.
             draft.to = {EmailRecipient{QUuid::createUuid(), p.contactFirst, QString(), {}}};
             draft.subject = QStringLiteral("Reunião de amanhã cancelada");
             draft.body = letter(
                 p.contactFirst,
                 QStringLiteral("A reunião de amanhã foi cancelada. Remarco na semana que vem."),
                 p.userFirst);
             ActionPreview action;
             action.symbol = QStringLiteral("envelope.fill");
             action.title = QStringLiteral("Novo e-mail");
             action.email = draft;
             s.setMode(VoiceMode::agent);
             s.setLastRequest(
                 QStringLiteral("Manda um email pro %1 dizendo que a reunião de amanhã foi "
                                "cancelada")
                     .arg(p.contactFirst));
             s.setEmailDraft(draft);
             s.setPendingAction(action);
             s.setStage(Stage::confirming);
         },
         kEmailRoom},
        {QStringLiteral("notch-11-enviado"),
         [p](AppState& s, NotchModel&) {
             s.setMode(VoiceMode::agent);
             // The success scene names the contact in its status and keeps the request that led to
             // it.
             s.setStatusText(QStringLiteral("E-mail enviado para ") + p.contactFirst);
             s.setLastRequest(QStringLiteral("Responde o %1 dizendo que a proposta tá aprovada")
                                  .arg(p.contactFirst));
             s.setStage(Stage::success);
         }},
    };
}

} // namespace nolvea

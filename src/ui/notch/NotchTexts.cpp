/*
 * Builds the island's user-facing strings from the hotkey, the state text and the action preview.
 * It also holds the small text tests that other parts use to choose what to show, such as e-mail
 * results, conversation labels and scrolling answers.
 */
#include "ui/notch/NotchTexts.h"

#include "input/HotkeyKeys.h"
#include "support/Graphemes.h"

namespace nolvea {

QString NotchTexts::keyWord(HotkeyChoice hotkey) {
    return HotkeyKeys::word(hotkey);
}

QString NotchTexts::keyCap(HotkeyChoice hotkey) {
    return HotkeyKeys::cap(hotkey);
}

QString NotchTexts::requestPlaceholder(bool awaitingReply, HotkeyChoice hotkey) {
    if (awaitingReply)
        return QStringLiteral("Responda à pergunta… ou segure ") + keyWord(hotkey) +
               QStringLiteral(" e fale");
    return QStringLiteral("Digite ou segure ") + keyWord(hotkey) + QStringLiteral(" para falar");
}

QString NotchTexts::replyPlaceholder(HotkeyChoice hotkey) {
    return QStringLiteral("Responder… ou segure ") + keyWord(hotkey) + QStringLiteral(" e fale");
}

QString NotchTexts::workingLine(const QString& liveText) {
    return liveText.isEmpty() ? QStringLiteral("…") : liveText;
}

QString NotchTexts::progressLine(const QString& statusText) {
    return statusText.isEmpty() ? QStringLiteral("Trabalhando…") : statusText;
}

std::optional<QString> NotchTexts::progressSymbol(const std::optional<QString>& toolSymbol,
                                                  bool hasTargetIcon) {
    // A tool's own symbol wins. Failing that, a target icon stands alone without a symbol; failing
    // both, sparkles are shown.
    if (toolSymbol) return toolSymbol;
    if (hasTargetIcon) return std::nullopt;
    return QStringLiteral("sparkles");
}

bool NotchTexts::resultIsEmail(const QString& statusText) {
    // This case-sensitive prefix test decides whether the result card flies the paper plane.
    return statusText.startsWith(QStringLiteral("E-mail"), Qt::CaseSensitive);
}

std::optional<QString> NotchTexts::conversationLabel(int turns) {
    // A single turn gets no label. Three turns read "Conversa · 3".
    if (turns < 2) return std::nullopt;
    return QStringLiteral("Conversa · %1").arg(turns);
}

bool NotchTexts::answerScrolls(const QString& answer) {
    // Graphemes are counted, not UTF-16 units, so an accented letter or an emoji counts once
    // toward the threshold.
    return Graphemes::count(answer) >= kAnswerScrollFrom;
}

QString NotchTexts::speechSymbol(bool speaking) {
    return speaking ? QStringLiteral("stop.fill") : QStringLiteral("speaker.wave.2.fill");
}

QString NotchTexts::speechHelp(bool speaking) {
    return speaking ? QStringLiteral("Parar de falar") : QStringLiteral("Ouvir de novo");
}

QStringList NotchTexts::visibleDetails(const ActionPreview& preview) {
    QStringList out;
    for (const QString& d : preview.details)
        if (!d.isEmpty() && d != preview.editableValue) out << d;
    return out;
}

} // namespace nolvea

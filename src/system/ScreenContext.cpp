#include "system/ScreenContext.h"

#include <vector>

namespace nolvea {

namespace {

// One kind of application and how its windows name it. `fragments` are looked for anywhere in
// the identifier; `names` are words too short or too common for that (VS Code's window class
// is "Code"), and must be the whole identifier or its last dotted part ("org.kde.konsole").
struct KindRule {
    std::vector<QLatin1String> fragments;
    std::vector<QLatin1String> names;
    const char* phrase;
};

using L = QLatin1String;

// The identifier is a window class ("Gnome-terminal", "libreoffice-writer") or a desktop entry
// ID ("org.gnome.Evolution.desktop"). Order matters: the first rule with a match wins
// ("slack.mail" is a chat).
const std::vector<KindRule>& kindRules() {
    static const std::vector<KindRule> rules{
        {{L("slack"), L("whatsapp"), L("telegram"), L("discord"), L("mobilesms"), L("messenger")},
         {L("signal"), L("signal-desktop"), L("element"), L("riot"), L("pidgin"), L("hexchat"),
          L("konversation"), L("fractal"), L("neochat"), L("polari"), L("gajim"), L("dino"),
          L("mattermost"), L("zulip"), L("teams-for-linux"), L("skypeforlinux"), L("ferdium")},
         "chat (tom conversacional)"},
        {{L("mail"), L("outlook"), L("spark"), L("thunderbird"), L("betterbird"), L("evolution")},
         {L("geary"), L("kontact"), L("balsa"), L("sylpheed"), L("trojita")},
         "e-mail"},
        {{L("xcode"),     L("vscode"),   L("cursor"),   L("terminal"),   L("iterm"),
          L("zed"),       L("vscodium"), L("code-oss"), L("jetbrains-"), L("sublime"),
          L("qtcreator"), L("kdevelop"), L("konsole"),  L("xterm"),      L("rxvt"),
          L("alacritty"), L("kitty"),    L("wezterm"),  L("tilix"),      L("terminator")},
         {L("code"),           L("code-insiders"),
          L("codium"),         L("foot"),
          L("footclient"),     L("st"),
          L("st-256color"),    L("kgx"),
          L("console"),        L("ptyxis"),
          L("blackbox"),       L("guake"),
          L("yakuake"),        L("terminology"),
          L("sakura"),         L("emacs"),
          L("gvim"),           L("neovide"),
          L("kate"),           L("geany"),
          L("builder"),        L("lapce"),
          L("android-studio"), L("codeblocks")},
         "ferramenta de programação (preserve termos técnicos em inglês)"},
        {{L("notion"), L("obsidian"), L("pages"), L("word"), L("notes"), L("libreoffice"),
          L("soffice"), L("onlyoffice"), L("joplin"), L("logseq"), L("zettlr"), L("marktext"),
          L("typora"), L("ghostwriter"), L("cherrytree"), L("xournal")},
         {L("abiword"), L("desktopeditors"), L("wps"), L("gedit"), L("texteditor"),
          L("gnome-text-editor"), L("mousepad"), L("pluma"), L("xed"), L("kwrite"), L("featherpad"),
          L("gnote"), L("tomboy"), L("apostrophe"), L("zim")},
         "documento/notas"},
    };
    return rules;
}

} // namespace

bool ScreenContext::isEmpty() const {
    return appName.isEmpty() && bundleID.isEmpty() && windowTitle.isEmpty() &&
           selectedText.isEmpty() && textBeforeCursor.isEmpty() && processID == 0;
}

QString ScreenContext::appKind() const {
    QString id = bundleID.toLower();
    if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
    const QString last = id.mid(id.lastIndexOf(u'.') + 1);
    for (const KindRule& rule : kindRules()) {
        for (QLatin1String fragment : rule.fragments)
            if (id.contains(fragment)) return QString::fromUtf8(rule.phrase);
        for (QLatin1String name : rule.names)
            if (id == name || last == name) return QString::fromUtf8(rule.phrase);
    }
    return {};
}

QString ScreenContext::textBefore(const QString& value, qint64 location) {
    const qint64 start = std::max<qint64>(location, 0);
    const qint64 end = std::min<qint64>(start, value.size());
    const qint64 from = std::max<qint64>(end - maxTextBeforeCursor, 0);
    return value.mid(qsizetype(from), qsizetype(end - from));
}

} // namespace nolvea

#include "app/AppArguments.h"

#include "app/DevFlags.h"
#include "app/HotkeyCommandLine.h"

#include <algorithm>

namespace nolvea::AppArguments {

namespace {

const QString kOnboarding = QStringLiteral("--onboarding");

// Hyphen, non-breaking hyphen, figure dash, en dash, em dash, horizontal bar, minus sign, small
// and full-width hyphen-minus: what a text view, a font or autocorrection puts for "-".
constexpr char16_t kDashes[] = {u'\u2010', u'\u2011', u'\u2012', u'\u2013', u'\u2014',
                                u'\u2015', u'\u2212', u'\uFE63', u'\uFF0D'};

// `text` with each of those made the plain hyphen a shell expects; a lone en or em dash in
// front is what autocorrection made of two.
QString plainHyphens(const QString& text) {
    QString plain = text;
    for (const char16_t dash : kDashes)
        plain.replace(QChar(dash), u'-');
    const bool joined = text.startsWith(u'\u2013') || text.startsWith(u'\u2014');
    if (joined && !plain.startsWith(u"--")) plain.prepend(u'-');
    return plain;
}

bool hasDashes(const QString& text) {
    for (const char16_t dash : kDashes)
        if (text.contains(QChar(dash))) return true;
    return false;
}

bool belongsToTheKey(const QString& argument) {
    const QString plain = plainHyphens(argument);
    return plain == u"--hotkey" || plain.startsWith(u"--hotkey=") || plain == u"--agent";
}

} // namespace

std::optional<QString> refusal(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == kOnboarding) continue;
        const QString said =
            hasDashes(argument)
                ? QStringLiteral("“%1” tem traços que não são hífens comuns; escreva %2.")
                      .arg(argument, plainHyphens(argument))
                : QStringLiteral("Opção desconhecida: “%1”.").arg(argument);
        const bool key = std::any_of(arguments.begin(), arguments.end(),
                                     [](const QString& a) { return belongsToTheKey(a); });
        return said + u'\n' + (key ? HotkeyCommandLine::usage() : DevFlags::usage());
    }
    return std::nullopt;
}

} // namespace nolvea::AppArguments

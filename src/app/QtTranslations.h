#pragma once

class QCoreApplication;

namespace nolvea::QtTranslations {

// Qt's own words (a file dialog's buttons, a field's context menu) in Brazilian Portuguese, as
// the rest of the program speaks, whatever the desktop's language. Says whether Qt's catalogue
// was found (Debian's qt6-translations-l10n); without it those words stay in English.
bool install(QCoreApplication& app);

} // namespace nolvea::QtTranslations

#include "ui/kit/widgets/ControlRules.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/PopupAccess.h"
#include "ui/kit/widgets/RadioTabStop.h"
#include "ui/kit/widgets/WheelGuard.h"

#include <QApplication>
#include <QPalette>

namespace nolvea::ControlRules {

void install(QApplication& app) {
    WheelGuard::install(app);
    FocusRing::install(app);
    RadioTabStop::install(app);
    PopupAccess::install(app);
    // A picker's pop-up is a window of its own and takes the application's colours, not its
    // window's.
    QPalette accent = QApplication::palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        accent.setColor(group, QPalette::Highlight, Brand::roxo());
        accent.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    QApplication::setPalette(accent);
}

} // namespace nolvea::ControlRules

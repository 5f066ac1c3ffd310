/*
 * Answers the front-application questions from this desktop: the snapshot comes from the screen
 * context reader, and the icon from the platform's front window reader.
 */
#include "app/DesktopFrontApplication.h"

#include "platform/FrontWindowReader.h"
#include "platform/Platform.h"
#include "system/ScreenContextReader.h"

namespace nolvea {

ScreenSnapshot DesktopFrontApplication::snapshot() {
    return ScreenContextReader::capture();
}

QVariant DesktopFrontApplication::icon(qint32 pid) {
    // A desktop without that reader gives an empty QVariant.
    const auto reader = Platform::find<FrontWindowReader>();
    return reader ? reader->applicationIcon(pid) : QVariant();
}

} // namespace nolvea

#include "app/DesktopTextPaste.h"

#include "system/TextInserter.h"

namespace nolvea {

QCoro::Task<> DesktopTextPaste::paste(QString text) {
    return TextInserter::insert(std::move(text));
}

} // namespace nolvea

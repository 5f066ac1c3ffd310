#pragma once

#include "ui/kit/tokens/SheetLook.h"

namespace nolvea {

// The sheets more than one screen draws.
namespace SheetLooks {

// The paper sheet of the site look: white, with a mist hairline inside its edge, or a
// stroke of ink when highlighted.
SheetLook folha(double radius, bool highlighted);
// The same sheet as a bare background, for content that sets its own padding and width.
SheetLook folhaFundo(double radius, bool highlighted);
// A text field's frame on a site page: white, its border turning from the field border's grey
// to purple and a little wider as `focus` goes from 0 to 1.
SheetLook siteField(double radius, double focus);

// A well on dark glass: a faint wash inside a hairline.
SheetLook glassWell(double radius);
// The same well with round ends, as the search fields are.
SheetLook glassCapsule();

} // namespace SheetLooks

} // namespace nolvea

#pragma once
// The pick-up of an element with the right mouse button, shared by the picture, hotspot and
// text face handlers.

#include <string>

#include "platform/control.h"

namespace kelvo {
class Form1;
}

namespace kelvo::canvas {

// Steps 3 to 18 of a right press on an element (its Left and Top remembered as the move
// origin, a block shift armed by Shift alone, open text edits finished, menus disabled,
// gesture mode, scroll bars hidden, pointers size-all, the element hidden and the window
// frozen into the overlay with the outline over the element's place). `element` is null for
// a member that does not exist: the steps that touch it are passed over. The caller sets the
// kind's current index (and MovedHotspotIndex) in between, through `setCurrent`.
void Pick_Up_Element(Form1& f, platform::Control* element, const std::string& kind,
                     platform::Control& fake, int Shift, void (*setCurrent)(int), int Index);

}  // namespace kelvo::canvas

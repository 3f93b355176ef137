#pragma once
// The pick-up of an element with the right mouse button, shared by the picture, hotspot and
// text face handlers.

#include <functional>
#include <string>

#include "platform/core/control.h"

namespace kelvo {
class Form1;
}

namespace kelvo::canvas {

// A right press on an element, after the steps every button takes: its Left and Top kept as
// the move origin, a block shift armed by Shift alone, open text edits finished, menus
// disabled, gesture mode, scroll bars hidden, pointers size-all, the element hidden and the
// window frozen into the overlay with the outline over the element's place. `element` gives the
// member, or null when it does not exist (it is asked again after each step that dispatches
// events, which may unload it): the steps that touch it are then passed over. `setCurrent`
// sets the kind's current index (and MovedHotspotIndex) at its place among the steps.
void Pick_Up_Element(Form1& f, const std::function<platform::Control*()>& element, const std::string& kind,
                     platform::Control& fake, int Shift, const std::function<void()>& setCurrent);

}  // namespace kelvo::canvas

#pragma once
// The palette's four tools arm the drawing of one new element of their kind.

#include <string>

namespace kelvo {
class Form1;
}

namespace kelvo::canvas {

enum class Tool { Text, Picture, Hotspot, Label };

// Arms `tool`: picks the first free index of its kind, clears the panel and the outlines,
// keeps the menus out of reach (not for labels) and freezes the window into the overlay.
// Beeps and changes nothing while a tool is armed or an element is held, and when all 9999
// members of the kind are in use.
void Arm_Tool(Form1& f, Tool tool);

// The palette (ControlPanel) is down while an element is drawn or held and comes up in front
// when the gesture ends (the release that creates the element, a drop, a tool given up,
// the held element deleted), whether or not F2 had hidden it before. While a block shift runs,
// the drops inside it leave it down: the shift shows it once, at its end.
void Show_Palette_After_Gesture(Form1& f);

// Gives up an armed tool before anything is drawn (a band being drawn is dropped): the overlay
// and outlines come down, the palette, scroll bars and menus come back, nothing is stored. Does
// nothing unless a tool is armed and no element is held.
void Disarm_Tool(Form1& f);

}  // namespace kelvo::canvas

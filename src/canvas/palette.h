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

// The palette (ControlPanel) through a gesture: the start of a drawing or a pick-up hides it and
// records whether it was shown; the end of the gesture, however it ends (the release that
// creates the element, a drop, a tool given up, the held element deleted), gives it back as it
// was, in front when shown. An open text edit that the gesture commits counts as the palette
// shown, as the commit shows it. While a block shift runs, the pick-ups and drops inside it keep
// the record of the shift's own pick-up and give nothing back: the shift does, once, at its end.
// An end without a record shows the palette.
void Take_Palette_For_Gesture(Form1& f, bool commitsEdits);
// True when the palette was given back shown. Given back hidden, it is not shown by the next
// canvas release either (ShowPanelOnGridMouseUp cleared).
bool Give_Back_Palette(Form1& f);

// Gives up an armed tool before anything is drawn (a band being drawn is dropped): the overlay
// and outlines come down, the palette, scroll bars and menus come back, nothing is stored. Does
// nothing unless a tool is armed and no element is held.
void Disarm_Tool(Form1& f);

}  // namespace kelvo::canvas

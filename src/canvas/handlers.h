#pragma once
// Canvas editing's handlers: the palette, the overlay gestures (press, move, release), the
// picture and hotspot pointer handlers, the canvas pointer handlers, the canvas keyboard,
// horizontal scrolling and the block shift's place in the drop; the installation of all of them.
//
// The handlers themselves are members of Form1 (form1.h) and are defined in this folder:
//   palette.cpp          LabelRTB_Click, LabelPic_Click, LabelHotspot_Click, LabelLab_Click
//   overlay.cpp          PictureFake_MouseDown, PictureFake_MouseMove, PictureFake_MouseUp
//   element_handlers.cpp Pic_MouseDown/Move/Up, Pic_DblClick, Hotspot_MouseDown/Move/Up
//   canvas_handlers.cpp  PictureGrid_MouseDown, PictureGrid_MouseMove, PictureGrid_MouseUp
//   keyboard.cpp         Form_KeyDown
//   hscroll.cpp          HScroll1_Change, HScroll1_Scroll
// Like every handler they report nothing: a step that cannot act (a missing member, a file
// that cannot be written) is passed over and the rest of the handler still runs.

#include <functional>
#include <string>
#include <vector>

namespace kelvo {
class Form1;
}

namespace kelvo::canvas {

// Connects every Form1 handler of canvas editing to its control's event (the program's list of
// installations calls it for every Form1 it makes, before the Load event).
void Install(Form1& f);
// The handlers listed above only (Install_Text_Label_And_Scroll_Handlers has the rest).
void Install_Gesture_Handlers(Form1& f);

// The position readout's text: "px,py", each twip value rounded to the nearest whole number
// (halves to even) and divided by 15 with the remainder dropped. 22.5, 37.5 gives "1,2".
std::string Pixel_Readout(double xTwips, double yTwips);

// The first index 1..9999 for which `isFree(i)` holds (the member is missing or hidden);
// 0 when none does, that is when all 9999 members are in use.
int First_Free_Index(const std::function<bool(int)>& isFree);

// Names (leaves) of the files of the pictures folder that belong to picture `index`: they match
// "*.jpg;*.gif;*.png;*.bmp" and the part before their first "_" has the numeric value `index`.
std::vector<std::string> Picture_Files_Of_Index(const std::string& picturesFolder, int index);

}  // namespace kelvo::canvas

#pragma once
// Canvas editing's module procedures: the grid and its snaps, the scroll-bar layout, the frozen
// overlay and the faces of elements, showing elements and their layer order, ending open text
// edits, and the block shift.
//
// These are module procedures without arguments or results: they work on Form1 (Forms().Form1())
// and the shared state S() directly, as the handlers that call them do. None reports an error
// or throws: a missing control-array member is passed over and the procedure goes on.

namespace kelvo {
class Form1;
}

namespace kelvo::canvas {

// ---- grid and snap to grid -------------------------------------------------------------------

// Draws the 120-twip grid over whatever PictureGrid's image holds (dark grey every 1200 twips).
void Draw_Grid();
// After a draw, when Options > Snap to Grid > Draw is checked: puts the new element (or, for a
// label, only FakeShape) on the grid, edges 15 twips past their grid lines, at least 45 twips.
// Spends one event wait of 1000 dispatches first, checked or not.
void Snap_Drawn_Element_To_Grid();
// At a drop, when Snap to Grid > Move is checked and no edge resize is under way: moves the
// current element's Left and Top onto the nearest grid lines (FakeShape follows). Event wait first.
void Snap_Moved_Element_To_Grid();
// At the end of an edge drag, when Snap to Grid > Re-Size is checked: rounds FakeShape only;
// the element takes it at the drop. Event wait first.
void Snap_Resized_Element_To_Grid();
// When Snap to Grid > Paste is checked: PasteX, PasteY := GridClickX, GridClickY on the grid.
void Snap_Paste_Position_To_Grid();

// ---- scroll bars and canvas layout ------------------------------------------------------------

// Records the window size (SavedFormWidth/Height), grows the canvas to the area between the bars
// when the client area is larger (with its grid, and wallpaper when set), places the scroll bars
// on the client area's right and bottom edges, the readout holders and the corner cover, and sets
// both scroll ranges. Showing the bars is left to the caller.
void Layout_Scroll_Bars();

// ---- overlay capture and element faces --------------------------------------------------------

// Freezes the window into PictureFake (the client area at the overlay's top-left) and shows it.
// While a FrozenImageKept lives and the overlay is up, it does nothing: the overlay keeps the
// image it shows.
void Capture_Canvas_To_PictureFake();
// For a run of pick-ups under one frozen image (the block shift's re-selection): the image the
// first of them showed stays, and no pick-up draws the whole window again.
class FrozenImageKept {
public:
    FrozenImageKept();
    ~FrozenImageKept();
    FrozenImageKept(const FrozenImageKept&) = delete;
    FrozenImageKept& operator=(const FrozenImageKept&) = delete;
};
// Gives Hotspot(CurrentHotspotIndex) the hatch cut to the size of Hotspot(MovedHotspotIndex).
void Paint_Hotspot_Crosshatch();
// Puts every visible hotspot back to transparent, up to the first existing hidden one.
void Make_Hotspots_Transparent();
// Tints every untinted text face whose text is not blank.
void Tint_Filled_Text_Boxes();
// Untints the text face under the mouse (HoverElementIndex) after retinting the others.
void Untint_Hovered_Text_Box();
// Empties text elements whose text is only line breaks, and untints them.
void Clear_Blank_Text_Boxes();
// Gives every picture element its plain background (button face).
void Reset_Picture_Backgrounds();

// ---- showing elements, layer order, ending text edits ------------------------------------------

// Makes every text face, picture and hotspot visible again (labels and editors untouched).
void Show_All_Elements();
// Pictures at the bottom, text faces above them, hotspots on top; within a kind by index.
void Normalise_Layer_Order();
// Commits every text element being edited (face hidden, editor shown); EditBusy meanwhile.
void Finish_Text_Editing();
// Before a command that rebuilds, writes or leaves the page: commits the open text edits as
// Finish_Text_Editing does (each commit takes a step) and shows the control panel again, since
// the edit is over. True when none was open or a step was stored; false when none was (the user
// has been told why): the command then leaves the page as it is.
bool Finish_Open_Edits();

// ---- block shift ---------------------------------------------------------------------------------

// At a block-shift drop: moves every visible text face, picture and hotspot whose Top is at or
// below MoveOriginTop by the drop's displacement, lists them in shifttexts.txt,
// shiftpictures.txt and shifthotspots.txt, and sets BlockShiftRunning (left set).
void Shift_Elements_Below_Line();
// Reads the three lists back and picks up and drops each listed element once.
// Ends a list at its end or at the first line that cannot be read.
void Reselect_Shifted_Elements();

// ---- installation ----------------------------------------------------------------------------------

// Connects the text face and label mouse events and the vertical scroll bar's handlers to their
// controls' events on f (Install in handlers.h connects them with all the others).
void Install_Text_Label_And_Scroll_Handlers(Form1& f);

}  // namespace kelvo::canvas

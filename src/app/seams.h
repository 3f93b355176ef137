#pragma once
// Module procedures of other subsystems that the main window shell calls. Their owners define
// them in their own folders (in the editor, through KELVO_EDITOR_SOURCES); seams.cpp holds
// weak stand-ins that do the least the shell relies on until then.

namespace kelvo::snapshots {
// Disables the five undo menus and nothing else.
void Disable_Undo_Menus();
}  // namespace kelvo::snapshots

namespace kelvo::canvas {
// Records the window size, places the scroll bars, readouts and corner cover, sets the ranges.
void Layout_Scroll_Bars();
// Draws the grid on PictureGrid.
void Draw_Grid();
// Brings pictures, then text elements, then hotspots to the front.
void Normalise_Layer_Order();
}  // namespace kelvo::canvas

namespace kelvo::output {
// Writes the header files from the header panel.
void Save_Header_Info();
// Shows the optional canvas background named after the program file.
void Load_Background_Wallpaper();
}  // namespace kelvo::output

namespace kelvo::reader {
// Loads the page at LoadPagePath (returns at once unless PageLoadPending is 1).
void Load_Webpage();
// Fills the save settings from the loaded page.
void Set_Save_Defaults_From_Loaded_Page();
}  // namespace kelvo::reader

#pragma once
// The page commands around the page formats: Save, Save As and its save tray, Exit, Preview,
// the header panel, the background colour, the wallpaper and MHT export.
//
// Every handler reports its own failures in a message box and goes on; nothing is thrown out of
// them. A save that could not write the page keeps PageModified at 1, so Exit, New and Load
// (which test that flag after Save_Click) stay with the page. Save, Save As, the tray's Save,
// Exit and Export first finish the text edits in progress, as steps (canvas::Finish_Open_Edits),
// and change nothing when the typing could not be stored.

#include <string>

namespace kelvo {
class Form1;
class Form3;
}  // namespace kelvo

namespace kelvo::page {

// Connects the handlers this folder owns on Form1: Save, Save As, Exit, Preview, Header... and
// its OK and Cancel, Webpage Background Colour..., Wallpaper..., No Wallpaper, Export as MHT...
void Install(Form1& f);
// Connects the save tray's handlers on Form3: its Save and Cancel, See Webs and See All Files.
void Install(Form3& f);

// For Save, the save tray and Export, before they write: when the last change could not be
// stored as a step (a full disk), it is stored now (snapshots::Store_Missed_Step), so that what
// is written is what the canvas shows. False when it still cannot be: the user is told that
// `notDone` ("The webpage was not saved"), why, and to `again` ("save") once there is room, or
// once the change under way on the canvas (a page load, a block shift, an undo) is done.
bool Canvas_Stored_Before_Writing(const std::string& notDone, const std::string& again);

// The five page file settings (PageFolder, SavePageName, SavePagePath, UseUploadFolder,
// PicturesFolderName) copied to their Backup* variables and back; Save As backs them up and the
// tray's Cancel restores them.
void Backup_Page_File_Settings();
void Restore_Page_File_Settings();
// The Enabled state of Form1's twelve top menus copied to the SavedEnabled* variables (the
// menus unchanged) and back.
void Save_Menu_States();
void Restore_Menu_States();

}  // namespace kelvo::page

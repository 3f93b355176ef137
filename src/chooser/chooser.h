#pragma once
// The chooser window (Form3) and picture import: the drive, folder and file lists with their
// remembered folders, the preview of a clicked file, Select Pic (a picture element's picture or
// the page's wallpaper), and the conversion of BMP pictures by Options > Save BMPs As.
// Everything runs on the window thread; failures are reported to the user here and nothing is
// thrown out of these calls or the handlers.
//
// Driven from code (the snapshot rebuild, the page reader, the paste): set Form3's caption,
// lists and the shared variables (ChosenFilePath, PngSourcePath, PageLoadPending, ...), then call
// Forms().Form3().File1_MouseDown(0, 0, 0, 0) and Forms().Form3().Command1_MouseUp(0, 0, 0, 0).
// Select Pic unloads the window after the import, except during a page load (PageLoadPending 1):
// the page reader keeps it for its next picture and unloads it after the last.

#include <cstdint>
#include <string>

namespace kelvo {
class Form3;
}

namespace kelvo::chooser {

// The three captions that are the chooser's modes.
inline constexpr const char* PictureCaption = " Choose Picture";
inline constexpr const char* WallpaperCaption = " Choose Wallpaper Motif";
inline constexpr const char* SaveCaption = "SAVE Webpage AS";
// Colour the PNG preview is blended over.
inline constexpr int32_t PreviewKeyColour = 0x8DA4F0;  // RGB(240, 164, 141) as &H00BBGGRR

// The name a chosen picture keeps in the working area: the leaf of path (after its last '/' or
// '\\') without its last four characters, less a leading "<picIndex>_a_" or "<picIndex>_n_",
// its control characters made '_' (PlainFileName: a page names the copy as it stands).
// "/photos/sunset.jpg", 3 -> "sunset"; ".../3_n_sunset.png", 3 -> "sunset";
// "12_a_logo.gif", 1 -> "12_a_logo". Never fails.
std::string Import_Base_Name(const std::string& path, int16_t picIndex);

// How the last Select Pic ended: it took its picture, did nothing, or refused a picture that
// could not be read (or decoded) or copied into the working area. The element or the wallpaper is
// then as it was. Outside a page load the user was told; during one (PageLoadPending 1) nothing
// is said here, so that the page reader can say every refusal of the load in its one message.
enum class ImportEnd { Taken, NothingDone, Unreadable, NotCopied };
struct ImportOutcome {
    ImportEnd end = ImportEnd::NothingDone;
    int error = 0;  // NotCopied: why the copy failed (an errno value: ENOSPC for a full disk)
};
ImportOutcome Last_Import();
// Last_Import() ended Taken.
bool Last_Import_Taken();

// Re-reads the remembered folder of the present mode (DirInUse_pictures.txt or
// DirInUse_wallpaper.txt) and points the hidden lists Drive2/Dir2/File2 at it; an empty or
// missing remembered folder leaves the file created empty. The visible lists are untouched.
void Load_Chooser_Folder();
// Cancel and Esc: Load_Chooser_Folder and nothing else.
void Restore_Chooser_Folder();

// Points the chooser's lists at `folder`: the hidden drive, folder and file lists, which refuse
// a folder that is gone and keep theirs, then the visible ones after them.
void Point_Chooser_At(Form3& f, const std::string& folder);
// The file list shows picture files only (PicturePattern), with the picture option ticked.
void List_Picture_Files(Form3& f);

// Converts the BMP ConvertSourcePath by the first checked of Options > Save BMPs As "JPG", "GIF",
// "PNG" into App.Path/temp.jpg, temp.gif or temp.png, setting ConvertExtension and
// ConvertTargetPath. The old target is removed first, so after a failure the target does not
// exist (and the user was told). With none of the three checked nothing changes.
// Returns true when a target was written (or nothing was asked), false when a conversion failed.
bool Save_Temp_Picture();
bool Save_Temp_JPG();
bool Save_Temp_GIF();
bool Save_Temp_PNG();
// The JPEG conversion with the quality of Form1.labJPGQuality and the progressive flag of
// Form1.chkProgressive; hides Form1.PictureJPGOptions. Messages on failure, as the user saw them.
bool Do_JPG_Save();

// The PNG at path decoded into f.PicturePreview over the key colour, at the picture's own size
// (the box's frame added), and copied into f.PicturePreviewCutout at that size: how the preview
// shows a PNG the user clicks. False, with nothing said, when the file is no PNG, is larger than
// the canvas (checked before anything is decoded) or fails to decode.
bool Draw_Preview(Form3& f, const std::string& path);
// The same for a PNG of a page, as the page reader and the snapshot rebuild show it: refused
// before decoding only when it has more pixels than a picture may hold. The canvas grows with
// the window and never shrinks, so a PNG chosen on a wide canvas may be wider than the canvas
// that loads the page (a window not yet laid out, or smaller); it still comes back.
bool Draw_Page_Png(Form3& f, const std::string& path);

// True for a picture of this size that is not to be stored (the paste asks before it stores one): more
// pixels than a picture may hold (shared/picture_header.h), or larger than the canvas while Save BMPs As
// turns it into a PNG (the preview refuses such a PNG: it could not be shown again). Every other picture
// is stored and shown at its size.
bool Picture_Size_Refused(int widthPx, int heightPx);

// Connects the chooser's handlers of f (not those of the save tray).
void Install(Form3& f);

}  // namespace kelvo::chooser

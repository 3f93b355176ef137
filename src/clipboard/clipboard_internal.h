#pragma once
// Steps shared by the files of the element clipboard; not for other subsystems.

#include <optional>
#include <string>

#include "platform/pictures/picture.h"

namespace kelvo {
class Form1;
}

namespace kelvo::clipboard {

// The key the sticky Ctrl state lets through to an action.
enum class ClipKey { None, V, X, C };

// The sticky Ctrl dispatch: Ctrl arms when not armed; V (and X, C where `handlesXC`) while
// armed disarms and names its action; every other key leaves the state as it is.
ClipKey Sticky_Ctrl_Dispatch(int KeyCode, bool handlesXC);

// ---- cut and copy ----------------------------------------------------------------------------
void Cut_Hotspot(Form1& f, int Index);
void Copy_Hotspot(Form1& f, int Index);
void Cut_Text(Form1& f);
void Copy_Text(Form1& f, int Index);
void Cut_Picture(Form1& f, int Index);
void Copy_Picture(Form1& f, int Index);

// ---- paste -----------------------------------------------------------------------------------
void Paste_On_Canvas(Form1& f);
void Paste_Into_Picture(Form1& f, int Index);

// ---- shared steps ------------------------------------------------------------------------------
// File, Preview, Options and the three undo menus left of the counter: off after a cut, on again
// at a paste.
void Set_Cut_Menus(Form1& f, bool enabled);
// The picture on the system clipboard; nullopt when it holds none.
std::optional<platform::Picture> Clipboard_Picture();
// Deletes the files of pictures/ (pattern "*.jpg;*.gif;*.png;*.bmp") whose text before the
// first "_" is `index` in decimal, but the file at `keep` (a path; "" keeps none).
void Delete_Picture_Files_Of_Index(int index, const std::string& keep = "");
// The paste after a cut: the cut picture's file goes, unless it belongs to `keptIndex` now.
void Delete_Pending_Cut_File(int keptIndex);
// Pic(index) takes the pasted picture, stored by the Save BMPs As choice: in BMP mode as
// pictures/<index><marker>clipboard.bmp, else imported through the chooser from
// pictures/clipboard.bmp. The file is written before the element changes; its size stays unless
// Picture Autosize is checked. False when the picture could not be stored (a full disk): the
// user is told, and the element and its files are as they were.
bool Paste_Picture_Into(Form1& f, int index, const platform::Picture& pic);

// Module state: whether the pending picture cut really took a picture (a cut also counts as
// pending when the clipboard held text and nothing was taken).
struct CutState {
    bool cutTookPicture = false;
};
CutState& Cut();

}  // namespace kelvo::clipboard

#pragma once
// The element clipboard: whole elements cut, copied and pasted with Ctrl+X, Ctrl+C and Ctrl+V on
// hotspots, text faces, pictures and the bare canvas, and the Edit menu's Cut, Copy and Paste.
//
// The handlers are members of Form1 (form1.h), defined in this folder and connected by Install:
//   keys.cpp       Hotspot_KeyDown, RTB_KeyDown, Pic_KeyDown, PictureGrid_KeyDown (one sticky
//                  Ctrl state, S().CtrlKeyArmed, shared by the four)
//   cut_copy.cpp   the cut and copy of each kind
//   paste.cpp      the paste on the canvas and into a picture, Paste_Clipboard_Picture
//   edit_menu.cpp  Cut_Click, Copy_Click, Paste_Click
// What a cut or copy leaves is the clipboard record in S() (CopiedWidth ... ClipboardText), the
// system clipboard and the clone pictures clone_picture.bmp and clone_maskpicture.bmp.
// Like every handler they throw nothing; a step that cannot act (a missing member) is passed
// over and the rest still runs. A paste that finds every index 1..9999 of its kind taken beeps
// and creates nothing. A paste whose picture or hotspot link cannot be written into the working
// area (a full disk) is refused with a message: the canvas, the working files and a cut waiting
// for its paste stay as they were. A text is pasted as a commit is made (editing::Commit): files
// that cannot be written are kept and written once there is room.

#include <functional>
#include <string>

namespace kelvo {
class Form1;
}

namespace kelvo::clipboard {

// Connects the four key handlers and the Edit menu's Cut, Copy and Paste on f.
void Install(Form1& f);

// Imports App.Path/pictures/clipboard.bmp into Pic(CurrentPicIndex) through the chooser's Select
// Pic, then deletes clipboard.bmp and writes the remembered picture folder back to
// DirInUse_pictures.txt as it was before. True when the picture was imported; nothing is when
// the chooser cannot be driven or refuses it (it tells the user why).
bool Paste_Clipboard_Picture();

// The name of picture `index`'s file from its first "_" on ("_a_photo.jpg" for 12_a_photo.jpg):
// the first name in list order of the pictures folder (pattern "*.jpg;*.gif;*.png;*.bmp") whose
// leading number before its "_" is `index`; "" when none matches; `previous` when the folder
// lists no picture at all.
std::string Picture_Name_Tail(const std::string& picturesFolder, int index, const std::string& previous);

// The rich-text editors of text elements as the clipboard uses them; by default Form1's RTBReal,
// with the commit raised as the editor's double-click. Tests may put their own in.
struct TextEditorPort {
    // Whether text element Index has an editor.
    std::function<bool(int Index)> Exists;
    // Whether its editor is shown (the element is being edited).
    std::function<bool(int Index)> Visible;
    // Its rich text as RTF; "" when it has no editor.
    std::function<std::string(int Index)> Rtf;
    // Loads editor Index (hidden) when it is missing; true when it exists afterwards.
    std::function<bool(int Index)> Load;
    // Places editor Index, gives it the RTF, shows it and brings it to the front.
    std::function<void(int Index, float Left, float Top, float Width, float Height, const std::string& rtf)>
        Open;
    // Unloads editor Index.
    std::function<void(int Index)> Unload;
    // Commits the element, as a double-click on its editor does (RTBReal_DblClick).
    std::function<void(int Index)> Commit;
};
TextEditorPort& TextEditors();

}  // namespace kelvo::clipboard

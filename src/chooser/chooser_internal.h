#pragma once
// Helpers shared by the chooser's files (not for other subsystems).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "codecs/cgdiplus.h"
#include "platform/pictures/picture.h"

namespace kelvo {
class Form1;
class Form3;
}  // namespace kelvo

namespace kelvo::chooser {

// The file selected in the chooser's lists: Dir1.Path, a separator, File1.FileName. With no
// file selected the path ends in the separator.
std::string SelectedFilePath(const Form3& f);
// LCase of the last four characters.
std::string LastFourLower(const std::string& path);
// The chooser's picture writer, created with the window (made when missing).
codecs::cGdiPlus& Gdip();
void ReleaseGdip();
// File, Preview, Options and the undo menus enabled again.
void Enable_Main_Menus(Form1& f);
// The picture at path as the platform loads it (nullopt when it cannot be loaded); the copy the preview
// loaded when the file is unchanged since. keep: kept for the next call (the preview), otherwise let go
// (Select Pic).
std::optional<platform::Picture> Load_Chosen_Picture(const std::string& path, bool keep);
void Forget_Chosen_Picture();
// Wider or taller than the canvas: the size the PNG preview refuses.
bool Larger_Than_Canvas(int64_t widthPx, int64_t heightPx);
// The message that the picture at path could not be loaded, with the reason: the file is not there,
// may not be read by the user, or cannot be read; "... It might be too big." when its header declares
// more pixels than a picture may hold; a BMP that ends before its pixels do; else that it holds no
// picture the editor can read. Nothing else changes.
void Tell_Picture_Not_Loaded(const std::string& path);
// The converters' source ConvertSourcePath as the platform loads it; nullopt, after the default pointer and
// Tell_Picture_Not_Loaded, when it cannot be loaded.
std::optional<platform::Picture> Load_Convert_Source();
// The message that a picture cannot be loaded as it might be too big.
void Tell_Picture_Too_Big();
// The PNG preview into PicturePreview / PicturePreviewCutout / Image1; false after the refusal.
bool Preview_Png(Form3& f);

}  // namespace kelvo::chooser

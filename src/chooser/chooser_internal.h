#pragma once
// Helpers shared by the chooser's files (not for other subsystems).

#include <memory>
#include <optional>
#include <string>

#include "codecs/cgdiplus.h"
#include "platform/picture.h"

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
// The picture at path as the platform loads it, nullopt when it is larger than the canvas; the copy the
// preview loaded when the file is unchanged since. keep: kept for the next call (the preview), otherwise let
// go (Select Pic).
std::optional<platform::Picture> Load_Chosen_Picture(const std::string& path, bool keep);
void Forget_Chosen_Picture();
// The PNG preview into PicturePreview / PicturePreviewCutout / Image1; false after the refusal.
bool Preview_Png(Form3& f);

}  // namespace kelvo::chooser

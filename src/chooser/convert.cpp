// BMP conversion by Options > Save BMPs As: JPEG with the quality and progressive choice, GIF
// with a palette made for the picture, PNG through the chooser's picture writer. Each removes
// its old target first, so a failed conversion never leaves an earlier file to be imported.

#include <optional>
#include <string>

#include "chooser/chooser.h"
#include "chooser/chooser_internal.h"
#include "codecs/picture_box_surface.h"
#include "forms/forms.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "platform/pictures/picture_writers.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/picture_header.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::chooser {

namespace {

constexpr const char* SaveError = "There was an error saving this file.";

std::string Fresh_Target(const std::string& leaf) {
    State& s = S();
    s.ConvertTargetPath = AppPath(leaf);
    KillFile(s.ConvertTargetPath);
    return s.ConvertTargetPath;
}

}  // namespace

// The picture to convert; nullopt, the user told that it cannot be loaded, when it cannot. A failed
// load is no failed save, and is not reported as one.
std::optional<platform::Picture> Load_Convert_Source() {
    const std::string& source = S().ConvertSourcePath;
    auto pic = platform::LoadPicture(source);
    if (pic && !pic->empty()) return pic;
    platform::Screen::setMousePointer(platform::vbDefault);
    Tell_Picture_Not_Loaded(source);
    return std::nullopt;
}

namespace {

// Stored as a PNG larger than the canvas, the picture could not be shown again: the preview refuses
// such a PNG. Told from the header, before the picture is decoded.
bool Too_Large_For_A_Png(const std::string& source) {
    const auto size = ReadPictureHeaderSize(source);
    return size && Larger_Than_Canvas(size->width, size->height);
}

}  // namespace

bool Save_Temp_Picture() {
    Form1& main = Forms().Form1();
    State& s = S();
    if (main.JPG.Checked()) {
        s.ConvertExtension = ".jpg";
        return Save_Temp_JPG();
    }
    if (main.GIF.Checked()) {
        s.ConvertExtension = ".gif";
        return Save_Temp_GIF();
    }
    if (main.PNG.Checked()) {
        s.ConvertExtension = ".png";
        return Save_Temp_PNG();
    }
    return true;
}

bool Save_Temp_JPG() {
    Fresh_Target("temp.jpg");
    return Do_JPG_Save();
}

bool Do_JPG_Save() {
    Form1& main = Forms().Form1();
    State& s = S();
    main.PictureJPGOptions.setVisible(false);
    platform::Screen::setMousePointer(platform::vbHourglass);
    KillFile(s.ConvertTargetPath);
    const int quality = CInt(Val(main.labJPGQuality.Caption()));
    const bool progressive = main.chkProgressive.Value() == 1;
    const auto pic = Load_Convert_Source();
    if (!pic) return false;
    const platform::WriteResult result = platform::WriteJpeg(*pic, s.ConvertTargetPath, quality, progressive);
    if (result == platform::WriteResult::CannotCreate)
        platform::MsgBox("Unable to create the file.", platform::vbCritical, "ISOpenFileDest Failed");
    else if (result == platform::WriteResult::Failed)
        platform::MsgBox(SaveError, platform::vbInformation, "ISWriteJPG Failed");
    platform::Screen::setMousePointer(platform::vbDefault);
    platform::Beep();
    return result == platform::WriteResult::Ok;
}

bool Save_Temp_GIF() {
    State& s = S();
    Fresh_Target("temp.gif");
    const auto pic = Load_Convert_Source();
    if (!pic) return false;
    const platform::WriteResult result = platform::WriteGif(*pic, s.ConvertTargetPath);
    if (result == platform::WriteResult::CannotCreate)
        platform::MsgBox("Unable to create the file.", platform::vbCritical);
    else if (result == platform::WriteResult::Failed)
        platform::MsgBox(SaveError, platform::vbInformation);
    return result == platform::WriteResult::Ok;
}

bool Save_Temp_PNG() {
    const std::string target = Fresh_Target("temp.png");
    Forms().Form3().Do_PNG_Save();
    return FileExists(target);
}

}  // namespace kelvo::chooser

namespace kelvo {

namespace ch = kelvo::chooser;

void Form3::Do_PNG_Save() {
    State& s = S();
    KillFile(s.ConvertTargetPath);
    if (ch::Too_Large_For_A_Png(s.ConvertSourcePath)) {
        platform::Screen::setMousePointer(platform::vbDefault);
        return ch::Tell_Picture_Too_Big();
    }
    const auto pic = ch::Load_Convert_Source();
    if (!pic) return;
    PicturePreview.setAutoSize(true);
    PicturePreview.setPicture(*pic);
    PicturePreview.setAutoSize(false);
    platform::DoEvents();
    codecs::PictureBoxSurface surface(PicturePreview);
    if (!ch::Gdip().PictureBoxToFile(&surface, s.ConvertTargetPath, 85)) platform::Beep();
}

}  // namespace kelvo

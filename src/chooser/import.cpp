// Select Pic: the chosen file becomes the picture of picture element CurrentPicIndex or the
// page's wallpaper; one snapshot per import. Driven by the user and, with zero arguments and
// preset shared variables, by the snapshot rebuild, the page reader and the paste.

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "chooser/chooser.h"
#include "chooser/chooser_internal.h"
#include "codecs/decode_error.h"
#include "codecs/load_png.h"
#include "codecs/picture_box_surface.h"
#include "forms/forms.h"
#include "page/wallpaper.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_names.h"
#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/paths.h"
#include "shared/picture_header.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo::chooser {

namespace {

namespace fs = std::filesystem;

bool Is_Import_Mode(const std::string& caption) {
    return caption == PictureCaption || caption == WallpaperCaption;
}

bool Same_File(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// Copies source to target, beside and renamed; a copy onto itself is no copy. False when the
// copy could not be written whole (a full disk): the target is then as it was.
bool Copy_Into_Place(const std::string& source, const std::string& target) {
    if (Same_File(source, target)) return true;
    return CopyFileBeside(source, target, LinkAtTarget::Replace);
}

// The element's files in pictures/: names holding "_" whose text before the first "_" is the
// element's index, compared as text (pass 1) or by number (pass 2). The file just copied stays.
void Clear_Element_Files(int16_t index, bool byNumber, const std::string& keep) {
    const std::string folder = AppPath("pictures");
    const std::string indexText = std::to_string(index);
    for (const std::string& name : ListFiles(folder, PicturePattern)) {
        const auto cut = name.find('_');
        if (cut == std::string::npos) continue;
        const std::string prefix = name.substr(0, cut);
        const bool own = byNumber ? Val(prefix) == double(index) : prefix == indexText;
        const std::string path = JoinPath(folder, name);
        if (own && !Same_File(path, keep)) KillFile(path);
    }
}

// The remembered-folder file holds `folder` afterwards. It is written only when it holds
// something else: a file rewritten in place costs the file system far more than its reading.
void Remember_Folder(const std::string& file, const std::string& folder) {
    const std::string bytes = PrintLine(folder);
    std::error_code ec;
    if (!fs::is_symlink(file, ec) && ReadWholeFile(file) == bytes) return;
    WriteWholeFile(file, bytes);
}

// How the last Select Pic ended (Last_Import).
ImportOutcome& Outcome() {
    static ImportOutcome outcome;
    return outcome;
}

// During a page load the reader says every refusal of the load at once: nothing is told here.
void Refuse_Picture(const std::string& path, bool reader) {
    Outcome() = {ImportEnd::Unreadable, 0};
    platform::Screen::setMousePointer(platform::vbDefault);
    if (!reader) Tell_Picture_Not_Loaded(path);
}

// A picture that could not be copied into the working area is not imported: the canvas would
// show what no step, page or archive can hold. `error`: the copy's errno.
void Refuse_Copy(const std::string& folder, int error, bool reader) {
    Outcome() = {ImportEnd::NotCopied, error};
    platform::Screen::setMousePointer(platform::vbDefault);
    if (reader) return;
    platform::MsgBox(
        "The picture could not be copied into " + folder + " (is the disk full?), so it was not imported.",
        platform::vbOKOnly | platform::vbExclamation);
}

void Final_Steps(Form1& main) {
    Outcome() = {ImportEnd::Taken, 0};
    Enable_Main_Menus(main);
    snapshots::Take_Snapshot();
    platform::Screen::setMousePointer(platform::vbDefault);
}

// The chooser goes after an import, except during a page load: the reader imports picture
// after picture through it and unloads it once after the last (a window built and released per
// picture would pile up until the load ends).
void Unload_Chooser_Unless_Reader(bool reader) {
    if (!reader) Forms().Form3.UnloadForm();
}

// The name and type of a copy in a working folder, for `path` handed over with the type `ext`:
// that type, when the folders list it (PicturePattern), after Import_Base_Name's name; else the
// type the file's bytes show, after its whole name (a page's a.bmp.part that holds a BMP is kept
// as a.bmp.part.bmp): a copy of another type would be listed by no step, page or archive. A file
// whose bytes show no picture keeps the type handed over.
struct Stored_Name {
    std::string name, ext;
};

Stored_Name Name_To_Store(const std::string& path, const std::string& ext) {
    const int16_t index = S().CurrentPicIndex;
    const std::string lower = LCase(ext);
    if (lower == ".jpg" || lower == ".gif" || lower == ".png" || lower == ".bmp")
        return {Import_Base_Name(path, index), ext};
    if (const auto type = PictureFileType(path)) return {Import_Base_Name(path + *type, index), *type};
    return {Import_Base_Name(path, index), ext};
}

// ---- wallpaper ------------------------------------------------------------------------------

// W2: the file to copy and its extension; a BMP is converted unless Save BMPs As says "BMP".
// False when a conversion failed (the converter told the user).
bool Prepare_Wallpaper_File(Form1& main) {
    State& s = S();
    const std::string ext = LastFourLower(s.WallpaperFileName);
    s.ConvertSourcePath = s.WallpaperFileName;
    if (ext != ".bmp") {
        s.ConvertExtension = ext;
        return true;
    }
    // Kept as a BMP when "BMP" is checked, or when no conversion is asked for.
    s.ConvertExtension = ".bmp";
    s.ConvertTargetPath = s.WallpaperFileName;
    if (main.BMP.Checked()) return true;
    if (!Save_Temp_Picture()) return false;
    s.WallpaperFileName = s.ConvertTargetPath;
    return true;
}

void Import_Wallpaper(Form3& f, Form1& main, bool reader) {
    State& s = S();
    if (!reader) s.WallpaperFileName = SelectedFilePath(f);
    if (!Prepare_Wallpaper_File(main)) {
        platform::Screen::setMousePointer(platform::vbDefault);
        return;
    }
    const bool png = LastFourLower(s.WallpaperFileName) == ".png";
    std::optional<platform::Picture> tile;
    if (png) {
        tile = f.PicturePreview.Image();
    } else {
        tile = platform::LoadPicture(s.WallpaperFileName);
        if (!tile) return Refuse_Picture(s.WallpaperFileName, reader);
    }
    // The copy is made aside first: the chosen file may lie in wallpaper/ itself.
    const std::string folder = AppPath("wallpaper");
    const Stored_Name stored = Name_To_Store(s.ConvertSourcePath, s.ConvertExtension);
    s.ConvertExtension = stored.ext;
    const std::string& name = stored.name;
    const std::string staged = AppPath("wallpaper_import.tmp");
    s.ChosenFilePath = s.WallpaperFileName;
    if (!FileCopy(s.WallpaperFileName, staged)) {
        const int error = errno;
        KillFile(staged);
        return Refuse_Copy(folder, error, reader);
    }
    EmptyFolder(folder);
    std::error_code ec;
    fs::rename(staged, JoinPath(folder, FittedFileName(name + s.ConvertExtension)), ec);
    if (ec) KillFile(staged);
    platform::Image& wallpaper = main.ImageWallpaper(0);
    wallpaper.setStretch(false);
    wallpaper.setVisible(true);
    wallpaper.setPicture(*tile);
    page::Tile_Wallpaper_On_Canvas();
    main.Xwallpaper.setEnabled(true);
    Unload_Chooser_Unless_Reader(reader);
    Final_Steps(main);
}

// ---- picture ----------------------------------------------------------------------------------

struct SavedSize {
    float width = 0, height = 0;
};

void Restore_Size(platform::PictureBox& el, SavedSize saved) {
    el.setWidth(saved.width);
    el.setHeight(saved.height);
}

void Restore_Size_Unless_Autosize(Form1& main, platform::PictureBox& el, SavedSize saved) {
    if (!main.PictureAutosize.Checked()) Restore_Size(el, saved);
}

// The element's file in pictures/: its own name fitted so that the file fits under any index.
std::string Element_File(const std::string& name, const std::string& ext) {
    const State& s = S();
    return AppPath(PictureFileName(s.CurrentPicIndex, s.PictureAutosizeMarker, FittedFileName(name + ext)));
}

// P9 to P12: the PNG shown from the preview box. convertedPng: the file already lies in
// pictures/ (a BMP converted to PNG, or a PNG the page reader handed over).
void Show_Png_Picture(Form3& f, Form1& main, platform::PictureBox& el, SavedSize saved, bool reader,
                      bool convertedPng) {
    State& s = S();
    platform::PictureBox& preview = f.PicturePreview;
    if (reader) {
        // Decoded as the preview does, at the picture's own size: a box sized like the element
        // would cut the frame's width off the picture at every load. Not bound by the canvas: the
        // one that took the picture may have been wider than this one.
        s.PngSourcePath = s.ChosenFilePath;
        if (!Draw_Page_Png(f, s.ChosenFilePath)) {
            // The element shows nothing rather than another picture; its copy goes, and the page
            // reader leaves it out and goes on with the next.
            Clear_Element_Files(s.CurrentPicIndex, true, "");
            Outcome() = {ImportEnd::Unreadable, 0};
            s.ConvertedPngPending = 0;
            Unload_Chooser_Unless_Reader(reader);
            platform::Screen::setMousePointer(platform::vbDefault);
            return;
        }
    }
    preview.setPicture(preview.Image());
    el.setAutoSize(false);
    preview.Refresh();
    // The element takes its size before the picture: a picture set into a smaller box and the box
    // grown afterwards would show the box's colour where the rest of the picture belongs.
    if (convertedPng && !reader) {
        // The box holds the converted BMP at its own size.
        el.setWidth(preview.picture().WidthTwips());
        el.setHeight(preview.picture().HeightTwips());
    } else {
        el.setWidth(f.PicturePreviewCutout.Width());
        el.setHeight(f.PicturePreviewCutout.Height());
    }
    el.setPicture(preview.Image());
    // The chosen PNG was copied into place before (Import_Picture).
    if (!convertedPng)
        Clear_Element_Files(s.CurrentPicIndex, true,
                            Element_File(Import_Base_Name(s.ChosenFilePath, s.CurrentPicIndex), ".png"));
    Restore_Size_Unless_Autosize(main, el, saved);
    s.ConvertedPngPending = 0;
    Unload_Chooser_Unless_Reader(reader);
    if (convertedPng && main.PictureAutosize.Checked()) el.setAutoSize(true);
    // A loaded page keeps the size it stored for the picture, whatever the picture's own size.
    if (reader) Restore_Size(el, saved);
    Final_Steps(main);
}

void Import_Picture(Form3& f, Form1& main, bool reader) {
    State& s = S();
    if (!main.Pic.exists(s.CurrentPicIndex)) return;
    platform::PictureBox& el = main.Pic(s.CurrentPicIndex);
    const bool clearing = !reader && Right(s.ChosenFilePath, 8) != "temp.png";
    SavedSize saved{el.Width(), el.Height()};
    const bool autoSizeBefore = el.AutoSize();
    if (!reader) {
        s.ConvertSourcePath.clear();
        s.ConvertTargetPath.clear();
        el.setAutoSize(true);
        const std::string ext = LastFourLower(s.ChosenFilePath);
        s.ConvertExtension = ext;
        if (ext == ".png") {
            if (!Copy_Into_Place(
                    s.ChosenFilePath,
                    Element_File(Import_Base_Name(s.ChosenFilePath, s.CurrentPicIndex), ".png"))) {
                const int error = errno;
                el.setAutoSize(autoSizeBefore);
                return Refuse_Copy(AppPath("pictures"), error, reader);
            }
            return Show_Png_Picture(f, main, el, saved, false, false);
        }
        if (ext == ".bmp" && !main.BMP.Checked()) {
            s.ConvertSourcePath = s.ChosenFilePath;
            if (!Save_Temp_Picture()) {
                el.setAutoSize(autoSizeBefore);
                platform::Screen::setMousePointer(platform::vbDefault);
                return;
            }
            if (!s.ConvertTargetPath.empty()) s.ChosenFilePath = s.ConvertTargetPath;
        }
    }
    // P6: the copy.
    if (!s.ConvertSourcePath.empty()) s.ChosenFilePath = s.ConvertSourcePath;
    const Stored_Name stored = Name_To_Store(s.ChosenFilePath, s.ConvertExtension);
    s.ConvertExtension = stored.ext;
    const std::string& name = stored.name;
    if (!s.ConvertTargetPath.empty()) s.ChosenFilePath = s.ConvertTargetPath;

    std::optional<platform::Picture> pic;
    if (s.ConvertExtension != ".png") {
        pic = Load_Chosen_Picture(s.ChosenFilePath, false);
        if (!pic) {
            el.setAutoSize(autoSizeBefore);
            return Refuse_Picture(s.ChosenFilePath, reader);
        }
    }
    // Copied first, then the element's other files go: the chosen file may be one of them.
    const std::string target = Element_File(name, s.ConvertExtension);
    if (!Copy_Into_Place(s.ChosenFilePath, target)) {
        const int error = errno;
        el.setAutoSize(autoSizeBefore);
        return Refuse_Copy(AppPath("pictures"), error, reader);
    }
    if (clearing) Clear_Element_Files(s.CurrentPicIndex, false, target);

    if (s.ConvertExtension == ".png") {
        s.ConvertedPngPending = 1;
        SavedSize again{el.Width(), el.Height()};
        return Show_Png_Picture(f, main, el, again, reader, true);
    }
    el.setPicture(*pic);
    if (reader)
        Restore_Size(el, saved);
    else
        Restore_Size_Unless_Autosize(main, el, saved);
    Unload_Chooser_Unless_Reader(reader);
    Final_Steps(main);
}

}  // namespace

ImportOutcome Last_Import() { return Outcome(); }

bool Last_Import_Taken() { return Outcome().end == ImportEnd::Taken; }

std::string Import_Base_Name(const std::string& path, int16_t picIndex) {
    const auto cut = path.find_last_of("/\\");
    const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    std::string name = file.size() > 4 ? file.substr(0, file.size() - 4) : std::string();
    const std::string index = std::to_string(picIndex);
    if (name.rfind(index, 0) == 0) {
        const std::string marker = Mid(name, (long long)index.size() + 1, 3);
        if (marker == "_a_" || marker == "_n_") name.erase(0, index.size() + 3);
    }
    return PlainFileName(name);
}

}  // namespace kelvo::chooser

namespace kelvo {

namespace ch = kelvo::chooser;

void Form3::Command1_MouseUp(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {
    State& s = S();
    s.StartupDone = 1;
    ch::Outcome() = {};
    // The save tray's caption is no import mode: nothing to import, nothing to snapshot.
    const std::string caption = Caption();
    if (!ch::Is_Import_Mode(caption)) return;
    const bool wallpaper = caption == ch::WallpaperCaption;
    const bool reader = s.PageLoadPending == 1;
    Form1& main = Forms().Form1();
    if (reader) {
        platform::Screen::setMousePointer(platform::vbArrow);
    } else {
        s.ChosenFilePath = ch::SelectedFilePath(*this);
        const std::string ext = ch::LastFourLower(s.ChosenFilePath);
        if (ext != ".gif" && ext != ".jpg" && ext != ".png" && ext != ".bmp") return;
        if (s.ChosenFilePath.empty() || s.PngSourcePath.empty()) {
            platform::Beep();
            return;
        }
        // A PNG shows from the preview box: it must hold this file, not an earlier one.
        if (ext == ".png" && s.PngSourcePath != s.ChosenFilePath) {
            File1_MouseDown(0, 0, 0, 0);
            if (s.PngSourcePath.empty()) return;
        }
        platform::Screen::setMousePointer(platform::vbHourglass);
        platform::EventWaitUntilDrawn(1000);
        if (Forms().Form3.ifLoaded() != this) return;
        ch::Load_Chooser_Folder();
        ch::Remember_Folder(AppPath(wallpaper ? "DirInUse_wallpaper.txt" : "DirInUse_pictures.txt"),
                            File1.Path());
    }
    if (wallpaper)
        ch::Import_Wallpaper(*this, main, reader);
    else
        ch::Import_Picture(*this, main, reader);
}

}  // namespace kelvo

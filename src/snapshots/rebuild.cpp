// Rebuilding the canvas from the step on show: pictures, then texts, then hotspots, each
// brought to the front as it is made, so the kinds lie in that order.

#include <cstdio>
#include <string>
#include <vector>

#include "canvas/faces.h"
#include "canvas/procedures.h"
#include "chooser/chooser.h"
#include "editing/editing.h"
#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "platform/pictures/picture.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/line_reader.h"
#include "shared/picture_header.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"
#include "snapshots/step_store.h"

namespace kelvo::snapshots {

namespace {

std::string StepPath(std::string_view name) {
    return AppPath(SnapshotFolderName(S().UndoIndex), name);
}

// What a rebuild could not restore, told to the user once at its end.
std::vector<std::string>& Problems() {
    static std::vector<std::string> problems;
    return problems;
}

// The step's list of a kind ("pictures" in pictures.txt).
ElementList ReadList(std::string_view kind, int count) {
    const auto bytes = ReadWholeFile(StepPath(std::string(kind) + ".txt"));
    if (!bytes) {
        Problems().push_back("the list of " + std::string(kind) + " is missing");
        return {};
    }
    ElementList list = ParseElementList(*bytes, count);
    if (list.badLines > 0)
        Problems().push_back(std::to_string(list.badLines) + " damaged line(s) in the list of " +
                             std::string(kind));
    return list;
}

// The element's own file: the first name whose text before its first "_" is the index.
std::string PictureFileOf(int index, const std::vector<std::string>& names) {
    const std::string prefix = std::to_string(index) + "_";
    for (const std::string& name : names)
        if (name.compare(0, prefix.size(), prefix) == 0) return name;
    return {};
}

// "_a_" at or after the first "_" switches AutoSize on, "_n_" off; "_n_" wins.
void ApplyAutosizeMarker(platform::PictureBox& pic, const std::string& name) {
    const size_t first = name.find('_');
    if (name.find("_a_", first) != std::string::npos) pic.setAutoSize(true);
    if (name.find("_n_", first) != std::string::npos) pic.setAutoSize(false);
}

// The problem told of a step's picture that cannot be loaded.
std::string Picture_Problem(const std::string& name) {
    if (PictureFileTooBig(StepPath("pictures/" + name))) return "the picture " + name + " might be too big";
    return "the picture " + name + " cannot be read";
}

// Each record of the step's list of one kind, the kind's read index set to its element before
// `restore` makes it.
template <class Restore>
void ForEachRecord(std::string_view kind, int count, int16_t& readIndex, Restore restore) {
    const ElementList list = ReadList(kind, count);
    for (const ElementRecord& r : list.records) {
        readIndex = r.index;
        restore(r);
    }
}

// The element of the record loaded into its control array, placed where the step has it and shown.
template <class T>
T& Place(platform::ControlArray<T>& elements, const ElementRecord& r) {
    elements.Load(r.index);
    T& element = elements(r.index);
    element.Move(r.left, r.top, r.width, r.height);
    element.setVisible(true);
    return element;
}

void RestorePictures(Form1& f) {
    State& s = S();
    const std::vector<std::string> names = ListFiles(StepPath("pictures"), PicturePattern);
    ForEachRecord("pictures", s.PicCount, s.ReadPictureIndex, [&](const ElementRecord& r) {
        platform::PictureBox& pic = Place(f.Pic, r);
        pic.ZOrder(0);
        const std::string name = PictureFileOf(r.index, names);
        if (name.empty()) return;  // an element never given a picture
        ApplyAutosizeMarker(pic, name);
        if (EndsWithNoCase(name, ".png")) {
            s.RestorePngName = name;
            s.CurrentPicIndex = r.index;
            Restore_Snapshot_PNG_Picture();
        } else if (auto picture = platform::LoadPicture(StepPath("pictures/" + name))) {
            pic.setPicture(*picture);
        } else {
            Problems().push_back(Picture_Problem(name));
        }
        // The step's size, whatever AutoSize made of the picture's: the page draws the element at
        // it, the picture repeated over a larger box.
        pic.Move(r.left, r.top, r.width, r.height);
    });
}

void RestoreTexts(Form1& f) {
    State& s = S();
    ForEachRecord("texts", s.TextCount, s.ReadTextIndex, [&](const ElementRecord& r) {
        SurfaceFace& face = Place(f.RTB, r);
        platform::RichTextBox& editor = Place(f.RTBReal, r);
        // A missing rich text gives an empty element; its change saves the working file.
        if (!editor.setFileName(StepPath(TextRtfFileName(r.index)))) editor.setText("");
        // The rendered text as the step keeps it, until the commit renders it anew.
        if (auto rendered = platform::LoadPicture(StepPath(TextBmpFileName(r.index)))) {
            face.setPicture(*rendered);
            face.setMaskPicture(*rendered);
        }
        // Opened as the step holds it, then rendered anew by the commit.
        editing::Open_Text_Editor(r.index);
        f.RTBReal_DblClick(r.index);
        face.ZOrder(0);
    });
}

void RestoreHotspots(Form1& f) {
    State& s = S();
    ForEachRecord("hotspots", s.HotspotCount, s.ReadHotspotIndex, [&](const ElementRecord& r) {
        SurfaceFace& face = Place(f.Hotspot, r);
        s.CanvasBusy = 1;
        const platform::Picture hatch = canvas::Hotspot_Hatch(face.Width(), face.Height());
        face.setMaskPicture(hatch);
        face.setPicture(hatch);
        s.CanvasBusy = 0;
        face.ZOrder(0);
    });
}

void TellProblems() {
    std::vector<std::string>& problems = Problems();
    if (problems.empty()) return;
    std::string text = "Undo step " + std::to_string(S().UndoIndex) + " could not be restored completely:";
    for (const std::string& p : problems) text += "\n- " + p;
    problems.clear();
    platform::MsgBox(text, platform::vbExclamation);
}

}  // namespace

void Unload_All_Elements() {
    Form1& f = Forms().Form1();
    for (int i : f.RTB.Indices())
        if (i > 0) f.RTB.Unload(i);
    for (int i : f.RTBReal.Indices())
        if (i > 0) f.RTBReal.Unload(i);
    for (int i : f.Pic.Indices())
        if (i > 0) f.Pic.Unload(i);
    for (int i : f.Hotspot.Indices())
        if (i > 0) f.Hotspot.Unload(i);
}

void Restore_Snapshot_Wallpaper() {
    Form1& f = Forms().Form1();
    State& s = S();
    s.UndoRebuildBusy = 1;
    f.ControlPanel.setVisible(false);
    const std::string folder = StepPath("wallpaper");
    const std::vector<std::string> names = ListFiles(folder, PicturePattern);
    if (names.empty()) {
        s.WallpaperFileName.clear();
        f.PictureGrid.setPicture(platform::Picture());
        canvas::Draw_Grid();
        f.Xwallpaper.setEnabled(false);
        platform::Screen::setMousePointer(0);
        return;
    }
    // The chooser takes the step's wallpaper as if the user had selected it there; it
    // overwrites the remembered wallpaper folder, which is put back afterwards.
    const std::string remembered = AppPath("DirInUse_wallpaper.txt");
    const auto rememberedBytes = ReadWholeFile(remembered);
    std::string kept;
    if (rememberedBytes) {
        const auto lines = SplitLines(*rememberedBytes);
        if (!lines.empty()) kept = lines.front();
    }
    Form3& window = Forms().Form3();
    window.setCaption(" Choose Wallpaper Motif");
    window.Command1.setCaption("Select Pic");
    s.ChooserFolderWallpaper = folder;
    chooser::Point_Chooser_At(window, folder);
    chooser::List_Picture_Files(window);
    window.File1.setFileName(names.front());
    s.ChosenFilePath = JoinPath(folder, names.front());
    s.PngSourcePath = s.ChosenFilePath;
    if (window.File1.MouseDown) window.File1.MouseDown(0, 0, 0, 0);
    if (window.Command1.MouseUp) window.Command1.MouseUp(0, 0, 0, 0);
    s.ChooserFolderWallpaper = kept;
    // A missing remembered folder counts as none and stays missing.
    if (rememberedBytes)
        WriteWholeFile(remembered, PrintLine(kept));
    else
        std::remove(remembered.c_str());
    platform::Screen::setMousePointer(0);
}

void Restore_Snapshot() {
    Form1& f = Forms().Form1();
    State& s = S();
    s.UndoRebuildBusy = 1;
    f.ControlPanel.setVisible(false);
    Problems().clear();
    RestorePictures(f);
    RestoreTexts(f);
    RestoreHotspots(f);
    f.ControlPanel.setVisible(true);
    s.UndoRebuildBusy = 0;
    TellProblems();
}

bool Restore_Snapshot_PNG_Picture() {
    Form1& f = Forms().Form1();
    State& s = S();
    f.Edit.setEnabled(false);
    f.RTBox.setEnabled(false);
    s.ChosenFilePath = StepPath("pictures/" + s.RestorePngName);
    s.PngSourcePath = s.ChosenFilePath;
    platform::PictureBox& pic = f.Pic(s.CurrentPicIndex);
    // As the chooser imports a PNG: decoded as its preview decodes it (the same pixels, a picture
    // of more pixels than a picture may hold refused before decoding), AutoSize off. The element
    // keeps the size it was given, the step's, and holds the picture at the picture's own size.
    pic.setAutoSize(false);
    pic.setPicture(platform::Picture());
    Form3& chooserForm = Forms().Form3();
    const bool decoded = chooser::Draw_Page_Png(chooserForm, s.ChosenFilePath);
    if (decoded) pic.setPicture(chooserForm.PicturePreviewCutout.picture());
    platform::Screen::setMousePointer(0);
    if (!decoded) Problems().push_back("the picture " + s.RestorePngName + " cannot be decoded");
    return decoded;
}

}  // namespace kelvo::snapshots

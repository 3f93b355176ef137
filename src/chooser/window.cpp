// The chooser window: its lifecycle, the folder lists and remembered folders, the file filters,
// Cancel and Esc, the double-click and the new-subfolder tray.

#include "chooser/chooser.h"
#include "chooser/chooser_internal.h"
#include "forms/forms.h"
#include "forms/wiring.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/line_reader.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::chooser {

namespace {

std::unique_ptr<codecs::cGdiPlus>& GdipSlot() {
    static std::unique_ptr<codecs::cGdiPlus> gdip;
    return gdip;
}

// The last part of a folder path, for the subfolder tray's label. The root shows as "/".
std::string Last_Folder_Name(const std::string& path) {
    if (path == "/") return "/";
    std::string p = path;
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto cut = p.find_last_of('/');
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

// The typed name less blanks and one leading and one trailing separator; "" when what is left
// would reach outside the folder (a separator inside, or "..").
std::string New_Subfolder_Name(const std::string& typed) {
    std::string name = Trim(typed);
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.erase(0, 1);
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    if (name.find_first_of("/\\") != std::string::npos) return "";
    if (name == "." || name.find("..") != std::string::npos) return "";
    return name;
}

// Reads the first line of a remembered-folder file into var; a file that cannot be read leaves
// it as it was.
void Read_Remembered_Folder(const std::string& file, std::string& var) {
    auto reader = LineReader::Open(file);
    std::string line;
    if (reader && reader->Next(line)) var = line;
}

}  // namespace

codecs::cGdiPlus& Gdip() {
    auto& g = GdipSlot();
    if (!g) g = std::make_unique<codecs::cGdiPlus>();
    return *g;
}

void ReleaseGdip() { GdipSlot().reset(); }

std::string SelectedFilePath(const Form3& f) {
    const std::string& dir = f.Dir1.Path();
    const std::string sep = (!dir.empty() && dir.back() == '/') ? "" : "/";
    return dir + sep + f.File1.FileName();
}

std::string LastFourLower(const std::string& path) { return LCase(Right(path, 4)); }

void Enable_Main_Menus(Form1& f) {
    for (platform::Menu* m : {&f.File, &f.Preview, &f.Options, &f.UndoToZero, &f.Undo, &f.UndoCounter})
        m->setEnabled(true);
}

void Load_Chooser_Folder() {
    Form3& f = Forms().Form3();
    State& s = S();
    std::string folder;
    const std::string caption = f.Caption();
    if (caption == WallpaperCaption || caption == PictureCaption) {
        const bool wallpaper = caption == WallpaperCaption;
        const std::string file = AppPath(wallpaper ? "DirInUse_wallpaper.txt" : "DirInUse_pictures.txt");
        std::string& var = wallpaper ? s.ChooserFolderWallpaper : s.ChooserFolderPictures;
        Read_Remembered_Folder(file, var);
        folder = var;
        if (folder.empty()) {
            WriteWholeFile(file, "");
            return;
        }
    }
    // The hidden lists refuse a folder that is gone and keep theirs.
    f.Drive2.setDrive(Left(folder, 2));
    f.Dir2.setPath(folder);
    f.File2.setPath(folder);
}

void Point_Chooser_At(Form3& f, const std::string& folder) {
    f.Drive2.setDrive(Left(folder, 1));
    f.Dir2.setPath(folder);
    f.File2.setPath(folder);
    f.Drive1.setDrive(f.Drive2.Drive());
    f.Dir1.setPath(f.Dir2.Path());
    f.File1.setPath(f.File2.Path());
}

void List_Picture_Files(Form3& f) {
    f.File1.setPattern("*.*");
    f.Option1.setValue(true);
    f.File1.setPattern(PicturePattern);
}

void Restore_Chooser_Folder() {
    Forget_Chosen_Picture();
    Load_Chooser_Folder();
}

}  // namespace kelvo::chooser

namespace kelvo {

namespace ch = kelvo::chooser;

void Form3::Form_Load() { ch::Gdip(); }

void Form3::Form_Activate() { Image1.setPicture(platform::Picture()); }

void Form3::Form_KeyDown(int& KeyCode, int& /*Shift*/) {
    if (KeyCode != 27) return;
    // Esc leaves the save tray as its Cancel does: the menus come back and the save's follow-ups
    // (a restart, the quit, a page load) are dropped with it.
    if (Caption() == ch::SaveCaption) {
        CommandSaveWebCancel_Click();
        return;
    }
    // Esc leaves the picture and wallpaper modes as Cancel does: a chooser left by Esc must not
    // leave File, Preview, Options and the undo menus greyed with no way back but reopening it.
    Command2_MouseUp(0, 0, 0, 0);
}

void Form3::Drive1_Change() {
    // One drive on this system; a folder list that cannot follow keeps its folder.
    Dir1.setPath(Drive1.Drive());
}

void Form3::Dir1_Change() {
    File1.setPath(Dir1.Path());
    File1.Refresh();
    Image1.setPicture(platform::Picture());
    LabelCreateNewSubfolder.setCaption("");
}

void Form3::Dir1_MouseDown(int Button, int /*Shift*/, float /*X*/, float /*Y*/) {
    if (Button != 2) return;
    platform::Beep();
    LabelCreateNewSubfolder.setCaption(ch::Last_Folder_Name(Dir1.Path()));
    PictureNewSubfolderTray.setVisible(true);
    PictureNewSubfolderTray.ZOrder(0);
    TextCreateNewSubfolder.SetFocus();
}

void Form3::CommandCreateNewSubfolder_Click() {
    platform::Beep();
    if (LabelCreateNewSubfolder.Caption().empty()) return;
    const std::string name = ch::New_Subfolder_Name(TextCreateNewSubfolder.Text());
    if (!name.empty()) MkDir(JoinPath(Dir1.Path(), name));
    Dir1.Refresh();
    TextCreateNewSubfolder.setText("");
    PictureNewSubfolderTray.setVisible(false);
}

void Form3::CommandCreateNewSubfolderCancel_Click() {
    TextCreateNewSubfolder.setText("");
    PictureNewSubfolderTray.setVisible(false);
}

void Form3::Option1_Click() {
    File1.setPattern("*.bmp;*.jpg;*.gif;*.png");
    File1.Refresh();
}

void Form3::Option2_Click() {
    File1.setPattern("*.*");
    File1.Refresh();
}

void Form3::Command2_MouseUp(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {
    ch::Restore_Chooser_Folder();
    Hide();
    ch::Enable_Main_Menus(Forms().Form1());
}

void Form3::File1_DblClick() {
    File1_MouseDown(0, 0, 0, 0);
    platform::EventWait(10000);
    // The wait may have closed the window; then there is nothing left to pick from.
    if (Forms().Form3.ifLoaded() != this) return;
    Command1_MouseUp(0, 0, 0, 0);
}

}  // namespace kelvo

namespace kelvo::chooser {

void Install(Form3& f) {
    KELVO_ON(f, Load, Form_Load);
    KELVO_ON(f, Activate, Form_Activate);
    KELVO_FORM_KEYDOWN(f);
    f.Unload = platform::Guarded<int&>([](int& /*Cancel*/) { ReleaseGdip(); });
    KELVO_DBLCLICK(f, File1);
    KELVO_MOUSE(f, File1, MouseDown);
    KELVO_MOUSE(f, Command1, MouseUp);
    KELVO_MOUSE(f, Command2, MouseUp);
    KELVO_MOUSE(f, Command3, MouseUp);
    KELVO_CLICK(f, Option1);
    KELVO_CLICK(f, Option2);
    KELVO_CHANGE(f, Drive1);
    KELVO_CHANGE(f, Dir1);
    KELVO_MOUSE(f, Dir1, MouseDown);
    KELVO_CLICK(f, CommandCreateNewSubfolder);
    KELVO_CLICK(f, CommandCreateNewSubfolderCancel);
}

}  // namespace kelvo::chooser

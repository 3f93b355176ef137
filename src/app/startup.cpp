// The main window's start-up: Form_Load and its companions Form_Resize, Form_GotFocus, the
// version text and the menu pictures; the working area claimed for one editor; the recovery
// archive kept aside when loading it ended the last run.

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "app/shell.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "forms/resources.h"
#include "platform/core/interaction.h"
#include "platform/core/made_ahead.h"
#include "shared/app_path.h"
#include "shared/file_lock.h"
#include "shared/file_names.h"
#include "shared/file_ops.h"
#include "shared/file_stamp.h"
#include "shared/process_stamp.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo {

namespace {

std::optional<app::OsVersion> g_pinnedVersion;

// The working folders whose files go at every start.
constexpr const char* kWorkFolders[] = {"RTFs", "pictures", "hotspots", "header"};
constexpr const char* kHeaderFiles[] = {"title.txt", "description.txt", "keywords.txt", "scrollbar.txt"};
constexpr const char* kSnapshotSubfolders[] = {"header", "hotspots", "pictures", "RTFs", "wallpaper"};

// Save BMPs As and the JPEG settings as bmp_save_options.txt holds them.
struct PictureSaveOptions {
    bool Jpg = true, Gif = false, Png = false, Bmp = false;
    int32_t Quality = 50;
    int16_t Progressive = 0;
};

// All six items or the defaults: a missing file, a short one or an item of the wrong kind
// gives the defaults for every item.
PictureSaveOptions ReadPictureSaveOptions() {
    PictureSaveOptions o;
    auto r = RecordReader::Open(AppPath("bmp_save_options.txt"));
    if (!r) return PictureSaveOptions{};
    if (!r->ReadBoolean(o.Jpg) || !r->ReadBoolean(o.Gif) || !r->ReadBoolean(o.Png) ||
        !r->ReadBoolean(o.Bmp) || !r->ReadLong(o.Quality) || !r->ReadInteger(o.Progressive))
        return PictureSaveOptions{};
    return o;
}

// A top menu or menu item by its position among the visible items, as the menu bar counts.
platform::Menu* VisibleAt(const std::vector<platform::Menu*>& items, int position) {
    int p = 0;
    for (platform::Menu* m : items) {
        if (!m->Visible()) continue;
        if (p++ == position) return m;
    }
    return nullptr;
}

void PutMenuPictures(Form1& f) {
    struct Row {
        int top;
        int item;
        platform::Image* image;
    };
    const Row rows[] = {
        {0, 0, &f.ImNew},           {0, 1, &f.imOpen},
        {0, 3, &f.imSave},          {0, 6, &f.ImBackgroundColour},
        {0, 8, &f.ImWallpaper},     {0, 9, &f.ImNoWallpaper},
        {0, 11, &f.ImHeader},       {0, 13, &f.imSave},
        {0, 16, &f.ImExit},         {1, 0, &f.ImCut},
        {1, 1, &f.ImCopy},          {1, 3, &f.ImPaste},
        {1, 5, &f.ImSelectAll},     {2, 0, &f.ImInternetFonts},
        {2, 1, &f.ImAllFonts},      {2, 3, &f.ImFontSize},
        {2, 5, &f.ImFontColour},    {2, 12, &f.ImBackgroundColour},
        {2, 14, &f.ImAlignLeft},    {2, 15, &f.ImAlignCentre},
        {2, 16, &f.ImAlignRight},   {9, 0, &f.ImSnapToGrid},
        {9, 2, &f.ImMarquee},       {9, 8, &f.ImPaintBrush},
        {10, 0, &f.ImInternetHelp}, {10, 2, &f.ImAbout},
    };
    for (const Row& r : rows) {
        platform::Menu* top = VisibleAt(f.Menus(), r.top);
        if (!top) continue;
        if (platform::Menu* item = VisibleAt(top->Items(), r.item)) item->setIcon(r.image->picture());
    }
}

// The user guide ships with the program and Help opens it from the help folder, so Help works
// without a network. The folder is the program's own, like every folder of the working area: a
// link in its place goes, so the guide is never written into the folder it names. A guide
// already in the folder is the user's and is kept; the copy lands whole or not at all, so a
// full disk leaves no cut guide for the next start to keep.
void InstallHelpFile() {
    MakeOwnFolder(AppPath("help"));
    const std::string guide = AppPath("help", app::HelpGuideFile);
    if (!FileExists(guide))
        CopyFileBeside(JoinPath(ShippedResourceDir(), "help", app::HelpGuideFile), guide,
                       LinkAtTarget::Replace);
}

// Removes the snapshot folders of an earlier run: their files, the five known subfolders and
// the folder itself; a folder that still holds something else stays. Links are never followed:
// a link in the place of a snapshot folder or of one of its subfolders just goes.
void ResetSnapshots(Form1& f) {
    const std::string snapshots = AppPath("snapshots");
    MakeOwnFolder(snapshots);
    if (!f.Dir1.setPath(snapshots)) return;
    f.Dir1.Refresh();
    std::vector<std::string> folders;
    for (int i = 0; i < f.Dir1.ListCount(); ++i) folders.push_back(f.Dir1.List(i));
    for (const std::string& p : folders) {
        EmptyFolder(p);
        for (const char* sub : kSnapshotSubfolders) {
            EmptyFolder(JoinPath(p, sub));
            RmDir(JoinPath(p, sub));
        }
        RmDir(p);
    }
}

// Whether this start left the last run's working folders for the load it was asked for.
bool g_lastRunLeft = false;

void EmptyLastRun(Form1& f) {
    for (const char* folder : kWorkFolders) EmptyFolder(AppPath(folder));
    for (const char* name : kHeaderFiles) WriteWholeFile(AppPath("header", name), "");
    EmptyFolder(AppPath("wallpaper"));
    ResetSnapshots(f);
    MkDir(AppPath("snapshots", "0"));
    S().UndoMax = 0;
}

}  // namespace

void Form1::Disable_Window_Close_Button() { RemoveCloseButton(); }

void Form1::Form_Load() {
    State& s = S();
    Disable_Window_Close_Button();
    s.PictureAutosizeMarker = "_a_";
    s.PageBackgroundColour = 0xFFFFFF;
    Forms().Form2.UnloadForm();
    Forms().Form3.UnloadForm();
    app::Save_Clipboard_To_Files();
    PictureGrid.setLeft(0);
    // The window is shown by Main right after this handler, so that its activation (which may
    // load a page) finds the whole start-up done.

    InstallHelpFile();

    app::Windows_Version_Text();
    const double version = Val(s.WindowsVersionNumber);
    if (EqualsNoCase(s.WindowsPlatformText, "windows 95"))
        s.WindowsVersionName = "Windows 95";
    else if (EqualsNoCase(s.WindowsPlatformText, "windows 98"))
        s.WindowsVersionName = "Windows 98 or ME";
    else if (EqualsNoCase(s.WindowsPlatformText, "windows nt"))
        s.WindowsVersionName = version <= 5.0 ? "Windows 2000 or NT" : "Windows XP";

    const PictureSaveOptions o = ReadPictureSaveOptions();
    s.JpegQuality = o.Quality;
    s.JpegProgressive = o.Progressive;
    JPG.setChecked(false);
    if (o.Jpg) JPG.setChecked(true);
    if (o.Gif) GIF.setChecked(true);
    if (o.Png) PNG.setChecked(true);
    if (o.Bmp) BMP.setChecked(true);
    // A value out of the slider's range is refused; the slider keeps its design value.
    if (s.JpegQuality >= sliJPGQuality.Min() && s.JpegQuality <= sliJPGQuality.Max())
        sliJPGQuality.setValue(s.JpegQuality);
    labJPGQuality.setCaption(CStr(static_cast<long long>(sliJPGQuality.Value())));
    if (s.JpegProgressive >= 0 && s.JpegProgressive <= 2) chkProgressive.setValue(s.JpegProgressive);

    PutMenuPictures(*this);
    // A page to load may name files of the last run (the working page its step's pictures): they
    // wait for the load to read them.
    g_lastRunLeft = FileExists(AppPath("do_load.txt"));
    if (!g_lastRunLeft) EmptyLastRun(*this);
}

void Form1::Form_Resize() {
    if (WindowState() == platform::vbMinimized) return;
    setWindowState(platform::vbMaximized);
    // The window system places and sizes the window after it is shown (maximised, restored,
    // moved to another screen): once the activation has laid the canvas out, every new size
    // is laid out again.
    if (S().SavedFormWidth > 0) canvas::Layout_Scroll_Bars();
}

void Form1::Form_GotFocus() {
    // A chooser not loaded is not shown: nothing to bring forward. Loading it here would build
    // the whole chooser, hidden, when the window first gets the focus, before it first waits for
    // the user; the main loop loads it on its first pass.
    Form3* chooser = Forms().Form3.ifLoaded();
    if (chooser && chooser->Visible()) chooser->ZOrder(0);
}

namespace app {

void Empty_Last_Run() {
    if (!g_lastRunLeft) return;
    g_lastRunLeft = false;
    EmptyLastRun(Forms().Form1());
}

namespace {
using HatchReading = platform::MadeAhead<std::optional<platform::Picture>>;
std::unique_ptr<HatchReading>& HatchAhead() {
    static std::unique_ptr<HatchReading> ahead;
    return ahead;
}
}  // namespace

const platform::Picture& Crosshatch_Picture(Form1& f) {
    if (f.PictureCrosshatch.picture().empty()) {
        std::optional<platform::Picture> hatch;
        if (std::unique_ptr<HatchReading>& ahead = HatchAhead()) {
            hatch = ahead->take();
            ahead.reset();
        } else {
            hatch = platform::LoadPicture(AppPath("crosshatch16.gif"));
        }
        if (hatch) f.PictureCrosshatch.setPicture(*hatch);
    }
    return f.PictureCrosshatch.picture();
}

void Read_Crosshatch_Picture_Ahead() {
    Form1* f = Forms().Form1.ifLoaded();
    if (!f || !f->PictureCrosshatch.picture().empty() || HatchAhead()) return;
    HatchAhead() = std::make_unique<HatchReading>(
        [file = AppPath("crosshatch16.gif")] { return platform::LoadPicture(file); },
        [] {
            if (Form1* f = Forms().Form1.ifLoaded()) Crosshatch_Picture(*f);
        });
}

void Set_Os_Version_For_Tests(const OsVersion* v) {
    if (v)
        g_pinnedVersion = *v;
    else
        g_pinnedVersion.reset();
}

OsVersion Query_Os_Version() {
    if (g_pinnedVersion) return *g_pinnedVersion;
    OsVersion v;  // neither Windows family: the version name stays empty
    utsname u{};
    if (uname(&u) == 0) std::sscanf(u.release, "%d.%d", &v.Major, &v.Minor);
    return v;
}

std::string Windows_Version_Text() {
    const OsVersion v = Query_Os_Version();
    std::string prefix;
    if (v.PlatformId == 1)
        prefix = v.Minor >= 10 ? "Windows 98 version: " : "Windows 95 version: ";
    else if (v.PlatformId == 2)
        prefix = "Windows NT version: ";
    // The record's service-pack field is zero-filled, so it always holds a NUL.
    const std::string servicePack = ": " + v.ServicePack;
    const std::string number = std::to_string(v.Major) + "." + std::to_string(v.Minor);
    const std::string text = prefix + number + " (Build " + std::to_string(v.Build) + servicePack + ")";
    S().WindowsPlatformText = Left(text, 10);
    S().WindowsVersionNumber = number;
    return text;
}

// ---- one editor per working area -----------------------------------------------------------

namespace {

// Held from the claim to the end of the process; the kernel lets go of it however that ends.
std::optional<FileLock>& AreaLock() {
    static std::optional<FileLock> lock;
    return lock;
}

// The editor whose restart started this process, once: the mark is not passed on to later
// programs.
std::optional<ProcessStamp> RestartedEditor() {
    const char* mark = std::getenv(RestartMark);
    const auto editor = mark ? ParseStamp(mark) : std::nullopt;
    unsetenv(RestartMark);
    return editor;
}

}  // namespace

bool Claim_Working_Area() {
    // The old editor of a restart finishes writing the recovery archive and unloads its faces
    // before it ends, which may take long: it is waited for as long as it runs, and only it.
    const std::optional<ProcessStamp> restarted = RestartedEditor();
    // An area that cannot be made is reported by the start-up itself.
    if (!MkDirAll(AppPath())) return true;
    const std::string lockFile = AppPath(AreaLockName);
    FileLock lock = FileLock::Take(lockFile, [&restarted] { return restarted && StillRunning(*restarted); });
    if (lock.state() == FileLock::State::InUse) {
        platform::MsgBox("Kelvo is already open with the working folder " + AppPath() +
                             ".\r\n\r\nTwo editors cannot share it: this one closes. Go on in the editor "
                             "that is open.",
                         platform::vbOKOnly | platform::vbExclamation);
        return false;
    }
    if (lock.state() == FileLock::State::Unavailable) {
        platform::MsgBox("Kelvo cannot lock the working folder " + AppPath() + ": its lock file " + lockFile +
                             " cannot be used (" + std::generic_category().message(lock.error()) +
                             ").\r\n\r\nTwo editors must not share the folder: this one closes without "
                             "touching it.",
                         platform::vbOKOnly | platform::vbExclamation);
        return false;
    }
    AreaLock() = std::move(lock);
    return true;
}

// ---- the recovery archive that ended a run --------------------------------------------------

namespace {

// Lies in the working area while the recovery archive is being loaded.
constexpr const char* RecoveryLoadMarker = "recovery_loading.txt";

std::string RecoveryArchive() { return AppPath("_output.mht"); }

// Anything at the mark's name counts: a folder or a link there is no mark this run can write.
bool MarkStands() {
    std::error_code ec;
    return std::filesystem::symlink_status(AppPath(RecoveryLoadMarker), ec).type() !=
           std::filesystem::file_type::not_found;
}

bool SetMark() { return WriteWholeFile(AppPath(RecoveryLoadMarker), ""); }

// Where the recovery archive is kept when it is not loaded: the first of _output_not_loaded.mht,
// _output_not_loaded_2.mht, ... that is free, however many are kept already.
std::string RecoveryArchiveAside() { return AppPath(FreeNameIn(AppPath(), "_output_not_loaded.mht")); }

// The archive left in place, as it stood, when it could not be moved aside.
std::optional<FileStamp>& KeptArchive() {
    static std::optional<FileStamp> kept;
    return kept;
}

// Kept whole for the user, out of the way of the next step's archive, never over a copy kept
// before; the error when the move failed, and the archive, as it stands, is then kept where it is.
std::error_code MoveArchiveAside(const std::string& aside) {
    std::error_code ec;
    if (RenameWithoutReplacing(RecoveryArchive(), aside, ec)) return ec;
    FileStamp stamp;
    if (StampOf(RecoveryArchive(), stamp)) KeptArchive() = stamp;
    return ec;
}

// Where a load moved the recovery archive aside before its step (Keep_Recovery_Archive_Aside).
std::string& MovedAsideByTheLoad() {
    static std::string aside;
    return aside;
}

// What the user is told of a page that stays in the recovery archive's own place.
std::string StillInPlace(const std::string& left) {
    return left + " is still in " + RecoveryArchive() +
           ": copy it elsewhere, since the next change replaces it.";
}

}  // namespace

bool Recovery_Archive_May_Load() {
    if (!FileExists(RecoveryArchive())) {
        Recovery_Load_Ended();
        return true;
    }
    // Without a mark of its own the load would not be guarded: one that cannot be written counts
    // as the last run's.
    if (!MarkStands() && SetMark()) return true;
    const std::string aside = RecoveryArchiveAside();
    const int answer = platform::MsgBox(
        "The last run of Kelvo ended while it was bringing back the page it had left. Bringing that page "
        "back may end the editor again.\r\n\r\nBring it back now?\r\n\r\nNo keeps it as " +
            aside + " and starts with an empty page.",
        platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2);
    if (answer == platform::vbYes) {
        SetMark();
        return true;
    }
    // Should the move fail, it is not loaded in this run all the same, and the user is told where
    // it stays instead of where the question said.
    if (const std::error_code ec = MoveArchiveAside(aside))
        platform::MsgBox("Kelvo could not keep the page it had left as " + aside + " (" + ec.message() +
                             ").\r\n\r\n" + StillInPlace("That page"),
                         platform::vbOKOnly | platform::vbExclamation);
    Recovery_Load_Ended();
    return false;
}

bool Recovery_Archive_Kept() {
    FileStamp now;
    return KeptArchive() && StampOf(RecoveryArchive(), now) && SameFileBytes(now, *KeptArchive());
}

void Recovery_Load_Starts() { SetMark(); }

void Recovery_Load_Ended() {
    std::error_code ec;
    std::filesystem::remove(AppPath(RecoveryLoadMarker), ec);
}

void Page_Not_Stored(const std::string& page, int error, const std::string& keptAs) {
    const bool recovery = page == RecoveryArchive();
    std::string text = (recovery ? std::string("Kelvo could not bring back the page it had left")
                                 : "Kelvo could not load " + page) +
                       ": the working folder " + AppPath() + " could not take it (" +
                       std::generic_category().message(error) + ").";
    if (!keptAs.empty())
        text += "\r\n\r\nThat page is kept as " + keptAs + ": load it with Load Webpage once there is room.";
    if (FileExists(RecoveryArchive())) {
        const std::string aside = RecoveryArchiveAside();
        const std::string left = recovery ? "That page" : "The page you left";
        if (!MoveArchiveAside(aside))
            text += "\r\n\r\n" + left + " is kept as " + aside +
                    ": load it with Load Webpage once there is room.";
        else
            text += "\r\n\r\n" + StillInPlace(left);
    } else if (const std::string& aside = MovedAsideByTheLoad(); recovery && FileExists(aside)) {
        text += "\r\n\r\nThat page is kept as " + aside + ": load it with Load Webpage once there is room.";
    }
    platform::MsgBox(text + "\r\n\r\nThe editor goes on with an empty page.",
                     platform::vbOKOnly | platform::vbExclamation);
}

std::error_code Keep_Recovery_Archive_Aside(std::string& aside) {
    aside = RecoveryArchiveAside();
    const std::error_code ec = MoveArchiveAside(aside);
    MovedAsideByTheLoad() = ec ? std::string() : aside;
    return ec;
}

}  // namespace app

}  // namespace kelvo

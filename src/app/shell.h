#pragma once
// The main window shell's module procedures: start-up, the main loop, the user's
// clipboard parking, restart and clean-up, the option files, help, and the panel drag movers.

#include <optional>
#include <string>
#include <system_error>

#include "platform/core/control.h"

namespace kelvo {
class Form1;
}

namespace kelvo::app {

// ---- installation ---------------------------------------------------------------------------
// Connects the shell's handlers of Form1 (form events, the File commands New, Load and Exit, the
// Options and Help menus, the option boxes, the control panel's Save, the panel drag relays).
void Install(Form1& f);
// Ends a panel drag on a drop where no relay runs; installed after every other subsystem's.
void Install_Drag_Endings(Form1& f);

// ---- one editor per working area ------------------------------------------------------------
// The lock file in the working area, held by the editor working there.
inline constexpr const char* AreaLockName = ".kelvo_in_use";
// The environment variable a restart sets for the process it starts: the old editor's
// FormatStamp (shared/process_stamp.h).
inline constexpr const char* RestartMark = "KELVO_RESTARTED";
// Claims the working area for this process until it ends (the lock, made with the area's folder
// when missing). The process a restart started waits for the old editor the mark names to let
// go, for as long as that very process runs (a later process given its id is not waited for).
// When another editor holds the area, or its lock file cannot be used (a folder or a link at its
// name, a file system without locks): a message says so, with the reason, and the answer is
// false; the caller then ends without touching the area. An area whose folder cannot be made
// gives true (start-up reports a folder it cannot prepare).
bool Claim_Working_Area();

// ---- the recovery archive that ended a run ------------------------------------------------
// Whether the first activation may bring back the recovery archive _output.mht, its load then
// marked in the working area. When a mark stands there (the last run ended while loading it, or
// anything else stands at the mark's name) or none can be written, asks first (Yes/No, No the
// default); the mark goes only after the answer. No moves the archive aside as
// _output_not_loaded.mht (numbered when that is taken) and gives false, so that the editor starts
// with an empty page; Yes marks the load again. Without an archive: no mark, true.
bool Recovery_Archive_May_Load();
// Marks again: the recovery load starts after a page chosen with Load Webpage, whose own load ran
// unmarked (a start never repeats it, and the page left has no part in it).
void Recovery_Load_Starts();
// Unmarks: the recovery load has ended, or it does not run in this process (yet).
void Recovery_Load_Ended();
// A page load that could not be stored (`error`: the errno of the write that failed; `page`:
// the file asked for, the recovery archive itself at a recovery start): the recovery archive,
// which holds the page the editor had, goes aside as the question's No keeps it, so that no
// later step replaces it, and one message says that the page is not loaded, why, and where the
// archive is kept (or, should the move fail, that the next change replaces it). `keptAs`: where
// the page chosen is kept when the load moved it aside (a working file of the editor's), said too.
void Page_Not_Stored(const std::string& page, int error, const std::string& keptAs = "");
// Before the step of a page loaded from the recovery archive itself, when the load did not take
// all of it: the archive, which that step would replace, goes aside as the question's No keeps it.
// `aside` gets where; the error when the move failed (the archive is then where it was).
// Page_Not_Stored, should the step then fail, names that place.
std::error_code Keep_Recovery_Archive_Aside(std::string& aside);
// The start-up's emptying of the last run's working folders and steps. A start asked to load a
// page (the marker do_load.txt) leaves them until the load has read what its page names there
// (the working page names its step's pictures in snapshots/ and its wallpaper in wallpaper/): the
// load empties them just before its rebuild, or the first activation once no page is loaded. Once
// per start; nothing when they were emptied at the start.
void Empty_Last_Run();
// Whether _output.mht is still the very archive the user has been told keeps a page (its move
// aside failed, in Page_Not_Stored or after the recovery question's No). The clean-up of exit,
// New and Load then leaves it as it is; a step that writes a new archive ends this.
bool Recovery_Archive_Kept();

// ---- start-up and main loop -----------------------------------------------------------------
// Prepares the working area (a clear message when it cannot be made or written; the editor
// still starts), shows Form1 and runs the main loop: a pass after the events of each wake-up,
// sleeping in between. Returns when no window of the program is open (or Form1 is gone).
void Main();
// One pass of the main loop: runs the pending events and brings the menus, the control panel,
// the caption and the chooser window in line with the editing state; while an element is held
// or a preview is shown it leaves them to those handlers. False when the loop ends.
bool Main_Loop_Pass();
// Runs the window system's events until the program's last window is gone.
void Run_Until_Last_Window_Closes();

// The hatch picture of the hotspot faces (crosshatch16.gif of the working area) in
// PictureCrosshatch: read on first use, not by Form_Load, since decoding its 1024 x 2500 pixels
// held back the first window. Empty when the file cannot be read (tried again next time).
const platform::Picture& Crosshatch_Picture(Form1& f);
// Decodes the hatch picture on a thread of its own and puts it in place once decoded (a first
// use meanwhile waits for it): for the program once its window is up.
void Read_Crosshatch_Picture_Ahead();

// The Windows version text; sets WindowsPlatformText and WindowsVersionNumber.
std::string Windows_Version_Text();
// What the version query answers: the platform (1 = Windows 95 family, 2 = NT, anything
// else for other systems), the version numbers and the service-pack text.
struct OsVersion {
    int PlatformId = 0;
    int Major = 0, Minor = 0, Build = 0;
    std::string ServicePack;
};
OsVersion Query_Os_Version();
// Tests pin the answer; nullptr goes back to the real query.
void Set_Os_Version_For_Tests(const OsVersion* v);

// ---- clipboard parking -------------------------------------------------------------------
void Save_Clipboard_To_Files();
void Restore_Clipboard_From_Files();

// ---- restart and clean-up --------------------------------------------------------------------
// The clean-up before the program ends. An exit during the recovery load keeps the recovery
// archive, unmarked, for the next start.
void Clean_Up_On_Exit();
// Clean-up, the program started again (same working area, minimised), the end of this
// process. When the program cannot be started this process stays, with a message. For Load
// Webpage (PageLoadRequested 1) the open dialog comes first and the chosen path goes into the
// marker do_load.txt for the new process; Cancel, or a marker that cannot be written, leaves
// this process with its page as it was and the load withdrawn.
void Restart_Program();
// The open dialog of Load Webpage, in the folder of the last page loaded; the chosen file's
// full path, nullopt on Cancel or when the dialog cannot be shown.
std::optional<std::string> Choose_Page_To_Load(Form1& f);
// Withdraws a requested page load: PageLoadRequested 0, the marker do_load.txt deleted, and the
// restart that the save tray was to run after it withdrawn too. Nothing when no load is requested.
void Leave_Page_Load_Mode();
// The program file a restart starts: beside the running program, else the build tree's.
std::string Program_File_Path();

// ---- option files ---------------------------------------------------------------------
void Save_Picture_Save_Options();
void Save_Marquee_Options();
void Save_Snap_To_Grid_Options();

// ---- help ----------------------------------------------------------------------------------
// The guides in the working area's help folder: HTML pages, named so that the desktop's opener
// shows them in the browser. The first ships with the program (start-up puts it in place); the
// second is opened by the hidden Contents item only.
inline constexpr const char* HelpGuideFile = "kelvo_help.html";
inline constexpr const char* ContentsGuideFile = "quintarelle_help.html";
void Show_Help();
// Opens a file or web address with the desktop's handler; true when that worked.
bool Shell_Open(const std::string& target, int showCommand);

// ---- floating panels -------------------------------------------------------------------
void Move_Control_Panel_By_Drag();
void Move_Hotspot_Call_Selector_By_Drag();
void Move_Font_Chooser_Tray_By_Drag();

}  // namespace kelvo::app

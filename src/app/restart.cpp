// The user's clipboard parked in three files for the run, New, Load Webpage, File > Exit, the
// clean-up at the end and the restart of the program.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/shell.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "forms/wiring.h"
#include "output/mht_export.h"
#include "platform/core/clipboard.h"
#include "platform/core/interaction.h"
#include "platform/pictures/picture.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/paths.h"
#include "shared/process_stamp.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace kelvo {

namespace {

bool SaveTargetKnown() {
    const State& s = S();
    return !s.SavePageName.empty() && !s.SavePagePath.empty() && !s.PicturesFolderName.empty();
}

// A New or Load that cannot go on: the editor stays with its page, a requested load is
// withdrawn so that later activations are not held off, and a later save through the save
// tray restarts nothing.
void StayWithThePage() {
    State& s = S();
    if (s.PageLoadRequested == 1) {
        s.PageLoadRequested = 0;
        Kill(AppPath("do_load.txt"));
    }
    s.NewPageAfterSave = 0;
}

// The page to load, asked for while this process still holds its page, goes to the new process
// in the marker. False when there is none to hand over.
bool HandOverThePageToLoad() {
    const std::optional<std::string> chosen = app::Choose_Page_To_Load(Forms().Form1());
    if (!chosen) return false;
    if (WriteWholeFile(AppPath("do_load.txt"), *chosen)) return true;
    platform::MsgBox(
        "Kelvo cannot load " + *chosen + ": the file do_load.txt in " + AppPath() + " cannot be written.",
        platform::vbOKOnly);
    return false;
}

bool IsRunnable(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

namespace app {

void Save_Clipboard_To_Files() {
    using platform::Clipboard;
    const platform::Picture picture = Clipboard::GetData();
    const bool hasPicture = !picture.empty();
    if (hasPicture) platform::SavePicture(picture, AppPath("clipboard_picture.clp"));
    const bool hasText = Clipboard::GetFormat(platform::vbCFText);
    const bool hasRtf = Clipboard::GetFormat(platform::vbCFRTF);
    WriteWholeFile(AppPath("clipboard_text.txt"), PrintLine(Clipboard::GetText(platform::vbCFText)));
    WriteWholeFile(AppPath("clipboard_richtext.rtf"), PrintLine(Clipboard::GetText(platform::vbCFRTF)));
    // A clipboard holding none of the three formats could not be put back: leave it alone.
    if (hasPicture || hasText || hasRtf) Clipboard::Clear();
}

void Restore_Clipboard_From_Files() {
    using platform::Clipboard;
    Clipboard::Clear();
    if (auto picture = platform::LoadPicture(AppPath("clipboard_picture.clp"))) Clipboard::SetData(*picture);
    Clipboard::SetText(ReadWholeFile(AppPath("clipboard_text.txt")).value_or(""), platform::vbCFText);
    Clipboard::SetText(ReadWholeFile(AppPath("clipboard_richtext.rtf")).value_or(""), platform::vbCFRTF);
}

void Leave_Page_Load_Mode() {
    State& s = S();
    if (s.PageLoadRequested != 1) return;
    s.PageLoadRequested = 0;
    Kill(AppPath("do_load.txt"));
    s.NewPageAfterSave = 0;
}

namespace {

void UnloadTextFaces() {
    if (Form1* f = Forms().Form1.ifLoaded())
        for (int i = 1; i <= S().TextCount; ++i) f->RTB.Unload(i);
}

// The clean-up; a restart unloads the text faces only once the new process has started, so
// that an editor that has to stay keeps its page. A restart for Load Webpage keeps the recovery
// archive: the new process brings the page back from it when the chosen page is not loaded.
void CleanUp(bool unloadTextFaces, bool keepRecoveryArchive = false) {
    platform::Screen::setMousePointer(platform::vbHourglass);
    output::Finish_MHT_Archive();  // an archive still being written would land after the delete
    // A page the user has been told is kept in it stays too.
    if (!keepRecoveryArchive && !Recovery_Archive_Kept()) Kill(AppPath("_output.mht"));
    Kill(AppPath("rtb_options.txt"));
    if (unloadTextFaces) UnloadTextFaces();
    Restore_Clipboard_From_Files();
    Forms().Form3.UnloadForm();
    Forms().Form2.UnloadForm();
    platform::Screen::setMousePointer(platform::vbDefault);
}

}  // namespace

void Clean_Up_On_Exit() {
    // Ended while the recovery archive is being brought back: the user has not seen that page
    // yet. It stays, unmarked, for the next start to bring back.
    const State& s = S();
    const bool recovering = s.PageLoadPending == 1 && s.LoadPagePath == AppPath("_output.mht");
    CleanUp(true, recovering);
    if (recovering) Recovery_Load_Ended();
}

std::string Program_File_Path() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = self.parent_path() / std::string(AppEXEName);
        if (IsRunnable(beside.string())) return beside.string();
    }
    return KELVO_BUILT_PROGRAM_FILE;
}

void Restart_Program() {
    const std::string program = Program_File_Path();
    if (!IsRunnable(program)) {
        platform::MsgBox("Kelvo cannot start again: the program file " + program + " is missing.",
                         platform::vbOKOnly);
        StayWithThePage();
        return;
    }
    // Nothing of the page goes before a page to load is chosen. Load then leaves the recovery
    // page of the page as it is now, header texts included, for the new process to bring back
    // when the chosen page is refused or its load given up; an archive that keeps a page the
    // user has been told about is not written over.
    const bool load = S().PageLoadRequested == 1;
    if (load && !HandOverThePageToLoad()) {
        StayWithThePage();
        return;
    }
    if (load && !Recovery_Archive_Kept()) snapshots::Write_Recovery_Archive();
    CleanUp(false, load);
    // The new process works in the same working area, however this one found it, and waits
    // for this one to let go of it.
    setenv("KELVO_HOME", AppPath().c_str(), 1);
    const std::optional<ProcessStamp> self = StampOfThisProcess();
    setenv(RestartMark, self ? FormatStamp(*self).c_str() : "", 1);
    if (!platform::Shell(program, {}, platform::vbMinimizedFocus)) {
        unsetenv(RestartMark);
        platform::MsgBox("Kelvo could not be started again; this window stays open.", platform::vbOKOnly);
        StayWithThePage();
        return;
    }
    UnloadTextFaces();
    platform::End(0);
}

}  // namespace app

// An open text edit is finished before the load is asked for. The page stays open for editing
// until the restart (the save tray leaves the canvas at hand): its changes are steps as ever.
void Form1::LoadWebpage_Click() {
    if (!canvas::Finish_Open_Edits()) return;
    S().PageLoadRequested = 1;
    WriteWholeFile(AppPath("do_load.txt"), "");
    New_Click();
}

// What is typed in an open edit reaches the question and the save only once it is a step.
void Form1::New_Click() {
    if (!canvas::Finish_Open_Edits()) {
        StayWithThePage();
        return;
    }
    State& s = S();
    if (s.PageModified == 1) {
        const int answer = platform::MsgBox("Save webpage before starting a new one?",
                                            platform::vbYesNoCancel | platform::vbDefaultButton1);
        if (answer == platform::vbCancel) {
            StayWithThePage();
            return;
        }
        if (answer == platform::vbYes) {
            if (!SaveTargetKnown()) {
                SaveAs_Click();
                s.NewPageAfterSave = 1;
                return;
            }
            Save_Click();
            // A save that failed keeps the page marked as changed: stay with it.
            if (s.PageModified == 1) {
                StayWithThePage();
                return;
            }
        }
    }
    app::Restart_Program();
}

void Form1::Exit_Click() { Quit_Click(); }

}  // namespace kelvo

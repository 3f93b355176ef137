// File > Save and File > Save Webpage as HTM...: saving in place, and turning the chooser window
// into the save tray. The backups that let the tray's Cancel leave no trace live here too.

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "canvas/procedures.h"
#include "chooser/chooser.h"
#include "forms/forms.h"
#include "output/page_writer.h"
#include "output/saved_page.h"
#include "page/page.h"
#include "page/save_tray.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/cp1252.h"
#include "shared/line_reader.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo {

namespace page {

namespace {

// Form1's twelve top menus, in the order of the SavedEnabled* variables.
struct MenuSlot {
    pf::Menu Form1::*menu;
    bool State::*saved;
};
constexpr MenuSlot TopMenus[] = {
    {&Form1::File, &State::SavedEnabledFile},       {&Form1::Edit, &State::SavedEnabledEdit},
    {&Form1::RTBox, &State::SavedEnabledRTBox},     {&Form1::UndoToZero, &State::SavedEnabledUndoToZero},
    {&Form1::Undo, &State::SavedEnabledUndo},       {&Form1::UndoCounter, &State::SavedEnabledUndoCounter},
    {&Form1::Redo, &State::SavedEnabledRedo},       {&Form1::RedoToMax, &State::SavedEnabledRedoToMax},
    {&Form1::Preview, &State::SavedEnabledPreview}, {&Form1::Options, &State::SavedEnabledOptions},
    {&Form1::Help, &State::SavedEnabledHelp},       {&Form1::Quit, &State::SavedEnabledQuit},
};

// The folder the tray opens in when none is remembered: the home folder, else the root.
std::string DefaultSaveFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

void Read_Save_Tray_Folder(State& s) {
    s.SaveTrayFolder.clear();
    if (auto lines = LineReader::Open(AppPath("DirInUse_webpage.txt"))) lines->Next(s.SaveTrayFolder);
    if (s.SaveTrayFolder.empty()) s.SaveTrayFolder = DefaultSaveFolder();
}

// Each page-file setting with its backup, for both directions of the copy.
template <class Copy>
void ForEachPageFileSetting(State& s, Copy copy) {
    copy(s.PageFolder, s.BackupPageFolder);
    copy(s.SavePageName, s.BackupSavePageName);
    copy(s.SavePagePath, s.BackupSavePagePath);
    copy(s.UseUploadFolder, s.BackupUseUploadFolder);
    copy(s.PicturesFolderName, s.BackupPicturesFolderName);
}

void Fill_Save_Tray_Texts(Form3& f3, const State& s) {
    if (!s.SavePageName.empty()) f3.TextSaveWebpageName.setText(Utf8ToCp1252(s.SavePageName));
    if (!Page_Needs_Picture_Folder())
        Show_Picture_Folder(f3, NotRequiredText);
    else if (!s.PicturesFolderName.empty())
        Show_Picture_Folder(f3, s.PicturesFolderName);
    else
        Show_Picture_Folder(f3, "pictures");
}

}  // namespace

bool Canvas_Stored_Before_Writing(const std::string& notDone, const std::string& again) {
    const int error = snapshots::Store_Missed_Step();
    if (error == 0) return true;
    if (error == EBUSY) {
        platform::MsgBox(notDone + ": the page on the canvas is still being changed. Please " + again +
                             " again once it is done.",
                         platform::vbOKOnly | platform::vbExclamation);
        return false;
    }
    platform::MsgBox(notDone + ": the last change could not be stored in the working folder " + AppPath() +
                         " (" + std::generic_category().message(error) + "). Make room there, then " + again +
                         " again.",
                     platform::vbOKOnly | platform::vbExclamation);
    return false;
}

void Backup_Page_File_Settings() {
    ForEachPageFileSetting(S(), [](const auto& setting, auto& backup) { backup = setting; });
}

void Restore_Page_File_Settings() {
    ForEachPageFileSetting(S(), [](auto& setting, const auto& backup) { setting = backup; });
}

void Save_Menu_States() {
    Form1& f = Forms().Form1();
    State& s = S();
    for (const MenuSlot& m : TopMenus) s.*m.saved = (f.*m.menu).Enabled();
}

void Restore_Menu_States() {
    Form1& f = Forms().Form1();
    const State& s = S();
    for (const MenuSlot& m : TopMenus) (f.*m.menu).setEnabled(s.*m.saved);
}

// The page of the step on show is written now: an older _output.htm may be left from an
// earlier run.
bool Page_Needs_Picture_Folder() {
    for (const output::PageLine& line : output::Write_Working_Page().lines) {
        if (line.role == output::LineRole::Picture || line.role == output::LineRole::HotspotDiv) return true;
        if (line.role == output::LineRole::Body && !line.file.empty()) return true;
    }
    return false;
}

bool Save_Tray_Open() {
    const Form3* f3 = Forms().Form3.ifLoaded();
    return f3 && f3->Visible() && f3->Caption() == chooser::SaveCaption;
}

bool Save_Target_Set() {
    const State& s = S();
    return !s.SavePageName.empty() && !s.SavePagePath.empty() && !s.PicturesFolderName.empty();
}

}  // namespace page

// The writer says why a save failed; the page then stays marked as changed. An open text edit
// is finished first, since the page is written from the step on show.
void Form1::Save_Click() {
    if (!canvas::Finish_Open_Edits()) return;
    if (!page::Save_Target_Set()) {
        SaveAs_Click();
        return;
    }
    if (!page::Canvas_Stored_Before_Writing("The webpage was not saved", "save")) return;
    if (output::Write_Upload_Page()) S().PageModified = 0;
}

void Form1::SaveAs_Click() {
    if (!canvas::Finish_Open_Edits()) return;
    State& s = S();
    // Opened again while it shows (Exit or the panel's Save meanwhile), the tray keeps the menus
    // and settings of its first opening: the menus are greyed by now.
    const bool reopened = page::Save_Tray_Open();
    if (!reopened) page::Save_Menu_States();
    Form3& f3 = Forms().Form3();
    f3.setCaption(chooser::SaveCaption);
    f3.Label1.setCaption("Choose HD Path. Type Filename, and Path for pictures folder");
    f3.PictureSaveWebpageTray.setVisible(true);

    page::Read_Save_Tray_Folder(s);
    chooser::Point_Chooser_At(f3, s.SaveTrayFolder);

    f3.OptionSeeWebs.setValue(true);
    f3.OptionSeeAllFiles.setValue(false);
    f3.File1.setPattern(page::WebPagePattern);
    f3.File1.Refresh();

    page::Fill_Save_Tray_Texts(f3, s);
    if (!reopened) page::Backup_Page_File_Settings();
    f3.Show();
}

}  // namespace kelvo

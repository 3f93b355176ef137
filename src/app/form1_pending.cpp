// Weak stand-ins for the handlers that other subsystems own. The owner's definition, compiled
// into the editor through KELVO_EDITOR_SOURCES, replaces the weak one at link time; until then
// the event does nothing, except Exit, which keeps the least the program needs to end.

#include "app/forms.h"
#include "app/shell.h"
#include "platform/interaction.h"
#include "shared/state.h"

#define KELVO_PENDING __attribute__((weak))

namespace kelvo {

#define PENDING0(name) KELVO_PENDING void Form1::name() {}
#define PENDING_MOUSE(name) KELVO_PENDING void Form1::name(int, int, float, float) {}
#define PENDING_ARRAY_MOUSE(name) KELVO_PENDING void Form1::name(int, int, int, float, float) {}
#define PENDING_KEY(name) KELVO_PENDING void Form1::name(int&, int&) {}

// Canvas editing.
PENDING_KEY(Form_KeyDown)
PENDING0(LabelRTB_Click)
PENDING0(LabelPic_Click)
PENDING0(LabelHotspot_Click)
PENDING0(LabelLab_Click)
PENDING_MOUSE(PictureGrid_MouseDown)
PENDING_MOUSE(PictureGrid_MouseMove)
PENDING_MOUSE(PictureGrid_MouseUp)
PENDING_KEY(PictureGrid_KeyDown)
PENDING_MOUSE(PictureFake_MouseDown)
PENDING_MOUSE(PictureFake_MouseMove)
PENDING_MOUSE(PictureFake_MouseUp)
PENDING0(VScroll1_Change)
PENDING0(VScroll1_Scroll)
PENDING0(HScroll1_Change)
PENDING0(HScroll1_Scroll)
PENDING_ARRAY_MOUSE(Pic_MouseDown)
PENDING_ARRAY_MOUSE(Pic_MouseMove)
PENDING_ARRAY_MOUSE(Pic_MouseUp)
KELVO_PENDING void Form1::Pic_DblClick(int) {}
KELVO_PENDING void Form1::Pic_KeyDown(int, int&, int&) {}
PENDING_ARRAY_MOUSE(RTB_MouseDown)
PENDING_ARRAY_MOUSE(RTB_MouseMove)
PENDING_ARRAY_MOUSE(RTB_MouseUp)
PENDING_ARRAY_MOUSE(Hotspot_MouseDown)
PENDING_ARRAY_MOUSE(Hotspot_MouseMove)
PENDING_ARRAY_MOUSE(Hotspot_MouseUp)
KELVO_PENDING void Form1::Hotspot_KeyDown(int, int&, int&) {}
PENDING_ARRAY_MOUSE(UniformText_MouseDown)
PENDING_ARRAY_MOUSE(UniformText_MouseUp)

// Snapshots and undo.
PENDING0(UndoToZero_Click)
PENDING0(Undo_Click)
PENDING0(Redo_Click)
PENDING0(RedoToMax_Click)

// Element content editing: double-clicks on the faces, the Text menu, Select All, the link dialog and the font tray.
KELVO_PENDING void Form1::RTB_DblClick(int) {}
KELVO_PENDING void Form1::Hotspot_DblClick(int) {}
PENDING0(SelectAll_Click)
PENDING0(FontNameAndSize_Click)
PENDING0(FontArial_Click)
PENDING0(FontCourierNew_Click)
PENDING0(FontGeorgia_Click)
PENDING0(FontTimesNewRoman_Click)
PENDING0(FontVerdana_Click)
PENDING0(FontName_Click)
PENDING0(FontSizeOne_Click)
PENDING0(FontSizeTwo_Click)
PENDING0(FontSizeThree_Click)
PENDING0(FontSizeFour_Click)
PENDING0(FontSizeFive_Click)
PENDING0(FontSizeSix_Click)
PENDING0(FontSizeSeven_Click)
PENDING0(FontColour_Click)
PENDING0(Bold_Click)
PENDING0(Italic_Click)
PENDING0(Underline_Click)
PENDING0(Strikethrough_Click)
PENDING0(BackgroundColour_Click)
PENDING0(AlignLeft_Click)
PENDING0(AlignCentre_Click)
PENDING0(AlignRight_Click)
PENDING0(CommandHotspotCallOK_Click)
PENDING0(CommandHotspotCallCancel_Click)
PENDING0(OptionCallWebPageSameBrowser_Click)
PENDING0(OptionCallWebPageDifferentBrowser_Click)
PENDING0(OptionSendEmail_Click)
PENDING0(OptionPopup_Click)
PENDING_MOUSE(OptionCallWebPageSameBrowser_MouseMove)
PENDING_MOUSE(OptionCallWebPageDifferentBrowser_MouseMove)
PENDING_MOUSE(OptionSendEmail_MouseMove)
PENDING_MOUSE(OptionPopup_MouseMove)
PENDING_MOUSE(PictureHotspotCallSelectorHolder_MouseMove)
PENDING_MOUSE(PicturePopupOptionsHolder_MouseMove)
PENDING_KEY(TextPopupLeft_KeyDown)
PENDING_KEY(TextPopupTop_KeyDown)
PENDING_KEY(TextPopupWidth_KeyDown)
PENDING_MOUSE(ListFontsInternet_MouseDown)
PENDING_MOUSE(ListFontsWindows_MouseDown)
PENDING0(CommandFontChoose_Click)
PENDING0(CommandFontExit_Click)
PENDING0(CommandFontChooseAndExit_Click)

// Page output and page settings.
PENDING0(SaveAs_Click)
PENDING0(Save_Click)
PENDING0(WebpageBackgroundColour_Click)
PENDING0(Wallpaper_Click)
PENDING0(Xwallpaper_Click)
PENDING0(Header_Click)
PENDING0(Export_Click)
PENDING0(Preview_Click)
PENDING0(CommandHeaderInfoOK_Click)
PENDING0(CommandHeaderInfoCancel_Click)

// The Exit command's least: the save question, then clean-up and the end of the program. A
// save that failed, or a save handed to the save tray, keeps the program running.
KELVO_PENDING void Form1::Quit_Click() {
    State& s = S();
    if (s.PageModified == 1) {
        const int answer = platform::MsgBox("Save webpage before exit?", platform::vbYesNoCancel);
        if (answer == platform::vbCancel) return;
        if (answer == platform::vbYes) {
            if (s.SavePageName.empty() || s.SavePagePath.empty() || s.PicturesFolderName.empty()) {
                SaveAs_Click();
                s.QuitAfterSave = 1;
                return;
            }
            Save_Click();
            if (s.PageModified == 1) return;
        }
    }
    app::Clean_Up_On_Exit();
    platform::End(0);
}

// Element clipboard.
KELVO_PENDING void Form1::RTB_KeyDown(int, int&, int&) {}
PENDING0(Cut_Click)
PENDING0(Copy_Click)
PENDING0(Paste_Click)

// Form2 (page reader) and Form3 (chooser, save tray).
KELVO_PENDING void Form2::CommandCancelDownload_Click() {}
KELVO_PENDING void Form3::Form_Load() {}
KELVO_PENDING void Form3::Form_Activate() {}
KELVO_PENDING void Form3::Form_KeyDown(int&, int&) {}
KELVO_PENDING void Form3::File1_DblClick() {}
KELVO_PENDING void Form3::File1_MouseDown(int, int, float, float) {}
KELVO_PENDING void Form3::Command1_MouseUp(int, int, float, float) {}
KELVO_PENDING void Form3::Command2_MouseUp(int, int, float, float) {}
KELVO_PENDING void Form3::Command3_MouseUp(int, int, float, float) {}
KELVO_PENDING void Form3::Option1_Click() {}
KELVO_PENDING void Form3::Option2_Click() {}
KELVO_PENDING void Form3::Drive1_Change() {}
KELVO_PENDING void Form3::Dir1_Change() {}
KELVO_PENDING void Form3::CommandWebpageSave_Click() {}
KELVO_PENDING void Form3::CommandSaveWebCancel_Click() {}
KELVO_PENDING void Form3::OptionSeeWebs_Click() {}
KELVO_PENDING void Form3::OptionSeeAllFiles_Click() {}
KELVO_PENDING void Form3::CommandCreateNewSubfolder_Click() {}
KELVO_PENDING void Form3::CommandCreateNewSubfolderCancel_Click() {}
KELVO_PENDING void Form3::Do_PNG_Save() {}

}  // namespace kelvo

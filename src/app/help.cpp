// Help, About and the control panel's two buttons.

#include "app/shell.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "forms/wiring.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/state.h"

namespace kelvo {

namespace app {

namespace {
// The path goes to the desktop's opener as one argument, never through a command line. An
// opener that fails would otherwise leave the user with nothing at all.
void Open_Guide_File(const std::string& guide) {
    const platform::OpenOutcome opened = platform::OpenDocument(guide);
    if (!opened)
        platform::MsgBox("The guide could not be opened: " + guide + "\r\n" + opened.reason,
                         platform::vbOKOnly | platform::vbExclamation);
}
}  // namespace

void Show_Help() {
    const std::string help = AppPath("help", HelpGuideFile);
    if (FileExists(help))
        Open_Guide_File(help);
    else
        Shell_Open(Forms().Form1().LabelHelpURL.Caption(), platform::vbMaximizedFocus);
}

bool Shell_Open(const std::string& target, int /*showCommand*/) {
    return bool(platform::OpenDocument(target));
}

}  // namespace app

void Form1::Internet_Click() { app::Show_Help(); }

void Form1::Contents_Click() {
    const std::string help = AppPath("help", app::ContentsGuideFile);
    if (FileExists(help))
        app::Open_Guide_File(help);
    else
        platform::Shell(AppPath("call_zentrow.exe"), {}, platform::vbNormalFocus);
}

void Form1::About_Click() {
    PictureAbout.Move(2280, 360);
    PictureAbout.setVisible(true);
    PictureAbout.ZOrder(0);
}

void Form1::PictureAbout_MouseDown(int, int, float, float) { PictureAbout.setVisible(false); }
void Form1::LabelVersion_Click() { PictureAbout.setVisible(false); }

void Form1::CommandNormaliseLayerOrder_Click() { canvas::Normalise_Layer_Order(); }

// The control panel's Save: in place when the target is known, else through the save tray.
void Form1::CommandSave_Click() {
    const State& s = S();
    if (!s.SavePageName.empty() && !s.SavePagePath.empty() && !s.PicturesFolderName.empty())
        Save_Click();
    else
        SaveAs_Click();
}

}  // namespace kelvo

// The program: _zentrow_corvantis.

#include "app/shell.h"
#include "editing/editing.h"
#include "forms/forms.h"
#include "load_png.h"
#include "platform/core/events.h"
#include "platform/core/first_paint.h"
#include "platform/core/interaction.h"
#include "program/installations.h"

int main(int argc, char** argv) {
    kelvo::platform::InitApplication(argc, argv);
    kelvo::platform::setInteraction(kelvo::platform::MakeQtInteraction());
    // The decoder's one message ("Error in tree creation (Static)") is an OK box of the program.
    kelvo::codecs::PngLoader().SetMessageBox(
        [](const std::string& text) { kelvo::platform::MsgBox(text, kelvo::platform::vbOKOnly); });
    kelvo::program::InstallHandlers();
    kelvo::platform::NarrowFillThreadsUntilFirstPaint();
    // The hotspot hatch is read and the browser engine started once the window is up, before
    // the first hotspot or text needs them, and off the window's thread.
    kelvo::platform::AfterFirstPaint([] { kelvo::app::Read_Crosshatch_Picture_Ahead(); });
    kelvo::platform::AfterFirstPaint([] { kelvo::editing::Prepare_Rendering(); });
    // A second editor on the same working area says so and ends before touching it.
    if (!kelvo::app::Claim_Working_Area()) return 0;
    kelvo::app::Main();
    kelvo::app::Run_Until_Last_Window_Closes();
    kelvo::ReleaseAllForms();
    kelvo::platform::EndProcess(0);
}

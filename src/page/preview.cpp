// Preview: the working page shown in the browser control over the canvas, and back.

#include <array>

#include "forms/forms.h"
#include "output/page_writer.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/state.h"

namespace kelvo {

namespace {

// The nine top menus a preview disables, in the order of PreviewSavedMenuStates.
constexpr std::array<pf::Menu Form1::*, 9> PreviewMenus{
    &Form1::File,        &Form1::Edit, &Form1::RTBox,     &Form1::UndoToZero, &Form1::Undo,
    &Form1::UndoCounter, &Form1::Redo, &Form1::RedoToMax, &Form1::Options};

// Records each menu's Enabled state at the same index in PreviewSavedMenuStates before greying it,
// so Restore_Menus_After_Preview can put back exactly what each menu was, not simply enable all
// nine.
void Disable_Menus_For_Preview(Form1& f) {
    State& s = S();
    for (std::size_t i = 0; i < PreviewMenus.size(); ++i) {
        s.PreviewSavedMenuStates[i] = (f.*PreviewMenus[i]).Enabled();
        (f.*PreviewMenus[i]).setEnabled(false);
    }
}

void Restore_Menus_After_Preview(Form1& f) {
    const State& s = S();
    for (std::size_t i = 0; i < PreviewMenus.size(); ++i)
        (f.*PreviewMenus[i]).setEnabled(s.PreviewSavedMenuStates[i]);
}

void Show_Canvas_Chrome(Form1& f, bool on) {
    f.VScroll1.setVisible(on);
    f.HScroll1.setVisible(on);
    f.PictureLittleCover.setVisible(on);
    f.PictureMouseLocHolder.setVisible(on);
}

// The steps run in order. Menus are greyed and DoEvents lets the screen catch up before the slow
// page write. The canvas scroll is reset to its origin. The browser is sized over the grid,
// cleared and raised. Only after the written page has loaded is it moved to 0,0.
void Start_Preview(Form1& f) {
    platform::Screen::setMousePointer(platform::vbHourglass);
    f.Preview.setCaption("End Preview");
    f.ControlPanel.setVisible(false);
    Disable_Menus_For_Preview(f);
    platform::DoEvents();

    f.PictureGrid.Move(0, 0);
    f.VScroll1.setValue(0);
    f.HScroll1.setValue(0);

    f.WebBrowser1.Move(-90, -195);
    Show_Canvas_Chrome(f, false);
    f.WebBrowser1.setWidth(f.PictureGrid.Width());
    f.WebBrowser1.setHeight(f.VScroll1.Height() + f.HScroll1.Height());
    // The blank page clears whatever the control showed last, before the new page is written.
    f.WebBrowser1.Navigate("about:blank");
    f.WebBrowser1.setVisible(true);
    f.WebBrowser1.ZOrder(0);

    // A page that cannot be written leaves the older one, which is shown.
    output::Write_Output_Page();
    // Loads the _output.htm that Write_Output_Page just wrote into the program folder; DoEvents
    // lets the control take it before it is raised again and moved into place.
    f.WebBrowser1.Navigate("file://" + AppPath("_output.htm"));
    platform::DoEvents();
    f.WebBrowser1.ZOrder(0);
    f.WebBrowser1.Move(0, 0);
    platform::Screen::setMousePointer(platform::vbDefault);
}

void End_Preview(Form1& f) {
    // The browser is not hidden but moved below the canvas, by the grid's height plus 1000; it
    // stays visible. The chrome and menus come back in reverse of Start_Preview.
    f.WebBrowser1.Move(0, f.PictureGrid.Height() + 1000);
    Show_Canvas_Chrome(f, true);
    Restore_Menus_After_Preview(f);
    f.Preview.setCaption("Preview");
    f.ControlPanel.setVisible(true);
    f.setMousePointer(platform::vbArrow);
}

}  // namespace

// The button's caption is the preview's state: "Preview" starts it and "End Preview" ends it; any
// other caption does nothing.
void Form1::Preview_Click() {
    if (Preview.Caption() == "Preview")
        Start_Preview(*this);
    else if (Preview.Caption() == "End Preview")
        End_Preview(*this);
}

}  // namespace kelvo

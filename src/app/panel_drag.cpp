// Dragging the floating panels: the control panel, the hotspot link dialog and the font tray.
// The first DragOver of a drag records the grab point, the DragDrop the drop point, both in
// canvas twips, and the panel's mover shifts it by the difference.

#include "forms/forms.h"
#include "app/shell.h"
#include "shared/state.h"

namespace kelvo {

namespace {

struct Point {
    float X, Y;
};

// The pointer in canvas twips. Controls on the main window add the Left and Top of every
// container up to the window and the scroll offsets; controls on the canvas add those up to
// the canvas; the canvas itself gives X, Y.
Point DragPoint(Form1& f, platform::Control& c, float X, float Y) {
    if (&c == &f.PictureGrid) return {X, Y};
    float x = X, y = Y;
    for (platform::Control* p = &c; p && p != static_cast<platform::Control*>(&f); p = p->Container()) {
        if (p == &f.PictureGrid) return {x, y};
        x += p->Left();
        y += p->Top();
    }
    return {x + float(f.HScroll1.Value()), y + 15.0f * float(f.VScroll1.Value())};
}

void DragOverAt(Form1& f, platform::Control& c, float X, float Y) {
    State& s = S();
    if (s.PanelDragGrabbed == 1) return;
    const Point p = DragPoint(f, c, X, Y);
    s.PanelGrabX = p.X;
    s.PanelGrabY = p.Y;
    s.PanelDragGrabbed = 1;
}

void DropAt(Form1& f, platform::Control& c, float X, float Y, void (*mover)()) {
    const Point p = DragPoint(f, c, X, Y);
    S().PanelDropX = p.X;
    S().PanelDropY = p.Y;
    if (mover) mover();
}

// The mover of the panel that is shown: font tray, else link dialog, else control panel.
void (*VisiblePanelMover(Form1& f))() {
    if (f.PictureFontChooserTray.Visible()) return app::Move_Font_Chooser_Tray_By_Drag;
    if (f.PictureHotspotCallSelectorHolder.Visible()) return app::Move_Hotspot_Call_Selector_By_Drag;
    if (f.ControlPanel.Visible()) return app::Move_Control_Panel_By_Drag;
    return nullptr;
}

void MoveByDrag(platform::Control& panel) {
    State& s = S();
    if (!(s.PanelDropX == s.PanelGrabX && s.PanelDropY == s.PanelGrabY)) {
        if (s.PanelDropX > s.PanelGrabX)
            panel.setLeft(panel.Left() + (s.PanelDropX - s.PanelGrabX));
        else if (s.PanelDropX < s.PanelGrabX)
            panel.setLeft(panel.Left() - (s.PanelGrabX - s.PanelDropX));
        if (s.PanelDropY > s.PanelGrabY)
            panel.setTop(panel.Top() + (s.PanelDropY - s.PanelGrabY));
        else if (s.PanelDropY < s.PanelGrabY)
            panel.setTop(panel.Top() - (s.PanelGrabY - s.PanelDropY));
    }
    s.PanelDragGrabbed = 0;
}

}  // namespace

namespace app {
void Move_Control_Panel_By_Drag() { MoveByDrag(Forms().Form1().ControlPanel); }
void Move_Hotspot_Call_Selector_By_Drag() { MoveByDrag(Forms().Form1().PictureHotspotCallSelectorHolder); }
void Move_Font_Chooser_Tray_By_Drag() { MoveByDrag(Forms().Form1().PictureFontChooserTray); }
}  // namespace app

#define KELVO_RELAY(Name, Mover)                                             \
    void Form1::Name##_DragOver(platform::Control&, float X, float Y, int) { \
        DragOverAt(*this, Name, X, Y);                                       \
    }                                                                        \
    void Form1::Name##_DragDrop(platform::Control&, float X, float Y) { DropAt(*this, Name, X, Y, Mover); }
#define KELVO_RELAY_ARRAY(Name)                                                                       \
    void Form1::Name##_DragOver(int Index, platform::Control&, float X, float Y, int) {               \
        if (platform::Control* c = Name.at(Index)) DragOverAt(*this, *c, X, Y);                       \
    }                                                                                                 \
    void Form1::Name##_DragDrop(int Index, platform::Control&, float X, float Y) {                    \
        if (platform::Control* c = Name.at(Index)) DropAt(*this, *c, X, Y, VisiblePanelMover(*this)); \
    }

KELVO_RELAY(ControlPanel, app::Move_Control_Panel_By_Drag)
KELVO_RELAY(LabelRTB, app::Move_Control_Panel_By_Drag)
KELVO_RELAY(LabelPic, app::Move_Control_Panel_By_Drag)
KELVO_RELAY(LabelHotspot, app::Move_Control_Panel_By_Drag)
KELVO_RELAY(LabelLab, app::Move_Control_Panel_By_Drag)
KELVO_RELAY(CommandSave, app::Move_Control_Panel_By_Drag)
KELVO_RELAY(CommandNormaliseLayerOrder, app::Move_Control_Panel_By_Drag)
KELVO_RELAY(PictureHotspotCallSelectorHolder, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(LabelHotspotCallBoxTitle, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(Label7, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(TextHotspotLink, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(CommandHotspotCallOK, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(CommandHotspotCallCancel, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(PictureHotspotOptionsHolder, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(OptionCallWebPageSameBrowser, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(OptionCallWebPageDifferentBrowser, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(OptionSendEmail, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(OptionPopup, app::Move_Hotspot_Call_Selector_By_Drag)
KELVO_RELAY(PictureFontChooserTray, app::Move_Font_Chooser_Tray_By_Drag)
KELVO_RELAY(ListFontsInternet, app::Move_Font_Chooser_Tray_By_Drag)
KELVO_RELAY(ListFontsWindows, app::Move_Font_Chooser_Tray_By_Drag)
KELVO_RELAY(LabelFontSample, app::Move_Font_Chooser_Tray_By_Drag)
KELVO_RELAY(CommandFontChoose, app::Move_Font_Chooser_Tray_By_Drag)
KELVO_RELAY(CommandFontExit, app::Move_Font_Chooser_Tray_By_Drag)
KELVO_RELAY(CommandFontChooseAndExit, app::Move_Font_Chooser_Tray_By_Drag)
KELVO_RELAY_ARRAY(RTB)
KELVO_RELAY_ARRAY(Pic)
KELVO_RELAY_ARRAY(Hotspot)
KELVO_RELAY_ARRAY(UniformText)

void Form1::PictureGrid_DragOver(platform::Control&, float X, float Y, int) {
    DragOverAt(*this, PictureGrid, X, Y);
}
void Form1::PictureGrid_DragDrop(platform::Control&, float X, float Y) {
    DropAt(*this, PictureGrid, X, Y, VisiblePanelMover(*this));
}

}  // namespace kelvo

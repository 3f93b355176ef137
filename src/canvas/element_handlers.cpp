// Pointer handlers of the picture and hotspot elements: the right press picks the element up
// onto the overlay, a release with another button selects it, moves keep the hover looks and
// the readouts, a double-click on a picture opens the chooser on it.

#include "canvas/element_handlers.h"

#include <cstdint>

#include "canvas/handlers.h"
#include "canvas/overlay.h"
#include "canvas/procedures.h"
#include "chooser/chooser.h"
#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/line_reader.h"
#include "shared/state.h"
#include "snapshots/undo_menus.h"

namespace kelvo::canvas {

namespace pf = kelvo::platform;

void Pick_Up_Element(Form1& f, const std::function<pf::Control*()>& element, const std::string& kind,
                     pf::Control& fake, int Shift, const std::function<void()>& setCurrent) {
    const GestureStep step;
    State& s = S();
    if (pf::Control* el = element()) {
        s.MoveOriginLeft = el->Left();
        s.MoveOriginTop = el->Top();
    }
    if (Shift == 1) s.BlockShift = 1;
    Finish_Text_Editing();
    f.File.setEnabled(false);
    f.Preview.setEnabled(false);
    f.Options.setEnabled(false);
    snapshots::Disable_Undo_Menus();
    s.GestureActive = 1;
    f.HScroll1.setVisible(false);
    f.VScroll1.setVisible(false);
    f.PictureLittleCover.setVisible(false);
    setCurrent();
    f.setMousePointer(pf::vbSizeAll);
    f.PictureGrid.setMousePointer(pf::vbSizeAll);
    f.PictureFake.setMousePointer(pf::vbSizeAll);
    f.HScroll1.setMousePointer(pf::vbArrow);
    s.ElementKind = kind;
    if (pf::Control* el = element()) {
        fake.Move(el->Left() - float(f.HScroll1.Value()), el->Top() - float(f.VScroll1.Value()) * 15,
                  el->Width(), el->Height());
        el->setVisible(false);
    }
    f.ControlPanel.setVisible(false);
    Capture_Canvas_To_PictureFake();
    f.FakeShape.Move(fake.Left(), fake.Top(), fake.Width(), fake.Height());
    f.FakeShape.setVisible(true);
    f.Shape1.setVisible(false);
    f.FakeRTB.setVisible(false);
    f.FakePic.setVisible(false);
    f.FakeHotspot.setVisible(false);
}

namespace {

void Disable_Text_Menus(Form1& f) {
    f.Edit.setEnabled(false);
    f.RTBox.setEnabled(false);
}

// Both readouts show the pointer's canvas position; the element's place is canvas twips.
void Show_Element_Readouts(Form1& f, const pf::Control& el, float X, float Y) {
    const std::string text = Pixel_Readout(double(el.Left()) + X, double(el.Top()) + Y);
    f.LabelMouseLoc.setCaption(text);
    f.LabelMouseLocFake.setCaption(text);
}

// A release with any button but the right one selects the element, unless a move runs.
bool Select_Element(int Button) {
    State& s = S();
    if (Button == 2) return false;
    s.DrawArmed = 0;
    return s.DragMoving != 1;
}

// The remembered picture folder, kept as it was when the file is missing or empty.
void Read_Remembered_Picture_Folder() {
    auto reader = LineReader::Open(AppPath("DirInUse_pictures.txt"));
    std::string line;
    if (reader && reader->Next(line) && !line.empty()) S().ChooserFolderPictures = line;
}

void Open_Picture_Chooser() {
    Form3& c = Forms().Form3();
    c.setCaption(" Choose Picture");
    c.Command1.setCaption("Select Pic");
    c.Label1.setCaption("To preview, click on the filenames below:");
    Read_Remembered_Picture_Folder();
    chooser::Point_Chooser_At(c, S().ChooserFolderPictures);
    chooser::List_Picture_Files(c);
    c.Show();
}

}  // namespace
}  // namespace kelvo::canvas

namespace kelvo {

namespace cv = kelvo::canvas;

void Form1::Pic_MouseDown(int Index, int Button, int Shift, float /*X*/, float /*Y*/) {
    cv::Disable_Text_Menus(*this);
    S().PictureCutPending = 0;
    cv::Reset_Picture_Backgrounds();
    if (Button != 2) return;
    cv::Pick_Up_Element(
        *this, [this, Index] { return Pic.at(Index); }, "picture", FakePic, Shift,
        [Index] { S().CurrentPicIndex = int16_t(Index); });
}

void Form1::Hotspot_MouseDown(int Index, int Button, int Shift, float /*X*/, float /*Y*/) {
    cv::Disable_Text_Menus(*this);
    if (Button != 2) return;
    // The hover's highlight (opaque) ends with the hover. Kept through the pick-up, the hotspot
    // would come back from its drop opaque, hiding what lies under it and taking its presses,
    // until a move over the canvas cleared it: no move comes while the pointer stays still.
    if (SurfaceFace* h = Hotspot.at(Index)) h->setBackStyle(0);
    cv::Pick_Up_Element(
        *this, [this, Index] { return Hotspot.at(Index); }, "hotspot", FakeHotspot, Shift,
        [Index] {
            S().MovedHotspotIndex = int16_t(Index);
            S().CurrentHotspotIndex = int16_t(Index);
        });
}

void Form1::Pic_MouseUp(int Index, int Button, int /*Shift*/, float /*X*/, float /*Y*/) {
    if (!cv::Select_Element(Button)) return;
    S().ElementKind = "picture";
    S().CurrentPicIndex = int16_t(Index);
}

void Form1::Hotspot_MouseUp(int Index, int Button, int /*Shift*/, float /*X*/, float /*Y*/) {
    if (!cv::Select_Element(Button)) return;
    S().ElementKind = "hotspot";
    S().CurrentHotspotIndex = int16_t(Index);
}

void Form1::Pic_MouseMove(int Index, int /*Button*/, int /*Shift*/, float X, float Y) {
    cv::Make_Hotspots_Transparent();
    if (S().TextLoading == 0) cv::Tint_Filled_Text_Boxes();
    pf::PictureBox* p = Pic.at(Index);
    if (!p) return;
    p->setToolTipText(" Picture " + std::to_string(Index));
    cv::Show_Element_Readouts(*this, *p, X, Y);
}

void Form1::Hotspot_MouseMove(int Index, int /*Button*/, int /*Shift*/, float X, float Y) {
    State& s = S();
    // The walk stops at the first hotspot that exists and is hidden.
    for (int i = 1; i <= s.HotspotCount; ++i) {
        SurfaceFace* h = Hotspot.at(i);
        if (!h) continue;
        if (!h->Visible()) break;
        if (i != Index && h->BackStyle() == 1) h->setBackStyle(0);
    }
    SurfaceFace* hovered = Hotspot.at(Index);
    if (hovered && hovered->BackStyle() == 0) hovered->setBackStyle(1);
    s.HoverElementIndex = int16_t(Index);
    if (s.TextLoading == 0) cv::Tint_Filled_Text_Boxes();
    hovered = Hotspot.at(Index);  // the upkeep dispatches events
    if (!hovered) return;
    hovered->setToolTipText(" Hotspot " + std::to_string(Index));
    cv::Show_Element_Readouts(*this, *hovered, X, Y);
}

void Form1::Pic_DblClick(int Index) {
    S().CurrentPicIndex = int16_t(Index);
    cv::Disable_Text_Menus(*this);
    S().ChosenFilePath.clear();
    cv::Open_Picture_Chooser();
}

}  // namespace kelvo

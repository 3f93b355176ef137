// One user's gesture sequence per element kind on the headless editor: arm the tool, draw a
// band, pick the element up, move it, drag an edge, drop it, delete it; geometry, flags,
// pointers, files and the snapshot count after each step.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shared/state.h"
#include "canvas_fixture.h"

namespace kelvo {
namespace {

class Gestures : public test::CanvasFixture {
protected:
    Gestures() : CanvasFixture({.atTop = true, .snapsOff = true}) {}
};

struct KindCase {
    const char* kind;
    void (Form1::*tool)();
    void (Form1::*pickUp)(int, int, int, float, float);
    std::function<platform::Control*(Form1&)> element;
    std::vector<std::string> files;  // written here for the element, removed by Delete
    bool confirm;
};

TEST_F(Gestures, DrawMoveResizeDropAndDeleteEachKind) {
    const KindCase cases[] = {
        {"richtextbox",
         &Form1::LabelRTB_Click,
         &Form1::RTB_MouseDown,
         [](Form1& f) -> platform::Control* { return f.RTB.at(1); },
         {"RTFs/1.rtf", "RTFs/1.htm", "RTFs/1.bmp"},
         true},
        {"picture",
         &Form1::LabelPic_Click,
         &Form1::Pic_MouseDown,
         [](Form1& f) -> platform::Control* { return f.Pic.at(1); },
         {"pictures/1_a_x.jpg"},
         false},
        {"hotspot",
         &Form1::LabelHotspot_Click,
         &Form1::Hotspot_MouseDown,
         [](Form1& f) -> platform::Control* { return f.Hotspot.at(1); },
         {"hotspots/1.txt"},
         true},
    };
    Form1& f = form();
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const int snapshots = S().UndoMax;
        (f.*c.tool)();
        EXPECT_EQ(S().ElementKind, c.kind);
        hoverAndDrag(1200, 1200, 1800, 1650);  // the crosshair starts a band
        platform::Control* el = c.element(f);
        ASSERT_NE(el, nullptr);
        EXPECT_EQ(el->Left(), 1200);
        EXPECT_EQ(el->Width(), 600);
        EXPECT_EQ(el->Height(), 450);
        EXPECT_EQ(S().DrawArmed, 0);
        EXPECT_EQ(S().UndoMax, snapshots + 1);

        (f.*c.pickUp)(1, 2, 0, 0, 0);
        EXPECT_EQ(S().GestureActive, 1);
        EXPECT_FALSE(c.element(f)->Visible());
        hoverAndDrag(1500, 1400, 1740, 1520);  // inside: a whole-outline move
        EXPECT_EQ(f.FakeShape.Left(), 1440);
        EXPECT_EQ(f.FakeShape.Top(), 1320);
        hoverAndDrag(1440 + 590, 1600, 1440 + 900, 1600);  // the right edge
        EXPECT_EQ(f.FakeShape.Width(), 900);
        f.PictureFake_MouseMove(0, 0, 12000, 9000);
        EXPECT_EQ(f.PictureFake.MousePointer(), 1);
        f.PictureFake_MouseDown(1, 0, 12000, 9000);  // the drop
        f.PictureFake_MouseUp(1, 0, 12000, 9000);
        el = c.element(f);
        EXPECT_EQ(el->Left(), 1440);
        EXPECT_EQ(el->Top(), 1320);
        EXPECT_EQ(el->Width(), 900);
        EXPECT_EQ(el->Height(), 450);
        EXPECT_TRUE(el->Visible());
        EXPECT_EQ(el->MousePointer(), 99);
        EXPECT_EQ(S().GestureActive, 0);
        EXPECT_EQ(S().UndoMax, snapshots + 2);

        for (const std::string& name : c.files)
            if (!exists(name)) writeFile(name, "x");
        f.ConfirmDeletes.setChecked(c.confirm);
        const size_t asked = ui().msgBoxes.size();
        int key = 46, shift = 0;
        f.Form_KeyDown(key, shift);
        EXPECT_EQ(ui().msgBoxes.size(), asked + (c.confirm ? 1 : 0));
        EXPECT_EQ(c.element(f), nullptr);
        for (const std::string& name : c.files) EXPECT_FALSE(exists(name)) << name;
        EXPECT_EQ(S().UndoMax, snapshots + 3);
    }
}

// Every gesture ends with the palette shown, whether F2 had hidden it before or not, but for a block
// shift held by a text or a hotspot, which leaves it to the next release on the canvas; after that
// release it is shown, and F2 hides it again. A gesture given up or ended by a delete counts as an
// end.
TEST_F(Gestures, EveryGestureEndsWithThePaletteShown) {
    auto key = [this](int code) {
        int k = code, shift = 0;
        form().Form_KeyDown(k, shift);
    };
    using PickUp = void (Form1::*)(int, int, int, float, float);
    // Picked up with the right button (Shift held or not), carried 120 twips right, dropped.
    auto carry = [&](PickUp pickUp, int index, int shift, float x, float y) {
        (form().*pickUp)(index, 2, shift, 0, 0);
        hoverAndDrag(x, y, x + 120, y);
        dropHeld();
    };
    struct Case {
        const char* name;
        std::function<void()> gesture;
        int keyAfter = 0;  // a key the gesture ends with
        bool shownAtOnce = true;  // else at the next release on the canvas
    };
    const Case cases[] = {
        {"a picture drawn", [&] { draw(&Form1::LabelPic_Click, 6000, 300, 600, 600); }},
        {"a label drawn", [&] { draw(&Form1::LabelLab_Click, 6000, 1500, 900, 300); }},
        {"the hotspot tool given up by Esc", [&] { form().LabelHotspot_Click(); }, 27},
        {"a picture moved and dropped", [&] { carry(&Form1::Pic_MouseDown, 1, 0, 600, 3300); }},
        {"a text dropped by Esc", [&] { form().RTB_MouseDown(1, 2, 0, 0, 0); }, 27},
        {"a block shift held by a hotspot", [&] { carry(&Form1::Hotspot_MouseDown, 1, 1, 3300, 600); }, 0, false},
        {"a block shift held by a text", [&] { carry(&Form1::RTB_MouseDown, 1, 1, 600, 600); }, 0, false},
        {"a block shift held by a picture", [&] { carry(&Form1::Pic_MouseDown, 1, 1, 600, 3300); }},
        {"a held picture deleted", [&] { form().Pic_MouseDown(2, 2, 0, 0, 0); }, 46},
    };
    for (const bool shown : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shown ? ", palette shown" : ", palette hidden"));
            TearDown();
            SetUp();
            Form1& f = form();
            f.ConfirmDeletes.setChecked(false);
            draw(&Form1::LabelRTB_Click, 300, 300, 900, 600);
            draw(&Form1::LabelHotspot_Click, 3000, 300, 600, 600);
            draw(&Form1::LabelPic_Click, 300, 3000, 600, 600);
            draw(&Form1::LabelPic_Click, 3000, 3000, 600, 600);
            f.PictureGrid_MouseUp(1, 0, 0, 0);
            ASSERT_TRUE(f.ControlPanel.Visible());
            if (!shown) key(113);
            ASSERT_EQ(f.ControlPanel.Visible(), shown);

            c.gesture();
            if (c.keyAfter != 0) key(c.keyAfter);
            ASSERT_EQ(S().GestureActive, 0);
            ASSERT_EQ(S().DrawArmed, 0);
            EXPECT_EQ(f.ControlPanel.Visible(), c.shownAtOnce);
            f.PictureGrid_MouseUp(1, 0, 0, 0);
            EXPECT_TRUE(f.ControlPanel.Visible()) << "after the next canvas release";
            key(113);
            EXPECT_FALSE(f.ControlPanel.Visible()) << "F2";
        }
    }
}

}  // namespace
}  // namespace kelvo

// The palette: arming a tool, the first free index, and what a click while busy does.

#include <gtest/gtest.h>

#include "canvas/handlers.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class Palette : public test::EditorFixture {};

// The predicate is asked about indices and the lowest accepted one comes back: 1 when nothing is
// used, 2 for the gap in 1 and 3, 9999 when only that is free, and 0 when nothing is.
TEST_F(Palette, FirstFreeIndexIsTheLowestMissingOrHidden) {
    struct Case {
        const char* name;
        std::vector<int> used;
        int expected;
    };
    const Case cases[] = {
        {"nothing used", {}, 1},
        {"a gap", {1, 3}, 2},
        {"after a run", {1, 2, 3}, 4},
    };
    for (const Case& c : cases) {
        const auto isFree = [&](int i) { return std::find(c.used.begin(), c.used.end(), i) == c.used.end(); };
        EXPECT_EQ(canvas::First_Free_Index(isFree), c.expected) << c.name;
    }
    EXPECT_EQ(canvas::First_Free_Index([](int i) { return i == 9999; }), 9999);
    EXPECT_EQ(canvas::First_Free_Index([](int) { return false; }), 0);
}

TEST_F(Palette, TextToolArmsTheFirstFreeIndexAndFreezesTheWindow) {
    Form1& f = form();
    for (int i : {1, 2, 3}) {
        f.RTB.Load(i);
        f.RTB(i).setVisible(true);
    }
    // Slot 2 is unloaded between two shown texts, so it is the index the tool arms.
    f.RTB.Unload(2);
    f.ControlPanel.setVisible(true);
    f.HScroll1.setVisible(true);
    f.LabelRTB_Click();

    const State& s = S();
    EXPECT_EQ(s.NewElementIndex, 2);
    EXPECT_EQ(s.CurrentTextIndex, 2);
    EXPECT_EQ(s.ElementKind, "richtextbox");
    EXPECT_EQ(s.DrawArmed, 1);
    // The armed tool puts pointer 2 on the window, grid and overlay and 1 on the bar. It hides the
    // panel, bar and outline, and it disables both undo menus.
    EXPECT_EQ(f.MousePointer(), 2);
    EXPECT_EQ(f.PictureGrid.MousePointer(), 2);
    EXPECT_EQ(f.PictureFake.MousePointer(), 2);
    EXPECT_EQ(f.HScroll1.MousePointer(), 1);
    EXPECT_TRUE(f.PictureFake.Visible());
    EXPECT_FALSE(f.ControlPanel.Visible());
    EXPECT_FALSE(f.HScroll1.Visible());
    EXPECT_FALSE(f.Shape1.Visible());
    EXPECT_FALSE(f.UndoToZero.Enabled());
    EXPECT_FALSE(f.Undo.Enabled());
    // A tool stores nothing: no element, no snapshot.
    EXPECT_FALSE(f.RTB.exists(2));
    EXPECT_EQ(s.UndoMax, 0);
}

TEST_F(Palette, IndicesArePerKindAndAHiddenMemberIsFree) {
    Form1& f = form();
    for (int i = 1; i <= 5; ++i) {
        f.RTB.Load(i);
        f.RTB(i).setVisible(true);
    }
    f.Pic.Load(1);  // loaded members start hidden
    // A loaded but hidden picture does not take index 1, and the five texts leave the text index
    // at 0.
    f.LabelPic_Click();
    EXPECT_EQ(S().CurrentPicIndex, 1);
    EXPECT_EQ(S().CurrentTextIndex, 0);
    EXPECT_FALSE(f.File.Enabled());
    EXPECT_FALSE(f.Options.Enabled());
    EXPECT_FALSE(f.UndoCounter.Enabled());
}

TEST_F(Palette, ASecondClickOrAClickWhileHoldingOnlyBeeps) {
    Form1& f = form();
    f.LabelHotspot_Click();
    const int beeps = ui().beeps;
    // A tool click while another tool is armed only beeps; the hotspot kind and index stay as they
    // were.
    f.LabelRTB_Click();
    EXPECT_EQ(ui().beeps, beeps + 1);
    EXPECT_EQ(S().ElementKind, "hotspot");
    EXPECT_EQ(S().CurrentHotspotIndex, 1);
    EXPECT_EQ(S().CurrentTextIndex, 0);

    // A held element with no tool armed also refuses the label tool with a beep.
    S().DrawArmed = 0;
    S().GestureActive = 1;
    f.LabelLab_Click();
    EXPECT_EQ(ui().beeps, beeps + 2);
    EXPECT_EQ(S().ElementKind, "hotspot");
    EXPECT_EQ(S().DrawArmed, 0);
}

// Delete, Esc or Insert while a tool is armed give it up: nothing is stored, and the palette,
// the menus and drawing work again.
TEST_F(Palette, AKeyWhileArmedGivesTheToolUpAndTheNextToolDraws) {
    struct Case {
        const char* name;
        int key;
        void (Form1::*tool)();
        bool bandStarted;
    };
    // Each case arms one tool and gives it up with a key: Esc, Delete or Insert. The last case
    // presses first, so the key comes with the band still open.
    const Case cases[] = {
        {"Esc on the picture tool", 27, &Form1::LabelPic_Click, false},
        {"Delete on the hotspot tool", 46, &Form1::LabelHotspot_Click, false},
        {"Insert on the text tool", 45, &Form1::LabelRTB_Click, false},
        {"Delete mid-band on the label tool", 46, &Form1::LabelLab_Click, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts the fixture, since the cases before it leave a picture and a snapshot
        // behind.
        TearDown();
        SetUp();
        Form1& f = form();
        f.ConfirmDeletes.setChecked(false);
        // A first picture is drawn so that there is one step whose count the key must not change.
        f.LabelPic_Click();
        f.PictureFake_MouseDown(1, 0, 300, 300);
        f.PictureFake_MouseUp(1, 0, 900, 900);  // picture 1, step 1
        ASSERT_TRUE(f.Pic.exists(1));
        // A file under the next picture's name is written first. Its survival shows that giving up
        // the tool deletes nothing from disk.
        writeFile("pictures/2_a_left.jpg", "a file the next picture index must not cost");
        const int steps = S().UndoMax;

        (f.*c.tool)();
        if (c.bandStarted) f.PictureFake_MouseDown(1, 0, 3000, 3000);
        int key = c.key, shift = 0;
        f.Form_KeyDown(key, shift);

        EXPECT_EQ(S().DrawArmed, 0);
        EXPECT_EQ(S().DragDrawing, 0);
        EXPECT_FALSE(f.PictureFake.Visible());
        EXPECT_FALSE(f.FakeShape.Visible());
        EXPECT_FALSE(f.Shape1.Visible());
        EXPECT_TRUE(f.ControlPanel.Visible());
        EXPECT_TRUE(f.HScroll1.Visible());
        EXPECT_EQ(f.MousePointer(), 1);
        for (platform::Menu* m : {&f.File, &f.Preview, &f.Options, &f.Undo, &f.UndoToZero})
            EXPECT_TRUE(m->Enabled()) << m->Caption();
        EXPECT_FALSE(f.Redo.Enabled());
        // The counter and UndoMax still show the steps from before the tool, so giving it up wrote
        // no snapshot.
        EXPECT_EQ(f.UndoCounter.Caption(), std::to_string(steps));
        EXPECT_EQ(S().UndoMax, steps);
        EXPECT_TRUE(f.Pic.exists(1));
        EXPECT_TRUE(exists("pictures/2_a_left.jpg"));

        // After giving up, a new picture tool arms without a beep and draws picture 2 with one
        // more step.
        const int beeps = ui().beeps;
        f.LabelPic_Click();
        EXPECT_EQ(ui().beeps, beeps);
        f.PictureFake_MouseDown(1, 0, 1200, 1200);
        f.PictureFake_MouseUp(1, 0, 1800, 1800);
        EXPECT_TRUE(f.Pic.exists(2));
        EXPECT_EQ(S().UndoMax, steps + 1);
    }
}

// A double-click on a tool: the first click arms it and hides the panel, so the second lands
// on the overlay, where the window system delivers a double-click and a release but no press.
TEST_F(Palette, ADoubleClickOnAToolArmsItOnceAndDrawsNothing) {
    Form1& f = form();
    f.LabelPic_Click();
    // A release on the overlay with no press before it keeps the tool armed and creates nothing.
    f.PictureFake_MouseUp(1, 0, 600, 600);
    EXPECT_EQ(S().DrawArmed, 1);
    EXPECT_TRUE(f.PictureFake.Visible());
    EXPECT_FALSE(f.Pic.exists(1));
    EXPECT_EQ(S().UndoMax, 0);
    int esc = 27, shift = 0;
    // Esc gives the tool up so the next click can arm it again; a real press and release then draw
    // picture 1 and write one snapshot.
    f.Form_KeyDown(esc, shift);
    f.LabelPic_Click();
    f.PictureFake_MouseDown(1, 0, 600, 600);
    f.PictureFake_MouseUp(1, 0, 1200, 1200);
    EXPECT_TRUE(f.Pic.exists(1));
    EXPECT_EQ(S().UndoMax, 1);
}

TEST_F(Palette, LabelToolLeavesBarsAndMenusAndShowsTheCanvasOutline) {
    Form1& f = form();
    f.HScroll1.setVisible(true);
    f.VScroll1.setVisible(true);
    f.Undo.setEnabled(true);
    // The label tool is armed while the bars and the Undo menu stay as they were, and Shape1 is
    // shown.
    f.LabelLab_Click();
    EXPECT_TRUE(f.HScroll1.Visible());
    EXPECT_TRUE(f.VScroll1.Visible());
    EXPECT_TRUE(f.File.Enabled());
    EXPECT_TRUE(f.Undo.Enabled());
    EXPECT_TRUE(f.Shape1.Visible());
    EXPECT_EQ(S().ElementKind, "label");
    EXPECT_EQ(S().CurrentLabelIndex, 1);
    EXPECT_EQ(S().DrawArmed, 1);
}

TEST_F(Palette, AFullKindRefusesTheToolAndStaysIdle) {
    Form1& f = form();
    // Every one of the 9999 label slots is shown, so the tool finds no free index, beeps and
    // leaves the panel up.
    for (int i = 1; i <= 9999; ++i) {
        f.UniformText.Load(i);
        f.UniformText(i).setVisible(true);
    }
    f.ControlPanel.setVisible(true);
    const int beeps = ui().beeps;
    f.LabelLab_Click();
    EXPECT_EQ(ui().beeps, beeps + 1);
    EXPECT_EQ(S().DrawArmed, 0);
    EXPECT_EQ(S().NewElementIndex, 0);
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_FALSE(f.PictureFake.Visible());
}

TEST_F(Palette, InstallConnectsTheCanvasEvents) {
    Form1& f = form();
    // These handlers are cleared so that each call below proves Install connected it; key code 113
    // is expected to hide the panel.
    f.LabelPic.Click = nullptr;
    f.PictureFake.MouseDown = nullptr;
    f.KeyDown = nullptr;
    canvas::Install(f);
    f.LabelPic.Click();
    EXPECT_EQ(S().ElementKind, "picture");
    f.PictureFake.MouseDown(1, 0, 300, 300);
    EXPECT_EQ(S().DragDrawing, 1);
    int k = 113, shift = 0;
    f.ControlPanel.setVisible(true);
    f.KeyDown(k, shift);
    EXPECT_FALSE(f.ControlPanel.Visible());
}

}  // namespace
}  // namespace kelvo

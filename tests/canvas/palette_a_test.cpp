// The palette: arming a tool, the first free index, and what a click while busy does.

#include <gtest/gtest.h>

#include "canvas/handlers.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class Palette : public test::EditorFixture {};

// First_Free_Index returns the lowest index the predicate accepts. With 1 and 3 used that is 2;
// with only 9999 free it goes up to 9999; and when no index is free it gives 0.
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
    // Unloading slot 2 of three shown texts leaves it as the lowest free index, which the tool
    // then arms.
    f.RTB.Unload(2);
    f.ControlPanel.setVisible(true);
    f.HScroll1.setVisible(true);
    f.LabelRTB_Click();

    const State& s = S();
    EXPECT_EQ(s.NewElementIndex, 2);
    EXPECT_EQ(s.CurrentTextIndex, 2);
    EXPECT_EQ(s.ElementKind, "richtextbox");
    EXPECT_EQ(s.DrawArmed, 1);
    // The armed tool shows pointer 2 on the window, grid and overlay but 1 on the scroll bar. It
    // hides the panel, bar and canvas outline, and disables both undo menus.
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
    // Five shown texts do not move the picture index: it is still 1, and the text index stays 0.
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
    // With the hotspot tool armed, a second tool click only beeps: the kind and the hotspot index
    // stay, and no text index is given.
    f.LabelRTB_Click();
    EXPECT_EQ(ui().beeps, beeps + 1);
    EXPECT_EQ(S().ElementKind, "hotspot");
    EXPECT_EQ(S().CurrentHotspotIndex, 1);
    EXPECT_EQ(S().CurrentTextIndex, 0);

    // While an element is held and no tool is armed, a click also only beeps and arms nothing.
    S().DrawArmed = 0;
    S().GestureActive = 1;
    f.LabelLab_Click();
    EXPECT_EQ(ui().beeps, beeps + 2);
    EXPECT_EQ(S().ElementKind, "hotspot");
    EXPECT_EQ(S().DrawArmed, 0);
}

TEST_F(Palette, LabelToolLeavesBarsAndMenusAndShowsTheCanvasOutline) {
    Form1& f = form();
    f.HScroll1.setVisible(true);
    f.VScroll1.setVisible(true);
    f.Undo.setEnabled(true);
    // The label tool is armed without hiding the bars or disabling the menus, and it shows Shape1.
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
    // With all 9999 label slots shown there is no free index. The tool beeps and stays unarmed
    // with NewElementIndex 0, and the panel stays up.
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
    // The three handlers are cleared first, so each call below works only if Install connected it
    // again; key code 113 is expected to hide the panel.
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

// Text faces and labels under the mouse (pick-up, selection, readout), showing every element
// after a gesture, the layer order pictures < text faces < hotspots, and committing the open
// text edits before a gesture.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "canvas/procedures.h"
#include "canvas/faces.h"
#include "shared/state.h"
#include "canvas_fixture.h"

namespace kelvo {
namespace {

// The editor hooks are replaced here, so the tests themselves decide which editors count as open
// and what each commit does.
class TextElements : public test::CanvasFixture {
protected:
    TextElements() : CanvasFixture({.ownTextEditors = true}) {}

    // Rich-text editors of the test's own: those in `shownEditors` are open over their hidden face.
    std::set<int> shownEditors;
    // One record for each call of the commit hook, taken at the moment of the call: the index,
    // EditBusy at that time, and whether the overlay was already shown.
    struct Commit {
        int index;
        int editBusy;
        bool overlayShown;
    };
    std::vector<Commit> commits;

    void SetUp() override {
        CanvasFixture::SetUp();
        // An editor counts as open only while its index is in shownEditors.
        canvas::TextEditors().Visible = [this](int i) { return shownEditors.count(i) > 0; };
        // A commit closes the editor, shows the face and the panel, and makes the box current, so
        // the tests can see which of these effects the caller undoes afterwards.
        canvas::TextEditors().Commit = [this](int i) {
            Form1& f = form();
            commits.push_back({i, S().EditBusy, f.PictureFake.Visible()});
            shownEditors.erase(i);
            f.RTB(i).setVisible(true);
            f.ControlPanel.setVisible(true);  // a commit shows the panel again
            S().CurrentTextIndex = int16_t(i);
        };
        layOut("", 12000, 9000);
    }

    SurfaceFace& textFace(int i, float left, float top, float width = 900, float height = 600) {
        return addText(i, left, top, width, height);
    }
    platform::TextBox& label(int i, float left, float top) { return addLabel(i, left, top, 1500, 300); }
};

TEST_F(TextElements, RightPressPicksTheTextBoxUpOntoTheFrozenOverlay) {
    Form1& f = form();
    SurfaceFace& box = textFace(3, 1200, 3000, 900, 600);
    ASSERT_TRUE(f.HScroll1.setValue(240));
    ASSERT_TRUE(f.VScroll1.setValue(100));
    f.ControlPanel.setVisible(true);
    f.Shape1.setVisible(true);
    // A hotspot is current before the press; the pick-up must switch the kind to text but leave
    // index 4 in place.
    S().ElementKind = "hotspot";
    S().CurrentHotspotIndex = 4;

    // The origin is the box's own corner, not the pointer's 10,10 inside it.
    f.RTB_MouseDown(3, 2, 0, 10, 10);

    const State& s = S();
    EXPECT_EQ(s.GestureActive, 1);
    EXPECT_EQ(s.ElementKind, "richtextbox");
    EXPECT_EQ(s.CurrentTextIndex, 3);
    EXPECT_EQ(s.CurrentHotspotIndex, 4);  // the other kinds keep their current index
    EXPECT_EQ(s.HoverElementIndex, 3);
    EXPECT_FLOAT_EQ(s.MoveOriginLeft, 1200);
    EXPECT_FLOAT_EQ(s.MoveOriginTop, 3000);
    EXPECT_EQ(s.BlockShift, 0);
    // The outline stands over the box in overlay coordinates: 240 twips and 100 pixels scrolled.
    EXPECT_FLOAT_EQ(f.FakeShape.Left(), 960);
    EXPECT_FLOAT_EQ(f.FakeShape.Top(), 1500);
    EXPECT_FLOAT_EQ(f.FakeShape.Width(), 900);
    EXPECT_FLOAT_EQ(f.FakeShape.Height(), 600);
    EXPECT_TRUE(f.FakeShape.Visible());
    EXPECT_TRUE(f.PictureFake.Visible());
    for (const platform::Control* hidden :
         {static_cast<const platform::Control*>(&box), static_cast<const platform::Control*>(&f.ControlPanel),
          static_cast<const platform::Control*>(&f.HScroll1),
          static_cast<const platform::Control*>(&f.VScroll1),
          static_cast<const platform::Control*>(&f.PictureLittleCover),
          static_cast<const platform::Control*>(&f.Shape1), static_cast<const platform::Control*>(&f.FakeRTB),
          static_cast<const platform::Control*>(&f.FakePic),
          static_cast<const platform::Control*>(&f.FakeHotspot)})
        EXPECT_FALSE(hidden->Visible());
    EXPECT_EQ(f.MousePointer(), 15);
    EXPECT_EQ(f.PictureGrid.MousePointer(), 15);
    EXPECT_EQ(f.PictureFake.MousePointer(), 15);
    // The scroll bar gets a different pointer from the form, the grid and the overlay.
    EXPECT_EQ(f.HScroll1.MousePointer(), 1);
    for (const pf::Menu* m :
         {&f.File, &f.Preview, &f.Options, &f.UndoToZero, &f.Undo, &f.UndoCounter, &f.Redo, &f.RedoToMax})
        EXPECT_FALSE(m->Enabled()) << m->Caption();
}

TEST_F(TextElements, OnlyShiftAloneArmsTheBlockShift) {
    struct Case {
        int shift;
        int blockShift;
    };
    // Only shift 1 arms it; 3 and 5 carry the 1 bit too and still don't, so Shift must be held
    // alone.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 0}, {5, 0}, {2, 0}};
    Form1& f = form();
    textFace(1, 600, 600);
    for (const Case& c : cases) {
        S().BlockShift = 0;
        S().GestureActive = 0;
        f.RTB_MouseDown(1, 2, c.shift, 0, 0);
        EXPECT_EQ(S().BlockShift, c.blockShift) << "Shift " << c.shift;
        // The pick-up hid the face, so it is shown again for the next case.
        f.RTB(1).setVisible(true);
    }
}

TEST_F(TextElements, LeftPressOnlyHoversAndReleaseSelects) {
    Form1& f = form();
    textFace(2, 600, 600);
    S().ElementKind = "picture";
    S().CurrentPicIndex = 5;
    S().DrawArmed = 1;
    // A left press only records the hover: no gesture starts, no overlay appears, and the selected
    // picture stays selected.
    f.RTB_MouseDown(2, 1, 0, 0, 0);
    EXPECT_EQ(S().HoverElementIndex, 2);
    EXPECT_EQ(S().GestureActive, 0);
    EXPECT_FALSE(f.PictureFake.Visible());
    EXPECT_EQ(S().ElementKind, "picture");

    f.RTB_MouseUp(2, 2, 0, 0, 0);  // a right release selects nothing
    EXPECT_EQ(S().ElementKind, "picture");
    EXPECT_EQ(S().DrawArmed, 1);

    S().DragMoving = 1;  // an outline drag is running: disarm only
    f.RTB_MouseUp(2, 1, 0, 0, 0);
    EXPECT_EQ(S().DrawArmed, 0);
    EXPECT_EQ(S().ElementKind, "picture");

    S().DragMoving = 0;
    f.RTB_MouseUp(2, 1, 0, 0, 0);
    EXPECT_EQ(S().ElementKind, "richtextbox");
    EXPECT_EQ(S().CurrentTextIndex, 2);
    EXPECT_EQ(S().CurrentPicIndex, 5);
}

TEST_F(TextElements, HoverShowsTooltipAndPixelReadout) {
    Form1& f = form();
    textFace(3, 1200, 480);
    // (1200 + 7.4) / 15 = 80.49 and (480 + 7.6) / 15 = 32.51, and the readout cuts both down to 80
    // and 32.
    f.RTB_MouseMove(3, 0, 0, 7.4f, 7.6f);
    EXPECT_EQ(f.LabelMouseLoc.Caption(), "80,32");
    EXPECT_EQ(f.LabelMouseLocFake.Caption(), "80,32");
    EXPECT_EQ(f.RTB(3).ToolTipText(), " Text 3");
    EXPECT_EQ(S().HoverElementIndex, 3);
}

TEST_F(TextElements, PickUpOfAMissingBoxKeepsTheLastRectangleAndStillEndsReady) {
    Form1& f = form();
    textFace(1, 600, 900, 1200, 450);
    f.RTB_MouseDown(1, 2, 0, 0, 0);
    // Its effects are undone by hand so that the next press starts with no gesture running.
    f.RTB(1).setVisible(true);
    S().GestureActive = 0;
    f.RTB_MouseDown(7, 2, 0, 0, 0);  // an index whose element has gone
    EXPECT_FLOAT_EQ(S().MoveOriginLeft, 600);
    EXPECT_FLOAT_EQ(S().MoveOriginTop, 900);
    // With no box 7, the outline keeps box 1's left and width, yet the gesture, the current index
    // and the overlay are all set as for a real pick-up.
    EXPECT_FLOAT_EQ(f.FakeShape.Left(), 600);
    EXPECT_FLOAT_EQ(f.FakeShape.Width(), 1200);
    EXPECT_EQ(S().GestureActive, 1);
    EXPECT_EQ(S().CurrentTextIndex, 7);
    EXPECT_TRUE(f.PictureFake.Visible());
    EXPECT_TRUE(f.FakeShape.Visible());
}

TEST_F(TextElements, RightPressCommitsTheEditedBoxBeforeTheCapture) {
    Form1& f = form();
    textFace(1, 600, 600);
    textFace(2, 2400, 600).setVisible(false);
    // Box 2's face is hidden and its editor open, which is the state a commit looks for.
    shownEditors = {2};
    f.RTB_MouseDown(1, 2, 0, 0, 0);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].index, 2);
    // The commit ran before the pick-up showed the overlay.
    EXPECT_FALSE(commits[0].overlayShown);
    EXPECT_EQ(S().CurrentTextIndex, 1);  // the commit's choice is overwritten by the pick-up
    // The panel the commit showed is hidden again by the pick-up that follows.
    EXPECT_FALSE(f.ControlPanel.Visible());
}

TEST_F(TextElements, LabelsMoveOnTheLiveCanvasWithoutBlockShift) {
    Form1& f = form();
    platform::TextBox& l = label(2, 900, 1800);
    S().DrawArmed = 1;
    f.UniformText_MouseDown(2, 2, 1, 0, 0);  // Shift held: labels never arm the block shift
    EXPECT_EQ(S().GestureActive, 1);
    EXPECT_EQ(S().BlockShift, 0);
    EXPECT_EQ(S().DrawArmed, 0);
    EXPECT_EQ(S().ElementKind, "label");
    EXPECT_EQ(S().CurrentLabelIndex, 2);
    EXPECT_FALSE(l.Visible());
    // A label moves with Shape1 on the live canvas: there is no overlay, and the File menu stays
    // enabled, unlike at a text or picture pick-up.
    EXPECT_TRUE(f.Shape1.Visible());
    EXPECT_FLOAT_EQ(f.Shape1.Left(), 900);
    EXPECT_FLOAT_EQ(f.Shape1.Top(), 1800);
    EXPECT_FLOAT_EQ(f.Shape1.Width(), 1500);
    EXPECT_FLOAT_EQ(f.Shape1.Height(), 300);
    EXPECT_FALSE(f.PictureFake.Visible());
    EXPECT_FALSE(f.VScroll1.Visible());
    EXPECT_TRUE(f.File.Enabled());

    S() = State{};
    f.UniformText_MouseDown(2, 1, 0, 0, 0);
    EXPECT_EQ(S().GestureActive, 0);
    S().DrawArmed = 1;
    // With no drag running, a left release both disarms drawing and selects the label.
    f.UniformText_MouseUp(2, 1, 0, 0, 0);
    EXPECT_EQ(S().DrawArmed, 0);
    EXPECT_EQ(S().ElementKind, "label");
    EXPECT_EQ(S().CurrentLabelIndex, 2);
}

TEST_F(TextElements, FinishCommitsEveryOpenEditInIndexOrder) {
    Form1& f = form();
    textFace(1, 0, 0).setVisible(false);  // being edited
    textFace(2, 0, 0).setVisible(false);  // picked up: hidden, no editor shown
    textFace(3, 0, 0).setVisible(false);  // being edited
    textFace(4, 0, 0);                    // shown, editor left open behind it
    shownEditors = {1, 3, 4, 6};          // 6: an editor without a face
    // A TextCount of 6 lets the walk reach index 6, whose editor has no face.
    S().TextCount = 6;
    S().ElementKind = "picture";
    f.ControlPanel.setVisible(true);

    canvas::Finish_Text_Editing();

    // Only 1 and 3 have a hidden face with a shown editor: 2 has no editor, 4 has its face shown
    // and 6 has no face.
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[0].index, 1);
    EXPECT_EQ(commits[1].index, 3);
    // EditBusy is 1 during each commit and back to 0 once the walk ends.
    EXPECT_EQ(commits[0].editBusy, 1);
    EXPECT_EQ(S().EditBusy, 0);
    EXPECT_FALSE(f.ControlPanel.Visible());
    EXPECT_EQ(S().CurrentTextIndex, 3);  // the last box committed
    // The kind is unchanged, though each commit made a text box current.
    EXPECT_EQ(S().ElementKind, "picture");
    EXPECT_FALSE(f.RTB(2).Visible());

    commits.clear();
    f.ControlPanel.setVisible(true);
    canvas::Finish_Text_Editing();  // nothing open: only the panel is hidden
    EXPECT_TRUE(commits.empty());
    EXPECT_FALSE(f.ControlPanel.Visible());
}

TEST_F(TextElements, ShowAllShowsFacesPicturesAndHotspotsButNotLabels) {
    Form1& f = form();
    for (int i : {1, 3}) f.RTB.Load(i);
    for (int i : {1, 2}) f.Pic.Load(i);
    f.Hotspot.Load(1);
    label(1, 0, 0).setVisible(false);
    S().TextCount = 3;  // text element 2 was deleted
    S().PicCount = 2;
    S().HotspotCount = 1;
    canvas::Show_All_Elements();
    EXPECT_TRUE(f.RTB(1).Visible());
    EXPECT_TRUE(f.RTB(3).Visible());
    // The walk up to TextCount passes index 2 without loading a face for it.
    EXPECT_FALSE(f.RTB.exists(2));
    EXPECT_TRUE(f.Pic(1).Visible());
    EXPECT_TRUE(f.Pic(2).Visible());
    EXPECT_TRUE(f.Hotspot(1).Visible());
    EXPECT_FALSE(f.UniformText(1).Visible());
}

// A text open for editing (its face hidden under its editor) stays open: a face shown under
// the editor would no longer count as open, and no commit would store what is typed in it.
TEST_F(TextElements, ShowAllLeavesATextOpenForEditingOpen) {
    Form1& f = form();
    textFace(1, 600, 600).setVisible(false);   // picked up
    textFace(2, 600, 1800).setVisible(false);  // open
    // Box 2's editor is open over its hidden face; box 1 has no editor, so it is a picked-up face
    // and gets shown.
    f.RTBReal.Load(2);
    f.RTBReal(2).setVisible(true);
    canvas::Show_All_Elements();
    EXPECT_EQ(f.Text_Element_State(1), Form1::TextElementState::Shown);
    EXPECT_EQ(f.Text_Element_State(2), Form1::TextElementState::Editing);
    EXPECT_TRUE(f.Text_Element_Exists(2));
}

TEST_F(TextElements, NormalisedLayersPutPicturesBelowTextBelowHotspots) {
    Form1& f = form();
    f.Show();
    f.PictureFake.setVisible(false);
    f.ControlPanel.setVisible(false);
    // Loaded in the reverse of the wanted order, so each lies above the one it should be below.
    const platform::Color hotspotColour = platform::RGB(255, 255, 0);
    f.Hotspot.Load(1);
    f.Hotspot(1).Move(1350, 1350, 600, 600);
    f.Hotspot(1).setBackStyle(1);
    f.Hotspot(1).setBackColor(hotspotColour);
    f.Hotspot(1).setVisible(true);
    textFace(1, 1200, 1200, 900, 900);
    const platform::Color textColour = platform::ResolveColor(f.RTB(1).BackColor());
    f.Pic.Load(5);
    f.Pic(5).Move(900, 900, 900, 900);
    f.Pic(5).setBackColor(platform::RGB(0, 0, 255));
    f.Pic(5).setVisible(true);
    f.Pic.Load(2);
    f.Pic(2).Move(600, 600, 900, 900);
    f.Pic(2).setBackColor(platform::RGB(255, 0, 0));
    f.Pic(2).setVisible(true);
    // The counts let the pass reach picture 5, though nothing is loaded at picture indices 1, 3
    // and 4.
    S().PicCount = 5;
    S().TextCount = 1;
    S().HotspotCount = 1;

    canvas::Normalise_Layer_Order();

    const platform::Picture shot = f.CaptureWindow();
    // The capture includes the window's chrome, so its height in pixels is added to each probe's
    // row.
    const int top = int(f.ChromeTop()) / 15;
    const auto colourAt = [&](float x, float y) {
        return shot.pixelBGR(int(x - f.PictureGrid.Left()) / 15, top + int(y + f.PictureGrid.Top()) / 15);
    };
    struct Probe {
        const char* name;
        float x, y;
        std::int64_t colour;
    };
    // 700 lies only in picture 2 (600 to 1500); 1050 lies in picture 5 too (900 to 1800), so the
    // higher index ends above; 1290 adds the text (1200 to 2100); 1500 adds the hotspot (1350 to
    // 1950).
    const Probe probes[] = {
        {"picture 2 alone", 700, 700, platform::RGB(255, 0, 0)},
        {"picture 5 above picture 2", 1050, 1050, platform::RGB(0, 0, 255)},
        {"text above both pictures", 1290, 1290, textColour},
        {"hotspot above all", 1500, 1500, hotspotColour},
    };
    for (const Probe& p : probes) EXPECT_EQ(colourAt(p.x, p.y), p.colour) << p.name;
    EXPECT_EQ(platform::Screen::MousePointer(), 0);
    const std::vector<int> pointers = ui().screenPointers;
    // Two changes at least, so that the one before the last exists.
    ASSERT_GE(pointers.size(), 2u);
    EXPECT_EQ(pointers[pointers.size() - 2], 11);  // hourglass for the pass
}

// The editor of a text open for editing stays in front of every element, where its opening
// put it: the user types in it.
TEST_F(TextElements, NormalisedLayersKeepAnOpenEditorInFront) {
    Form1& f = form();
    f.Show();
    f.PictureFake.setVisible(false);
    f.ControlPanel.setVisible(false);
    textFace(1, 1200, 1200, 900, 900).setVisible(false);
    f.RTBReal.Load(1);
    platform::RichTextBox& editor = f.RTBReal(1);
    editor.Move(1200, 1200, 900, 900);
    editor.setBackColor(platform::RGB(0, 255, 0));
    editor.setVisible(true);
    editor.ZOrder(0);
    f.Pic.Load(1);  // loaded after the editor opened, over it
    f.Pic(1).Move(900, 900, 900, 900);
    f.Pic(1).setBackColor(platform::RGB(255, 0, 0));
    f.Pic(1).setVisible(true);
    f.Hotspot.Load(1);
    f.Hotspot(1).Move(1800, 1800, 600, 600);
    f.Hotspot(1).setBackStyle(1);
    f.Hotspot(1).setBackColor(platform::RGB(255, 255, 0));
    f.Hotspot(1).setVisible(true);
    S().PicCount = 1;
    S().TextCount = 1;
    S().HotspotCount = 1;

    canvas::Normalise_Layer_Order();

    const platform::Picture shot = f.CaptureWindow();
    const int top = int(f.ChromeTop()) / 15;
    const auto colourAt = [&](float x, float y) {
        return shot.pixelBGR(int(x - f.PictureGrid.Left()) / 15, top + int(y + f.PictureGrid.Top()) / 15);
    };
    // 1000 lies in the picture only; 1500 lies in the editor too (1200 to 2100); 1950 lies in both
    // the editor and the hotspot (1800 to 2400), where the editor must still win.
    EXPECT_EQ(colourAt(1000, 1000), platform::RGB(255, 0, 0)) << "picture alone";
    EXPECT_EQ(colourAt(1500, 1500), platform::RGB(0, 255, 0)) << "editor above the picture";
    EXPECT_EQ(colourAt(1950, 1950), platform::RGB(0, 255, 0)) << "editor above the hotspot";
    EXPECT_EQ(f.Text_Element_State(1), Form1::TextElementState::Editing);
}

TEST_F(TextElements, InstallConnectsTheTextLabelAndScrollHandlers) {
    Form1& f = form();
    textFace(2, 1200, 480);
    label(4, 0, 0);
    // Every hook is cleared first, so each call below works only if the install connected it
    // again.
    f.RTB.MouseDown = nullptr;
    f.RTB.MouseMove = nullptr;
    f.RTB.MouseUp = nullptr;
    f.UniformText.MouseDown = nullptr;
    f.UniformText.MouseUp = nullptr;
    f.VScroll1.Change = nullptr;
    f.VScroll1.Scroll = nullptr;
    canvas::Install_Text_Label_And_Scroll_Handlers(f);

    f.RTB.MouseMove(2, 0, 0, 7.4f, 7.6f);
    EXPECT_EQ(f.LabelMouseLoc.Caption(), "80,32");
    f.RTB.MouseUp(2, 1, 0, 0, 0);
    EXPECT_EQ(S().ElementKind, "richtextbox");
    EXPECT_EQ(S().CurrentTextIndex, 2);
    f.UniformText.MouseUp(4, 1, 0, 0, 0);
    EXPECT_EQ(S().ElementKind, "label");
    f.UniformText.MouseDown(4, 2, 0, 0, 0);
    EXPECT_TRUE(f.Shape1.Visible());
    // Cleared so that the text press below starts a pick-up of its own.
    S().GestureActive = 0;
    f.RTB.MouseDown(2, 2, 0, 0, 0);
    EXPECT_TRUE(f.PictureFake.Visible());
    S().StartupDone = 1;
    ASSERT_TRUE(f.VScroll1.setValue(1));
    EXPECT_FLOAT_EQ(f.PictureGrid.Top(), -30);
    // The Scroll hook is only checked for being connected, not called.
    ASSERT_TRUE(f.VScroll1.Scroll);
}

}  // namespace
}  // namespace kelvo

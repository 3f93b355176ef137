// The canvas keyboard (Delete with its files, Esc and Insert, F2) and the block shift that
// ends through the Esc key.

#include <gtest/gtest.h>

#include <functional>

#include "canvas/handlers.h"
#include "canvas_fixture.h"
#include "platform/core/events.h"
#include "shared/state.h"

namespace kelvo {
namespace {

// The fixture turns the snaps off, so positions land exactly where they are dropped unless a test
// turns a snap item back on itself.
class Keyboard : public test::CanvasFixture {
protected:
    Keyboard() : CanvasFixture({.atTop = true, .snapsOff = true}) {}

    // Sends one key code to the form's key handler with a shift state of 0. The codes used here
    // are 46 (Delete), 27 (Esc), 45 (Insert) and 113 (F2).
    void key(int code) {
        int k = code, shift = 0;
        form().Form_KeyDown(k, shift);
    }
};

TEST_F(Keyboard, DeleteRemovesEachKindWithItsFilesAfterTheQuestion) {
    Form1& f = form();
    draw(&Form1::LabelRTB_Click, 300, 300, 600, 600);
    draw(&Form1::LabelHotspot_Click, 1200, 300, 600, 600);
    draw(&Form1::LabelPic_Click, 2400, 300, 600, 600);
    // These decoys sit next to element 1's files and must survive: a second text's file, a picture
    // numbered 11, a .tif, and a name with no number prefix.
    for (const char* name :
         {"RTFs/1.rtf", "RTFs/1.htm", "RTFs/1.bmp", "RTFs/2.rtf", "pictures/1_a_photo.jpg",
          "pictures/1_n_logo.png", "pictures/11_a_x.jpg", "pictures/1_a_scan.tif", "pictures/one.jpg"})
        writeFile(name, "x");
    ASSERT_TRUE(exists("hotspots/1.txt"));
    f.ConfirmDeletes.setChecked(true);
    const int snapshotsBefore = S().UndoMax;

    struct Case {
        const char* kind;
        std::vector<const char*> gone, kept;
    };
    const Case cases[] = {
        {"richtextbox", {"RTFs/1.rtf", "RTFs/1.htm", "RTFs/1.bmp"}, {"RTFs/2.rtf"}},
        {"hotspot", {"hotspots/1.txt"}, {}},
        {"picture",
         {"pictures/1_a_photo.jpg", "pictures/1_n_logo.png"},
         {"pictures/11_a_x.jpg", "pictures/1_a_scan.tif", "pictures/one.jpg"}},
    };
    for (const Case& c : cases) {
        S().ElementKind = c.kind;
        // All three current indices are set to 1, so whichever kind ElementKind names, Delete acts
        // on element 1 of that kind.
        S().CurrentTextIndex = S().CurrentPicIndex = S().CurrentHotspotIndex = 1;
        // The vbOK answer is queued before the key, because the fake dialog takes its answer from
        // this queue while the handler runs.
        ui().msgBoxAnswers.push_back(platform::vbOK);
        key(46);
        ASSERT_FALSE(ui().msgBoxes.empty());
        EXPECT_EQ(ui().msgBoxes.back().prompt, "Confirm delete?");
        EXPECT_EQ(ui().msgBoxes.back().buttons, platform::vbOKCancel);
        for (const char* g : c.gone) EXPECT_FALSE(exists(g)) << c.kind << " " << g;
        for (const char* k : c.kept) EXPECT_TRUE(exists(k)) << c.kind << " " << k;
        EXPECT_EQ(S().ElementKind, c.kind);  // it still names the deleted element
    }
    // After the three deletes, all three elements are gone and there is exactly one snapshot per
    // delete. The panel is shown, and ShowPanelOnGridMouseUp is left set to 1.
    EXPECT_FALSE(f.RTB.exists(1));
    EXPECT_FALSE(f.Hotspot.exists(1));
    EXPECT_FALSE(f.Pic.exists(1));
    EXPECT_EQ(S().UndoMax, snapshotsBefore + 3);
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_EQ(S().ShowPanelOnGridMouseUp, 1);
}

// Answering Cancel keeps the hotspot, its file and the snapshot count unchanged. With ElementKind
// empty, Delete only beeps: it opens no dialog and takes no snapshot.
TEST_F(Keyboard, DeleteAnsweredCancelOrWithNothingSelectedChangesNothing) {
    Form1& f = form();
    draw(&Form1::LabelHotspot_Click, 1200, 300, 600, 600);
    f.ConfirmDeletes.setChecked(true);
    const int before = S().UndoMax;
    ui().msgBoxAnswers.push_back(platform::vbCancel);
    S().ElementKind = "hotspot";
    key(46);
    EXPECT_TRUE(f.Hotspot.exists(1));
    EXPECT_TRUE(exists("hotspots/1.txt"));
    EXPECT_EQ(S().UndoMax, before);

    S().ElementKind = "";
    const int beeps = ui().beeps, asked = int(ui().msgBoxes.size());
    key(46);
    EXPECT_EQ(ui().beeps, beeps + 1);
    EXPECT_EQ(int(ui().msgBoxes.size()), asked);
    EXPECT_EQ(S().UndoMax, before);
}

// With ConfirmDeletes off, no dialog opens. The hidden panel is shown again, and one snapshot is
// taken even though nothing was drawn.
TEST_F(Keyboard, DeleteWithoutConfirmAsksNothingAndStillTakesASnapshot) {
    Form1& f = form();
    f.ConfirmDeletes.setChecked(false);
    f.ControlPanel.setVisible(false);
    key(46);
    EXPECT_TRUE(ui().msgBoxes.empty());
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_EQ(S().UndoMax, 1);

    f.PictureHeaderInfo.setVisible(true);  // Delete typed in the header dialog's boxes
    // While the header dialog is visible, the key is left to its boxes, so no second snapshot is
    // taken.
    key(46);
    EXPECT_EQ(S().UndoMax, 1);
}

// Delete typed into a box edits the box, wherever the box lies; only on the canvas does it
// delete the selected element (here the hotspot whose link dialog is open).
TEST_F(Keyboard, DeleteTypedIntoABoxEditsTheBoxAndKeepsTheSelectedElement) {
    // In each case, deletes says whether Delete reaches the canvas handler, removing hotspot 1 and
    // hotspots/1.txt and adding one snapshot.
    struct Case {
        const char* name;
        std::function<platform::Control&()> open;  // shows the box's panel, gives the box
        const char* textAfter;                     // nullptr: not a text box
        bool deletes;
    };
    Form1& f = form();
    Form3& f3 = Forms().Form3();
    // Shows the given panels and fills the box with "abc". With the caret set to 0 below, {DEL}
    // removes the "a" and leaves "bc".
    const auto textBox = [](platform::TextBox& box,
                            std::initializer_list<platform::Control*> panels) -> platform::Control& {
        for (platform::Control* p : panels) p->setVisible(true);
        box.setText("abc");
        return box;
    };
    const Case cases[] = {
        {"the link dialog's address",
         [&]() -> platform::Control& {
             return textBox(f.TextHotspotLink, {&f.PictureHotspotCallSelectorHolder});
         },
         "bc", false},
        {"a popup option of the link dialog",
         [&]() -> platform::Control& {
             return textBox(f.TextPopupLeft,
                            {&f.PictureHotspotCallSelectorHolder, &f.PicturePopupOptionsHolder});
         },
         "bc", false},
        {"the header panel's title",
         [&]() -> platform::Control& { return textBox(f.TextPageTitle, {&f.PictureHeaderInfo}); }, "bc",
         false},
        {"the Max Control Index box",
         [&]() -> platform::Control& {
             return textBox(f.TextMaxControlIndex, {&f.PictureMaxControlIndexHolder});
         },
         "bc", false},
        {"a label on the canvas",
         [&]() -> platform::Control& {
             f.UniformText.Load(1);
             return textBox(f.UniformText(1), {&f.UniformText(1)});
         },
         "bc", false},
        {"the font tray's list",
         [&]() -> platform::Control& {
             f.PictureFontChooserTray.setVisible(true);
             f.ListFontsAll.setVisible(true);
             f.ListFontsAll.AddItem("Arial");
             f.ListFontsAll.setListIndex(0);
             return f.ListFontsAll;
         },
         nullptr, false},
        // Right after a key in the list, which lies on the canvas: the canvas's key is its own.
        {"the canvas", [&]() -> platform::Control& { return f.PictureGrid; }, nullptr, true},
        {"the hotspot itself", [&]() -> platform::Control& { return f.Hotspot(1); }, nullptr, true},
        {"the save tray's page name",
         [&]() -> platform::Control& {
             f3.PictureSaveWebpageTray.setVisible(true);
             f3.Show();
             return textBox(f3.TextSaveWebpageName, {});
         },
         "bc", false},  // last: another window takes the keys
    };
    f.Show();
    f.ConfirmDeletes.setChecked(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that deleted the hotspot leaves none behind, so it is drawn again before the next
        // case.
        if (!f.Hotspot.exists(1)) draw(&Form1::LabelHotspot_Click, 1200, 300, 600, 600);
        S().ElementKind = "hotspot";
        S().CurrentHotspotIndex = 1;
        const int steps = S().UndoMax;
        platform::Control& box = c.open();
        // The key goes to the focused control, so focus must succeed first.
        ASSERT_TRUE(box.SetFocus());
        if (auto* text = dynamic_cast<platform::TextBox*>(&box)) text->setSelStart(0);
        // SendKeys goes through the platform's key routing rather than calling Form_KeyDown
        // directly. That lets the test see which control actually receives Delete.
        ASSERT_TRUE(platform::SendKeys("{DEL}"));
        if (c.textAfter) {
            EXPECT_EQ(static_cast<platform::TextBox&>(box).Text(), c.textAfter);
        }
        EXPECT_EQ(f.Hotspot.exists(1), !c.deletes);
        EXPECT_EQ(exists("hotspots/1.txt"), !c.deletes);
        EXPECT_EQ(S().UndoMax, steps + (c.deletes ? 1 : 0));
        // Hides every panel again, and Form3, so each case starts with only its own panel open and
        // with the main form taking the keys.
        for (platform::Control* p : {static_cast<platform::Control*>(&f.PictureHotspotCallSelectorHolder),
                                     static_cast<platform::Control*>(&f.PicturePopupOptionsHolder),
                                     static_cast<platform::Control*>(&f.PictureHeaderInfo),
                                     static_cast<platform::Control*>(&f.PictureMaxControlIndexHolder),
                                     static_cast<platform::Control*>(&f.PictureFontChooserTray)})
            p->setVisible(false);
        f3.Hide();
    }
}

TEST_F(Keyboard, DeleteDuringAShiftPickUpEndsThePendingBlockShift) {
    Form1& f = form();
    f.ConfirmDeletes.setChecked(false);
    draw(&Form1::LabelPic_Click, 300, 300, 600, 600);
    draw(&Form1::LabelPic_Click, 300, 3000, 600, 600);
    // Picks up index 1 with button 2 (the right button) and shift 1: a pickup with Shift held,
    // which sets BlockShift.
    f.Pic_MouseDown(1, 2, 1, 0, 0);
    ASSERT_EQ(S().BlockShift, 1);
    const int before = S().UndoMax;
    // Delete ends the gesture as well. BlockShift and GestureActive are cleared, the PictureFake
    // overlay is hidden, and one snapshot is taken.
    key(46);
    EXPECT_EQ(S().BlockShift, 0);
    EXPECT_EQ(S().GestureActive, 0);
    EXPECT_FALSE(f.PictureFake.Visible());
    EXPECT_EQ(S().UndoMax, before + 1);
    // The next drop of another element moves that element alone.
    f.Pic_MouseDown(2, 2, 0, 0, 0);
    // With the pending shift cleared, this drop runs no block shift and writes no
    // shiftpictures.txt.
    dropHeld();
    EXPECT_EQ(S().BlockShiftRunning, 0);
    EXPECT_FALSE(exists("shiftpictures.txt"));
}

// With nothing held, Esc takes no snapshot. Each round picks picture 1 up, presses on the overlay
// and moves 120 right before the key, and the key applies the move under way. So left goes from
// 300 to 420 after Esc and to 540 after Insert, with one snapshot each.
TEST_F(Keyboard, EscAndInsertDropAHeldElementOnlyOnTheOverlay) {
    Form1& f = form();
    draw(&Form1::LabelPic_Click, 300, 300, 600, 600);
    const int before = S().UndoMax;
    key(27);  // nothing held
    EXPECT_EQ(S().UndoMax, before);
    for (int code : {27, 45}) {
        f.Pic_MouseDown(1, 2, 0, 0, 0);
        f.PictureFake_MouseMove(0, 0, 600, 600);
        f.PictureFake_MouseDown(1, 0, 600, 600);
        f.PictureFake_MouseMove(1, 0, 720, 600);  // held, with a move under way
        key(code);
        EXPECT_EQ(S().GestureActive, 0) << code;
        EXPECT_EQ(S().DragMoving, 0) << code;
        EXPECT_FALSE(f.PictureFake.Visible()) << code;
        EXPECT_TRUE(f.Pic(1).Visible()) << code;
    }
    EXPECT_EQ(f.Pic(1).Left(), 540);
    EXPECT_EQ(S().UndoMax, before + 2);
}

// F2 hides the panel and then shows it again. Showing it puts it back at 7000,3120, wherever it
// had been moved.
TEST_F(Keyboard, F2TogglesThePanelBackToItsDesignPlace) {
    Form1& f = form();
    f.ControlPanel.Move(100, 200);
    f.ControlPanel.setVisible(true);
    key(113);
    EXPECT_FALSE(f.ControlPanel.Visible());
    key(113);
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_EQ(f.ControlPanel.Left(), 7000);
    EXPECT_EQ(f.ControlPanel.Top(), 3120);
}

// Picture 1 is picked up with Shift at top 1200 and carried 240 down with the move snap on; 1440
// is already on a line. Every element whose top is at or below 1200 moves down 240: text 1 from
// 1200 to 1440, and hotspot 1 from 3000 to 3240 with its left unchanged. Picture 2 at 600 stays,
// and the label at 4000 is not shifted even though it lies below the line.
TEST_F(Keyboard, BlockShiftMovesEverythingAtOrBelowTheLineWithOneSnapshot) {
    Form1& f = form();
    draw(&Form1::LabelPic_Click, 600, 1200, 600, 600);       // picture 1: the one held
    draw(&Form1::LabelPic_Click, 2400, 600, 600, 300);       // picture 2: above the line
    draw(&Form1::LabelRTB_Click, 2400, 1200, 600, 300);      // text 1: at the line
    draw(&Form1::LabelHotspot_Click, 4800, 3000, 600, 600);  // hotspot 1: below
    draw(&Form1::LabelLab_Click, 600, 4000, 600, 300);       // label 1: never shifts
    f.SnapToGridMove.setChecked(true);
    const int before = S().UndoMax;

    f.Pic_MouseDown(1, 2, 1, 0, 0);
    hoverAndDrag(900, 1500, 900, 1740);  // 240 twips straight down
    dropHeld();

    EXPECT_EQ(f.Pic(1).Top(), 1440);
    EXPECT_EQ(f.Pic(2).Top(), 600);
    EXPECT_EQ(f.RTB(1).Top(), 1440);
    EXPECT_EQ(f.Hotspot(1).Top(), 3240);
    EXPECT_EQ(f.Hotspot(1).Left(), 4800);
    EXPECT_EQ(f.UniformText(1).Top(), 4000);
    // The shift files list the indexes moved besides the held element, each as " n " followed by
    // CRLF. shiftpictures.txt is empty because picture 2 lay above the line and picture 1 is the
    // held element.
    EXPECT_EQ(readFile("shifttexts.txt"), " 1 \r\n");
    EXPECT_EQ(readFile("shiftpictures.txt"), "");
    EXPECT_EQ(readFile("shifthotspots.txt"), " 1 \r\n");
    const State& s = S();
    EXPECT_EQ(s.UndoMax, before + 1);
    EXPECT_EQ(s.BlockShift, 0);
    EXPECT_EQ(s.BlockShiftRunning, 0);
    EXPECT_EQ(s.GestureActive, 0);
    // The move-snap item is still checked after the shift ends.
    EXPECT_TRUE(f.SnapToGridMove.Checked());
    EXPECT_FALSE(f.PictureFake.Visible());
    EXPECT_TRUE(f.ControlPanel.Visible());  // a picture's shift ends with the panel shown
    for (int i : {1, 2}) EXPECT_TRUE(f.Pic(i).Visible());
    EXPECT_TRUE(f.RTB(1).Visible());
    EXPECT_TRUE(f.Hotspot(1).Visible());
}

// A hotspot carried 120 right with Shift moves the picture below it by the same 120 (600 to 720).
// The panel stays hidden until the next PictureGrid release.
TEST_F(Keyboard, ShiftOfAHotspotMovesWhatLiesBelowAndGivesThePanelBack) {
    Form1& f = form();
    draw(&Form1::LabelHotspot_Click, 600, 1200, 600, 600);
    draw(&Form1::LabelPic_Click, 600, 3000, 600, 600);
    const int before = S().UndoMax;
    f.Hotspot_MouseDown(1, 2, 1, 0, 0);
    hoverAndDrag(900, 1500, 1020, 1500);  // 120 twips right
    dropHeld();
    EXPECT_EQ(f.Hotspot(1).Left(), 720);
    EXPECT_EQ(f.Pic(1).Left(), 720);
    EXPECT_EQ(readFile("shiftpictures.txt"), " 1 \r\n");
    EXPECT_EQ(S().UndoMax, before + 1);
    EXPECT_FALSE(f.ControlPanel.Visible());  // a hotspot's shift leaves it to the next canvas release
    f.PictureGrid_MouseUp(1, 0, 0, 0);
    EXPECT_TRUE(f.ControlPanel.Visible());
}

}  // namespace
}  // namespace kelvo

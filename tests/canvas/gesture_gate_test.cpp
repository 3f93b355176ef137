// Keys the user presses while a gesture on the overlay waits for the window (the capture that
// freezes it, the snap's wait, a drop), given through the window as a user gives them. Delete is
// refused with a beep and the gesture ends as it would have without it; F2, which only shows or
// hides the palette, works at any time and the gesture ends the same.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "canvas_fixture.h"
#include "shared/state.h"
#include "support/user_input.h"

namespace kelvo::test {
namespace {

class GestureGate : public CanvasFixture {
protected:
    GestureGate() : CanvasFixture({.atTop = true}) {}
    // A fresh editor for each case: its window shown for input, every snap on, no question
    // before a delete.
    void fresh() {
        CanvasFixture::SetUp();
        ShowForInput(form());
        snap(true);
        form().ConfirmDeletes.setChecked(false);
    }
};

struct Gesture {
    const char* name;
    // The gesture made with the mouse; `meanwhile` runs inside its wait.
    std::function<void(Form1&, const std::function<void()>& meanwhile)> made;
    // What the gesture leaves, whatever key came meanwhile.
    std::function<void(Form1&)> left;
};

// The band from (6015, 2985) to (6615, 3585) on the overlay (401, 199 to 441, 239 pixels); the
// draw snap puts its top-left corner at (6000, 3000).
void DrawBand(Form1& f, void (Form1::*tool)(), const std::function<void()>& meanwhile) {
    (f.*tool)();
    DuringHandlerOf(f.PictureFake, Taken::Release, meanwhile);
    Drag(f.PictureFake, 401, 199, 441, 239);
}

void DrawnOnTheGrid(Form1& f, platform::Control* el) {
    ASSERT_NE(el, nullptr);
    EXPECT_TRUE(el->Visible());
    EXPECT_EQ(el->Left(), 6000);
    EXPECT_EQ(el->Top(), 3000);
    EXPECT_EQ(S().DrawArmed, 0);
    EXPECT_EQ(S().ElementKind, "");
    EXPECT_FALSE(f.PictureFake.Visible());
    EXPECT_EQ(S().UndoMax, 1);
}

const Gesture kGestures[] = {
    {"a text drawn", [](Form1& f, const auto& meanwhile) { DrawBand(f, &Form1::LabelRTB_Click, meanwhile); },
     [](Form1& f) { DrawnOnTheGrid(f, f.RTB.at(1)); }},
    {"a picture drawn", [](Form1& f, const auto& meanwhile) { DrawBand(f, &Form1::LabelPic_Click, meanwhile); },
     [](Form1& f) { DrawnOnTheGrid(f, f.Pic.at(1)); }},
    {"a hotspot drawn",
     [](Form1& f, const auto& meanwhile) { DrawBand(f, &Form1::LabelHotspot_Click, meanwhile); },
     [](Form1& f) { DrawnOnTheGrid(f, f.Hotspot.at(1)); }},
    // Held, its right edge (6600 twips, 440 pixels) dragged 30 pixels on: the resize snap rounds
    // the outline, which the picture takes at its drop.
    {"a picture's edge dragged",
     [](Form1& f, const auto& meanwhile) {
         f.Pic.Load(1);
         f.Pic(1).Move(6000, 3000, 600, 600);
         f.Pic(1).setVisible(true);
         S().PicCount = 1;
         f.Pic_MouseDown(1, 2, 0, 0, 0);
         MoveTo(f.PictureFake, 440, 220);
         DuringHandlerOf(f.PictureFake, Taken::Release, meanwhile);
         Drag(f.PictureFake, 440, 220, 470, 220);
     },
     [](Form1& f) {
         EXPECT_EQ(S().GestureActive, 1);
         Key(f, Qt::Key_Escape, {}, &f.PictureGrid);  // the drop
         ASSERT_TRUE(f.Pic.exists(1));
         EXPECT_EQ(f.Pic(1).Left(), 6000);
         EXPECT_EQ(f.Pic(1).Top(), 3000);
         EXPECT_EQ(f.Pic(1).Width(), 9 * 120 + 15);
         EXPECT_EQ(S().UndoMax, 1);
     }},
    {"a tool clicked on the palette",
     [](Form1& f, const auto& meanwhile) {
         f.ControlPanel.setVisible(true);
         f.ControlPanel.ZOrder(0);
         DuringHandlerOf(f.LabelPic, Taken::Release, meanwhile);
         Click(f.LabelPic);
     },
     [](Form1& f) {
         EXPECT_EQ(S().DrawArmed, 1);
         EXPECT_EQ(S().ElementKind, "picture");
         EXPECT_TRUE(f.PictureFake.Visible());
     }},
    {"a picture picked up",
     [](Form1& f, const auto& meanwhile) {
         f.Pic.Load(1);
         f.Pic(1).Move(600, 600, 600, 600);
         f.Pic(1).setVisible(true);
         S().PicCount = 1;
         DuringHandlerOf(f.Pic(1), Taken::Press, meanwhile);
         Click(f.Pic(1), Qt::RightButton);
     },
     [](Form1& f) {
         EXPECT_EQ(S().GestureActive, 1);
         ASSERT_TRUE(f.Pic.exists(1));
         EXPECT_FALSE(f.Pic(1).Visible());
         EXPECT_TRUE(f.PictureFake.Visible());
         EXPECT_TRUE(f.FakeShape.Visible());
     }},
    {"a picture dropped",
     [](Form1& f, const auto& meanwhile) {
         f.Pic.Load(1);
         f.Pic(1).Move(630, 610, 600, 600);
         f.Pic(1).setVisible(true);
         S().PicCount = 1;
         f.Pic_MouseDown(1, 2, 0, 0, 0);
         MoveOver(f.PictureFake);  // away from the outline: the arrow, a press drops
         DuringHandlerOf(f.PictureFake, Taken::Press, meanwhile);
         Click(f.PictureFake);
     },
     [](Form1& f) {
         EXPECT_EQ(S().GestureActive, 0);
         ASSERT_TRUE(f.Pic.exists(1));
         EXPECT_TRUE(f.Pic(1).Visible());
         EXPECT_EQ(f.Pic(1).Left(), 600);
         EXPECT_EQ(f.Pic(1).Top(), 600);
         EXPECT_EQ(S().UndoMax, 1);
     }},
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    bool refused;  // with a beep; else it acts (F2 shows or hides the palette)
};

const KeyCase kKeys[] = {{"Delete", Qt::Key_Delete, true}, {"F2", Qt::Key_F2, false}};

TEST_F(GestureGate, DeleteIsRefusedAndF2WorksWhileAGestureWaits) {
    for (const Gesture& g : kGestures) {
        for (const KeyCase& k : kKeys) {
            SCOPED_TRACE(std::string(k.name) + " while " + g.name);
            fresh();
            Form1& f = form();
            int beeps = -1;
            bool shownBefore = false;
            g.made(f, [&] {
                shownBefore = f.ControlPanel.Visible();
                const int before = ui().beeps;
                Key(f, k.key, {}, &f.PictureGrid);
                beeps = ui().beeps - before;
                if (k.refused) {
                    EXPECT_EQ(f.ControlPanel.Visible(), shownBefore);
                } else {
                    EXPECT_NE(f.ControlPanel.Visible(), shownBefore);
                    if (f.ControlPanel.Visible()) {
                        EXPECT_EQ(f.ControlPanel.Left(), 7000);
                        EXPECT_EQ(f.ControlPanel.Top(), 3120);
                    }
                }
            });
            EXPECT_EQ(beeps, k.refused ? 1 : 0);
            g.left(f);
        }
    }
}

}  // namespace
}  // namespace kelvo::test

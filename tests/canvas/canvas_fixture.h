#pragma once
// The headless editor as the canvas tests use it. A suite names what it starts from (the canvas
// at its top, the snaps off, text editors of its own); the tests lay the window out at a known
// size and give the overlay presses, moves and releases as the mouse does.
//
//   class Overlay : public kelvo::test::CanvasFixture {
//   protected:
//       Overlay() : CanvasFixture({.atTop = true, .snapsOff = true}) {}
//   };

#include "canvas/faces.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "platform/core/menu.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo::test {

// What a canvas suite starts from.
struct CanvasStart {
    // The vertical bar at 0 with room to scroll: no vertical offset unless a test sets one.
    bool atTop = false;
    // Snap to Grid off for drawing, moving and resizing: an element stays where the mouse leaves it.
    bool snapsOff = false;
    // canvas::TextEditors() empty from the start to the end, in place of the editing subsystem's
    // editors: the suite puts in its own.
    bool ownTextEditors = false;
};

class CanvasFixture : public EditorFixture {
protected:
    explicit CanvasFixture(CanvasStart start = {}) : start_(start) {}

    void SetUp() override {
        EditorFixture::SetUp();
        if (start_.ownTextEditors) canvas::TextEditors() = {};
        if (start_.atTop) {
            form().VScroll1.setMax(30000);
            form().VScroll1.setValue(0);
        }
        if (start_.snapsOff) snap(false);
    }
    void TearDown() override {
        if (start_.ownTextEditors) canvas::TextEditors() = {};
        EditorFixture::TearDown();
    }

    // Snap to Grid for drawing, moving and resizing (the paste snap keeps its tick).
    void snap(bool on) {
        Form1& f = form();
        for (platform::Menu* m : {&f.SnapToGridDraw, &f.SnapToGridMove, &f.SnapToGridResize})
            m->setChecked(on);
    }

    // The window at width x height twips; laid out with the chrome of a platform name ("", or
    // "Windows XP", the one the layout knows).
    void sizeWindow(float width, float height) {
        form().setWidth(width);
        form().setHeight(height);
    }
    void layOut(const char* platformName, float width, float height) {
        S().WindowsVersionName = platformName;
        sizeWindow(width, height);
        canvas::Layout_Scroll_Bars();
    }

    // Press, move and release with the left button on the overlay.
    void drag(float x, float y, float toX, float toY) {
        Form1& f = form();
        f.PictureFake_MouseDown(1, 0, x, y);
        f.PictureFake_MouseMove(1, 0, toX, toY);
        f.PictureFake_MouseUp(1, 0, toX, toY);
    }
    // The same after a move without a button: its hit test sets the pointer the press acts by
    // (a whole-outline move, or the edge grabbed).
    void hoverAndDrag(float x, float y, float toX, float toY) {
        form().PictureFake_MouseMove(0, 0, x, y);
        drag(x, y, toX, toY);
    }
    // Arms a palette tool and draws its band from (x, y), w x h twips.
    void draw(void (Form1::*tool)(), float x, float y, float w, float h) {
        (form().*tool)();
        drag(x, y, x + w, y + h);
    }
    // Moves far from the outline (the arrow) and presses: the held element is dropped.
    void dropHeld(float x = 14000, float y = 9000) {
        Form1& f = form();
        f.PictureFake_MouseMove(0, 0, x, y);
        f.PictureFake_MouseDown(1, 0, x, y);
        f.PictureFake_MouseUp(1, 0, x, y);
    }

private:
    CanvasStart start_;
};

}  // namespace kelvo::test

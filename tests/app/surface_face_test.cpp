// Text and hotspot faces on Form1: the mouse arguments their handlers receive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

#include "forms/form1.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class SurfaceFaces : public test::EditorFixture {};

// Arguments of one MouseDown call, in the order the handlers receive them.
struct Press {
    int index, button, shift;
    float x, y;
};

// Sends a right-button press to `w` at a point local to it in pixels, with the screen point mapped
// from it.
void PressAt(QWidget* w, QPoint local) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::RightButton,
                  Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(SurfaceFaces, MouseArgumentsCountFromInsideTheBorder) {
    Form1& f = form();
    std::vector<Press> got;
    // Both handlers append to the same vector, so `got` follows the order of the presses.
    f.RTB.MouseDown = [&](int i, int b, int s, float x, float y) { got.push_back({i, b, s, x, y}); };
    f.Hotspot.MouseDown = [&](int i, int b, int s, float x, float y) { got.push_back({i, b, s, x, y}); };
    ASSERT_TRUE(f.RTB.Load(3));
    ASSERT_TRUE(f.Hotspot.Load(4));
    // Both faces are cast to the shared control type so that one loop can place and show them
    // alike.
    for (platform::Control* c :
         {static_cast<platform::Control*>(&f.RTB(3)), static_cast<platform::Control*>(&f.Hotspot(4))}) {
        c->Move(600, 600, 1500, 900);
        c->setVisible(true);
    }
    // The text face has the fixed-single border of its template; the hotspot face has none.
    PressAt(f.RTB(3).widget(), {2, 3});
    PressAt(f.Hotspot(4).widget(), {2, 3});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].index, 3);
    // The right button arrives as 2, and no modifier arrives as shift 0.
    EXPECT_EQ(got[0].button, 2);
    // At 15 twips per pixel, (2, 3) on the hotspot gives (30, 45); on the text face the expected
    // (0, 15) equals ((2 - 2) × 15, (3 - 2) × 15), a 2-pixel inset.
    EXPECT_FLOAT_EQ(got[0].x, 0);
    EXPECT_FLOAT_EQ(got[0].y, 15);
    EXPECT_EQ(got[1].index, 4);
    EXPECT_FLOAT_EQ(got[1].x, 30);
    EXPECT_FLOAT_EQ(got[1].y, 45);
}

TEST_F(SurfaceFaces, NewMembersStartFromTheStoredTemplates) {
    Form1& f = form();
    ASSERT_TRUE(f.RTB.Load(1));
    ASSERT_TRUE(f.Hotspot.Load(1));
    struct Expect {
        const char* name;
        surface::GlimmeraxOCXControl& ocx;
        uint32_t back;
        int16_t backStyle, border;
        bool autoRedraw;
        float scaleWidth, scaleHeight;
    };
    // The text face's scale is 60 twips smaller than the hotspot's each way (855 - 795 = 735 - 675
    // = 60), which is 4 pixels at 15 twips per pixel.
    for (const Expect& e : {Expect{"text", f.RTB(1).ocx(), 0xC0FFC0u, 1, 1, false, 795, 675},
                            Expect{"hotspot", f.Hotspot(1).ocx(), 0xFFFFFFu, 0, 0, true, 855, 735}}) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.ocx.BackColor(), e.back);
        EXPECT_EQ(e.ocx.BackStyle(), e.backStyle);
        EXPECT_EQ(e.ocx.BorderStyle(), e.border);
        EXPECT_EQ(e.ocx.AutoRedraw(), e.autoRedraw);
        EXPECT_EQ(e.ocx.MaskColor(), 16777215);
        EXPECT_EQ(e.ocx.MousePointer(), 99);
        ASSERT_TRUE(e.ocx.MouseIcon());
        EXPECT_EQ(e.ocx.MouseIcon()->Width, 32);
        EXPECT_EQ(e.ocx.FontName(), "MS Sans Serif");
        EXPECT_FLOAT_EQ(e.ocx.FontSize(), 8.25f);
        EXPECT_EQ(e.ocx.ScaleMode(), 0);
        EXPECT_FLOAT_EQ(e.ocx.ScaleWidth(), e.scaleWidth);
        EXPECT_FLOAT_EQ(e.ocx.ScaleHeight(), e.scaleHeight);
    }
    // Both faces share the outer size of 855 × 735, whatever their border.
    EXPECT_FLOAT_EQ(f.RTB(1).Width(), 855);
    EXPECT_FLOAT_EQ(f.Hotspot(1).Height(), 735);
    // A member's font is its own: changing it leaves the template's alone.
    f.RTB(1).ocx().Font()->Size = 12;
    // Member 0 is the template that member 1 was loaded from.
    EXPECT_FLOAT_EQ(f.RTB(0).ocx().FontSize(), 8.25f);
}

}  // namespace
}  // namespace kelvo

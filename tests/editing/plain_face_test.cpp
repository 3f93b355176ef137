// A text whose face the browser engine could not draw, as it is committed or dropped: its text is
// drawn plainly in a frame, the canvas shows it, and it takes the clicks any text takes. The
// engine is stood in for; it fails where the case says.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

#include "editing_fixture.h"
#include "forms/forms.h"
#include "platform/pictures/picture.h"
#include "shared/state.h"
#include "support/user_input.h"

namespace kelvo::test {
namespace {

namespace pf = kelvo::platform;

constexpr const char* PlainWords = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\pard\\fs28 Plain words\\par}";

// The pixels of the face's place on the canvas that differ with the face shown and hidden: what
// of it the user sees.
int ShownPixels(Form1& f, SurfaceFace& face) {
    QWidget* canvas = f.PictureGrid.widget();
    const QRect place = face.widget()->geometry();
    const QImage with = canvas->grab(place).toImage();
    face.setVisible(false);
    const QImage without = canvas->grab(place).toImage();
    face.setVisible(true);
    int shown = 0;
    for (int y = 0; y < with.height() && y < without.height(); ++y)
        for (int x = 0; x < with.width() && x < without.width(); ++x)
            shown += with.pixel(x, y) != without.pixel(x, y);
    return shown;
}

struct Road {
    const char* name;
    // Leaves text 1 shown with the face its last drawing gave it; `fail` makes the drawing fail.
    std::function<void(Form1&, bool& fail)> draw;
};

const Road kRoads[] = {
    {"committed", [](Form1& f, bool& fail) {
         fail = true;
         DoubleClick(f.RTBReal(1));
     }},
    {"dropped", [](Form1& f, bool& fail) {
         DoubleClick(f.RTBReal(1));
         ClickDrawn(f.RTB(1), Qt::RightButton);  // picked up
         MoveOver(f.PictureFake);
         fail = true;
         Click(f.PictureFake);  // the drop draws the face again
     }},
};

struct Gesture {
    const char* name;
    std::function<void(Form1&)> input;
    std::function<bool(Form1&)> took;
};

const Gesture kGestures[] = {
    {"double-click edits it", [](Form1& f) { DoubleClickDrawn(f.RTB(1)); },
     [](Form1& f) { return f.Text_Element_State(1) == Form1::TextElementState::Editing; }},
    {"right click picks it up", [](Form1& f) { ClickDrawn(f.RTB(1), Qt::RightButton); },
     [](Form1&) { return S().GestureActive == 1; }},
};

struct Case {
    const Road* road;
    const Gesture* gesture;
};

class PlainFace : public EditingFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        ShowForInput(form());
        editing::Renderer() = [this, drawn = editing::Renderer()](const std::string& url, const std::string& page,
                                                                   int viewW, int viewH, int w, int h) {
            return fail ? std::nullopt : drawn(url, page, viewW, viewH, w, h);
        };
    }
    bool fail = false;
};

TEST_P(PlainFace, ShowsTheTextInAFrameAndTakesTheClicksOfAnyText) {
    const Case c = GetParam();
    openText(1, 600, 600, 3000, 1200, PlainWords);
    c.road->draw(form(), fail);
    ASSERT_EQ(S().GestureActive, 0);
    SurfaceFace& face = form().RTB(1);
    ASSERT_TRUE(face.Visible());

    // The frame's left edge, as far down as the face shows inside its border, and the letters
    // are drawn.
    const pf::Picture picture = face.Picture();
    ASSERT_FALSE(picture.empty());
    const int viewH = 1200 / pf::TwipsPerPixel, shownH = viewH - 4;
    int frame = 0, dark = 0;
    for (int y = 0; y < shownH; ++y) frame += picture.pixelBGR(0, y) != face.MaskColor();
    for (int y = 1; y + 1 < viewH; ++y)
        for (int x = 1; x + 1 < picture.widthPx(); ++x) dark += (picture.pixelBGR(x, y) & 0xFF) < 0x40;
    EXPECT_EQ(frame, shownH);
    EXPECT_GT(dark, 20) << "the text";
    EXPECT_GT(ShownPixels(form(), face), viewH) << "the canvas shows nothing of the face";

    c.gesture->input(form());
    EXPECT_TRUE(c.gesture->took(form()));
}

INSTANTIATE_TEST_SUITE_P(
    Editing, PlainFace,
    ::testing::Values(Case{&kRoads[0], &kGestures[0]}, Case{&kRoads[0], &kGestures[1]},
                      Case{&kRoads[1], &kGestures[0]}, Case{&kRoads[1], &kGestures[1]}),
    [](const auto& info) {
        std::string name;
        for (const char* part : {info.param.road->name, " ", info.param.gesture->name})
            for (const char* ch = part; *ch; ++ch)
                if (std::isalnum(static_cast<unsigned char>(*ch))) name += *ch;
        return name;
    });

}  // namespace
}  // namespace kelvo::test

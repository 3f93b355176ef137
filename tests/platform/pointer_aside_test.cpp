// A pointer set aside from a form while many controls are shown and hidden under it
// (PointerSetAside): none is entered or left meanwhile, the moves over the window still reach
// their controls, and the control under the pointer is entered once the hold ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/core/form.h"
#include "platform/widgets/picturebox.h"
#include "support/user_input.h"

namespace kelvo::platform {
namespace {

struct Window : Form {
    PictureBox Canvas{this};
    std::vector<std::unique_ptr<PictureBox>> boxes;
    Window() {
        Move(0, 0, 9000, 6000);
        Canvas.Move(300, 150, 6000, 4000);
        for (int i = 0; i < 20; ++i) {
            boxes.push_back(std::make_unique<PictureBox>(&Canvas));
            boxes.back()->setVisible(false);
            boxes.back()->Move(float(150 * i), float(150 * i), 3000, 3000);
        }
    }
};

TEST(PlatformPointerSetAside, ControlsShownUnderThePointerAreEnteredOnlyOnceTheHoldEnds) {
    Window w;
    test::ShowForInput(w);
    QWidget* canvas = w.Canvas.widget();
    QCursor::setPos(canvas->mapToGlobal(QPoint(250, 250)));  // under the boxes from 6 on
    ASSERT_TRUE(QTest::qWaitFor([canvas] { return canvas->underMouse(); }, 2000));
    int moves = 0;
    w.boxes[9]->MouseMove = [&moves](int, int, float, float) { ++moves; };

    const test::EnteredWidgets entered;
    {
        const PointerSetAside aside(w);
        { const PointerSetAside nested(w); }
        for (int i = 0; i < 10; ++i) w.boxes[size_t(i)]->setVisible(true);
        test::MoveTo(w.Canvas, 251, 251);  // reaches the box on top
        w.boxes[5]->setVisible(false);
        w.boxes[5]->setVisible(true);
        for (int i = 10; i < 20; ++i) w.boxes[size_t(i)]->setVisible(true);
        EXPECT_EQ(entered.Count(), 0u) << "entered meanwhile";
    }
    EXPECT_EQ(moves, 1);
    std::vector<Control*> boxes;
    for (const auto& box : w.boxes) boxes.push_back(box.get());
    EXPECT_EQ(entered.Among(boxes), std::vector<int>{19});
    EXPECT_TRUE(w.boxes[19]->widget()->underMouse());
}

}  // namespace
}  // namespace kelvo::platform

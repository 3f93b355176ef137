// The user's input while work that dispatches events runs (RefuseUserInput): refused at its entry
// into the program, whatever it is meant for, with what goes with it; what the program itself
// raises, and a dialog the work opens, are not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/form.h"
#include "platform/core/input_gate.h"
#include "platform/core/interaction.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picturebox.h"
#include "support/user_input.h"

namespace kelvo::platform {
namespace {

using test::Click;
using test::Key;
using test::MoveOver;
using test::Press;
using test::Release;

struct Window : Form {
    PictureBox Canvas{this};
    TextBox Text1{this};
    VScrollBar Bar{this};
    Window() {
        Move(0, 0, 9000, 6000);
        Canvas.setBorderStyle(0);
        Canvas.Move(300, 150, 3000, 1500);
        Text1.Move(4000, 150, 1500, 300);
        Bar.Move(6000, 150, 255, 3000);
        Bar.setMax(100);
        setKeyPreview(true);
    }
};

class InputGate : public ::testing::Test {
protected:
    void SetUp() override {
        test::ShowForInput(w);
        w.Canvas.MouseDown = [this](int, int, float, float) { seen.push_back("down"); };
        w.Canvas.MouseMove = [this](int, int, float, float) { seen.push_back("move"); };
        w.Canvas.MouseUp = [this](int, int, float, float) { seen.push_back("up"); };
        w.Canvas.Click = [this] { seen.push_back("click"); };
        w.Text1.Change = [this] { seen.push_back("change"); };
        w.KeyDown = [this](int& code, int&) { seen.push_back("key " + std::to_string(code)); };
        w.Bar.Change = [this] { seen.push_back("scrolled"); };
    }

    ScopedScriptedInteraction ui;
    Window w;
    std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

// Presses and keys beep and reach nothing; moves and the wheel are swallowed quietly. Once the
// scope has ended the same input acts.
TEST_F(InputGate, PressesAndKeysBeepMovesAndTheWheelAreSwallowedQuietlyThenInputActs) {
    const auto input = [this] {
        MoveOver(w.Text1);
        MoveOver(w.Canvas);
        test::Wheel(w.Bar);
        Click(w.Canvas);
        Key(w, Qt::Key_Delete, {}, &w.Text1);
        Key(w, Qt::Key_X, {}, &w.Text1);
        Key(w, Qt::Key_V, Qt::ControlModifier, &w.Text1);
    };
    {
        const RefuseUserInput refused;
        input();
    }
    DoEventsNoWait();
    EXPECT_EQ(seen, Seen{});
    EXPECT_EQ(ui->beeps, 4) << "a click and three keys; a modifier held with a key is no key of its own";
    EXPECT_EQ(w.Text1.Text(), "");
    EXPECT_EQ(w.Bar.Value(), 0);

    input();
    EXPECT_EQ(seen, (Seen{"move", "scrolled", "down", "up", "click", "key 46", "key 88", "change", "key 17",
                          "key 86"}));
    EXPECT_EQ(ui->beeps, 4);
}

// A press refused takes its moves and its release with it, also when they come after the scope
// has ended: no half gesture reaches the control. The next press starts a gesture of its own.
TEST_F(InputGate, APressRefusedTakesItsMovesAndReleaseWithItAfterTheScopeEnds) {
    {
        const RefuseUserInput refused;
        Press(w.Canvas);
        Key(w, Qt::Key_Delete);  // its press only: the release comes below
    }
    MoveOver(w.Canvas);
    Release(w.Canvas);
    DoEventsNoWait();
    EXPECT_EQ(seen, Seen{});
    EXPECT_EQ(ui->beeps, 2);

    Click(w.Canvas);
    EXPECT_EQ(seen, (Seen{"down", "up", "click"}));
}

// The release of a press made before the scope began (the click whose handler started the work)
// is not delivered inside the work but after it, from the event loop, as if the work had not
// dispatched events; nothing beeps.
TEST_F(InputGate, TheReleaseOfAPressMadeBeforeComesAfterTheWork) {
    Seen seenInside;
    w.Canvas.MouseDown = [&](int, int, float, float) {
        seen.push_back("down");
        const RefuseUserInput refused;
        Release(w.Canvas);
        DoEventsNoWait();
        seenInside = seen;
    };
    MoveOver(w.Canvas);
    seen.clear();
    Press(w.Canvas);
    DoEventsNoWait();
    EXPECT_EQ(seenInside, Seen{"down"});
    EXPECT_EQ(seen, (Seen{"down", "up", "click"}));
    EXPECT_EQ(ui->beeps, 0);
}

// While the window's own input is refused, what the program raises from code runs (keys it
// sends, handlers it calls), and so does a dialog the work itself opens: it takes the user's
// answer.
TEST_F(InputGate, WhatTheProgramRaisesAndADialogTheWorkOpensAreNotRefused) {
    const RefuseUserInput refused;
    Click(w.Canvas);
    w.Text1.SetFocus();
    ASSERT_TRUE(SendKeys("a"));
    EXPECT_EQ(w.Text1.Text(), "a");

    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* ok = new QPushButton("OK", &dialog);
    bool answered = false;
    QObject::connect(ok, &QPushButton::clicked, [&] { answered = true; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
    EXPECT_TRUE(answered);
    dialog.hide();

    EXPECT_EQ(seen, (Seen{"key 65", "change"}));
    EXPECT_EQ(ui->beeps, 1) << "the click on the window";
}

// A key named as changing no step (F2 here) reaches the window's key handler while the input is
// refused, without a beep, with Shift held too; the keys around it are refused as before.
TEST_F(InputGate, AKeyNamedAsChangingNoStepPassesWhileInputIsRefused) {
    LetStepFreeKeyPass(vbKeyF2);
    {
        const RefuseUserInput refused;
        Key(w, Qt::Key_F2, {}, &w.Text1);
        Key(w, Qt::Key_F2, Qt::ShiftModifier, &w.Text1);
        Key(w, Qt::Key_F3, {}, &w.Text1);
        Key(w, Qt::Key_A, {}, &w.Text1);
    }
    DoEventsNoWait();
    EXPECT_EQ(seen, (Seen{"key 113", "key 113"}));
    EXPECT_EQ(ui->beeps, 2) << "F3 and A";
    EXPECT_EQ(w.Text1.Text(), "");
}

// A window's close box is refused too, with a beep: closing is a command.
TEST_F(InputGate, AWindowsCloseBoxIsRefusedWithABeep) {
    bool asked = false;
    w.onCloseRequested = [&] { asked = true; };
    {
        const RefuseUserInput refused;
        test::CloseBox(w);
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(ui->beeps, 1);
    test::CloseBox(w);
    EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace kelvo::platform

// Qt events turned into the forms' events (Click, MouseDown, KeyDown ...), and event dispatch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/fresh_process.h"
#include "support/temp_dir.h"

#include <QAbstractEventDispatcher>
#include <QAbstractSlider>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/control_array.h"
#include "platform/core/events.h"
#include "platform/core/first_paint.h"
#include "platform/core/form.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picturebox.h"

using namespace kelvo::platform;

namespace {
void SendMouse(QWidget* w, QEvent::Type t, QPoint local, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* receiver = nullptr) {
    const QPoint global = w->mapToGlobal(local);
    Qt::MouseButtons held = (t == QEvent::MouseButtonRelease) ? Qt::NoButton : Qt::MouseButtons(b);
    if (t == QEvent::MouseMove) held = b;
    QMouseEvent e(t, QPointF(local), QPointF(global), t == QEvent::MouseMove ? Qt::NoButton : b, held, mods);
    QApplication::sendEvent(receiver ? receiver : w, &e);
}

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}

struct Canvas : Form {
    PictureBox PictureFake{this};
    TextBox Text1{this};
    ControlArray<PictureBox> Hotspot{this};
    Canvas() {
        Move(0, 0, 9000, 6000);
        PictureFake.setBorderStyle(0);
        PictureFake.Move(300, 150, 3000, 1500);
        Text1.Move(4000, 150, 1500, 300);
    }
};
}  // namespace

TEST(PlatformMouseEvents, ArgumentsAreVbShapedTwipsRelativeToTheControl) {
    Canvas f;
    struct Got {
        int button, shift;
        float x, y;
    };
    std::vector<Got> downs;
    f.PictureFake.MouseDown = [&](int b, int s, float x, float y) { downs.push_back({b, s, x, y}); };
    SendMouse(f.PictureFake.widget(), QEvent::MouseButtonPress, {4, 7}, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(f.PictureFake.widget(), QEvent::MouseButtonPress, {0, 0}, Qt::RightButton,
              Qt::ControlModifier | Qt::AltModifier);
    SendMouse(f.PictureFake.widget(), QEvent::MouseButtonPress, {1, 1}, Qt::MiddleButton);
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].button, 1);
    EXPECT_EQ(downs[0].shift, 1);
    EXPECT_EQ(downs[0].x, 60);
    EXPECT_EQ(downs[0].y, 105);
    EXPECT_EQ(downs[1].button, 2);
    EXPECT_EQ(downs[1].shift, 6);
    EXPECT_EQ(downs[2].button, 4);
}

TEST(PlatformMouseEvents, OnlyTheControlUnderThePointerGetsThePressInClientTwips) {
    Canvas f;
    PictureBox framed(&f.PictureFake);
    framed.setBorderStyle(1);  // a 2-pixel frame: X and Y count from inside it
    framed.Move(150, 150, 600, 600);
    std::vector<std::string> log;
    auto record = [&](const char* who) {
        return [&log, who](int, int, float x, float y) {
            log.push_back(std::string(who) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
        };
    };
    f.PictureFake.MouseDown = record("fake");
    framed.MouseDown = record("framed");
    f.MouseDown = record("form");
    SendMouse(framed.widget(), QEvent::MouseButtonPress, {3, 2});
    SendMouse(f.PictureFake.widget(), QEvent::MouseButtonPress, {1, 1});
    SendMouse(f.clientWidget(), QEvent::MouseButtonPress, {300, 200});
    EXPECT_EQ(log, (std::vector<std::string>{"framed 15,0", "fake 15,15", "form 4500,3000"}));
}

TEST(PlatformMouseEvents, DoubleClickComesAsDownUpClickDblClickUp) {
    Canvas f;
    std::string order;
    f.PictureFake.MouseDown = [&](int, int, float, float) { order += "Down "; };
    f.PictureFake.MouseUp = [&](int, int, float, float) { order += "Up "; };
    f.PictureFake.Click = [&] { order += "Click "; };
    f.PictureFake.DblClick = [&] { order += "DblClick "; };
    QWidget* w = f.PictureFake.widget();
    // What Qt delivers for a double click: press, release, double-click, release.
    SendMouse(w, QEvent::MouseButtonPress, {5, 5});
    SendMouse(w, QEvent::MouseButtonRelease, {5, 5});
    SendMouse(w, QEvent::MouseButtonDblClick, {5, 5});
    SendMouse(w, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(order, "Down Up Click DblClick Up ");
}

TEST(PlatformControlArrays, AMemberUnloadedInsideItsOwnEventIsDestroyedAfterIt) {
    Canvas f;
    ASSERT_TRUE(f.Hotspot.Load(1));
    f.Hotspot(1).Move(300, 2000, 600, 600);
    f.Hotspot(1).setVisible(true);
    QPointer<QWidget> w = f.Hotspot(1).widget();
    bool reloaded = false;
    f.Hotspot.KeyDown = [&](int index, int& code, int&) {
        if (code != vbKeyX) return;
        EXPECT_TRUE(f.Hotspot.Unload(index));
        EXPECT_FALSE(f.Hotspot.exists(index));
        DoEventsNoWait();  // a handler may let pending events run (DoEvents) here
        EXPECT_FALSE(w.isNull());
        // The index is free again at once, although the old member still runs.
        reloaded = f.Hotspot.Load(index);
        code = 0;
    };
    SendKey(w, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(reloaded);
    EXPECT_TRUE(f.Hotspot.exists(1));
    EXPECT_FALSE(f.Hotspot(1).Visible());
    ASSERT_FALSE(w.isNull());  // not destroyed inside the event
    EXPECT_TRUE(w->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_NE(f.Hotspot(1).widget(), nullptr);
}

// An unloaded member raises nothing more: not its own KeyDown after the form's preview
// deleted it, not its KeyPress, not the Click that would follow its MouseUp.
TEST(PlatformControlArrays, AMemberUnloadedByAnEarlierHandlerRaisesNoLaterEvent) {
    Canvas f;
    f.setKeyPreview(true);
    ASSERT_TRUE(f.Hotspot.Load(1));
    f.Hotspot(1).Move(300, 2000, 600, 600);
    f.Hotspot(1).setVisible(true);
    std::vector<std::string> log;
    f.KeyDown = [&](int& code, int&) {
        if (code == vbKeyDelete) f.Hotspot.Unload(1);
    };
    f.Hotspot.KeyDown = [&](int i, int&, int&) { log.push_back("KeyDown " + std::to_string(i)); };
    f.Hotspot.KeyPress = [&](int i, int&) { log.push_back("KeyPress " + std::to_string(i)); };
    f.Hotspot.MouseUp = [&](int i, int, int, float, float) {
        log.push_back("MouseUp " + std::to_string(i));
        f.Hotspot.Unload(i);
    };
    f.Hotspot.Click = [&](int i) { log.push_back("Click " + std::to_string(i)); };

    SendKey(f.Hotspot(1).widget(), Qt::Key_Delete);
    EXPECT_FALSE(f.Hotspot.exists(1));
    ASSERT_TRUE(f.Hotspot.Load(1));  // a new member under the same index
    f.Hotspot(1).Move(300, 2000, 600, 600);
    f.Hotspot(1).setVisible(true);
    f.KeyDown = [&](int& code, int&) {
        if (code == vbKeyX) f.Hotspot.Unload(1);
    };
    SendKey(f.Hotspot(1).widget(), Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    ASSERT_TRUE(f.Hotspot.Load(1));
    f.Hotspot(1).Move(300, 2000, 600, 600);
    f.Hotspot(1).setVisible(true);
    QWidget* w = f.Hotspot(1).widget();
    SendMouse(w, QEvent::MouseButtonPress, {5, 5});
    SendMouse(w, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"MouseUp 1"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PlatformControlArrays, AMemberUnloadedOutsideAnyEventIsDestroyedByTheNextDispatch) {
    Canvas f;
    ASSERT_TRUE(f.Hotspot.Load(2));
    QPointer<QWidget> w = f.Hotspot(2).widget();
    ASSERT_TRUE(f.Hotspot.Unload(2));
    DoEventsNoWait();
    EXPECT_TRUE(w.isNull());
}

// A press on a list item selects it before MouseDown runs: the chooser previews the file that
// MouseDown finds selected. Then Click, then MouseUp, the order the handlers are written for.
TEST(PlatformMouseEvents, AListPressSelectsTheItemBeforeMouseDown) {
    kelvo::test::TempDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) std::ofstream(dir / name).flush();
    Form f;
    f.Move(0, 0, 9000, 6000);
    FileListBox File1(&f);
    File1.Move(0, 0, 3000, 3000);
    ASSERT_TRUE(File1.setPath(dir.path()));
    ASSERT_EQ(File1.ListCount(), 3);
    ListBox ListFonts(&f);  // the font trays pick the font in MouseDown the same way
    ListFonts.Move(4000, 0, 3000, 3000);
    for (const char* font : {"Arial", "Courier New", "Verdana"}) ListFonts.AddItem(font);
    std::vector<std::string> log;
    auto wire = [&log](Control& c, std::function<std::string()> selected) {
        c.MouseDown = [&log, selected](int, int, float, float) { log.push_back("Down " + selected()); };
        c.Click = [&log, selected] { log.push_back("Click " + selected()); };
        c.MouseUp = [&log, selected](int, int, float, float) { log.push_back("Up " + selected()); };
    };
    wire(File1, [&] { return File1.FileName(); });
    wire(ListFonts, [&] { return ListFonts.Text(); });
    for (Control* c : {static_cast<Control*>(&File1), static_cast<Control*>(&ListFonts)}) {
        auto* list = static_cast<QListWidget*>(c->widget());
        const QPoint second = list->visualItemRect(list->item(1)).center();
        SendMouse(list->viewport(), QEvent::MouseButtonPress, second);
        SendMouse(list->viewport(), QEvent::MouseButtonRelease, second);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"Down b.jpg", "Click b.jpg", "Up b.jpg", "Down Courier New",
                                             "Click Courier New", "Up Courier New"}));
}

TEST(PlatformKeyEvents, FormPreviewRunsFirstAndMayCancelByReference) {
    Canvas f;
    f.setKeyPreview(true);
    std::vector<std::string> log;
    int zeroCode = 0;
    f.KeyDown = [&](int& code, int& shift) {
        log.push_back("form " + std::to_string(code) + "/" + std::to_string(shift));
        if (code == zeroCode) code = 0, shift = 0;
    };
    f.PictureFake.KeyDown = [&](int& code, int& shift) {
        log.push_back("pic " + std::to_string(code) + "/" + std::to_string(shift));
    };
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int cancelCode;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, 0, {"form 46/0", "pic 46/0"}},
        {Qt::Key_Escape, Qt::NoModifier, 27, {"form 27/0"}},
        {Qt::Key_V, Qt::ControlModifier, 0, {"form 86/2", "pic 86/2"}},
        {Qt::Key_F2, Qt::ShiftModifier, 0, {"form 113/1", "pic 113/1"}},
        {Qt::Key_Insert, Qt::NoModifier, 45, {"form 45/0"}},
    };
    for (const Case& c : cases) {
        log.clear();
        zeroCode = c.cancelCode;
        QKeyEvent e(QEvent::KeyPress, c.qtKey, c.mods);
        QApplication::sendEvent(f.PictureFake.widget(), &e);
        EXPECT_EQ(log, c.expected) << c.qtKey;
    }
}

// KeyCode names the key pressed: a character typed with Shift names the key it lies on, and the
// keypad's keys have codes of their own.
TEST(PlatformKeyEvents, KeyCodeNamesTheKeyPressed) {
    Canvas f;
    std::vector<int> codes;
    f.PictureFake.KeyDown = [&](int& code, int&) { codes.push_back(code); };
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int code;
    };
    const Case cases[] = {
        {Qt::Key_Exclam, Qt::ShiftModifier, 49},     {Qt::Key_ParenRight, Qt::ShiftModifier, 48},
        {Qt::Key_Colon, Qt::ShiftModifier, 186},     {Qt::Key_Question, Qt::ShiftModifier, 191},
        {Qt::Key_Minus, Qt::NoModifier, 189},        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 106}, {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Period, Qt::KeypadModifier, 110},   {Qt::Key_Slash, Qt::KeypadModifier, 111},
        {Qt::Key_7, Qt::KeypadModifier, 103},        {Qt::Key_Clear, Qt::KeypadModifier, 12},
        {Qt::Key_Menu, Qt::NoModifier, 93},          {Qt::Key_NumLock, Qt::KeypadModifier, 144},
    };
    for (const Case& c : cases) {
        codes.clear();
        QKeyEvent e(QEvent::KeyPress, c.qtKey, c.mods);
        QApplication::sendEvent(f.PictureFake.widget(), &e);
        EXPECT_EQ(codes, std::vector<int>{c.code}) << std::hex << c.qtKey;
    }
}

TEST(PlatformKeyEvents, ZeroedKeyCodeKeepsTheKeyFromTheTextBox) {
    Canvas f;
    f.Text1.setText("ab");
    f.Text1.KeyDown = [](int& code, int&) {
        if (code == vbKeyDelete) code = 0;
    };
    f.Text1.setSelStart(0);
    SendKey(f.Text1.widget(), Qt::Key_Delete);
    EXPECT_EQ(f.Text1.Text(), "ab");
    SendKey(f.Text1.widget(), Qt::Key_Z, Qt::NoModifier, "z");
    EXPECT_EQ(f.Text1.Text(), "zab");
}

// Each key is raised once, on the control it was typed into, even when the events of two keys
// share an address (as events built on the stack do): a key on a panel after one on its text
// box is the panel's own, not the text box's key travelling on.
TEST(PlatformKeyEvents, AKeyOnAPanelAfterOneOnItsTextBoxReachesThePanel) {
    Canvas f;
    f.setKeyPreview(true);
    PictureBox panel(&f);
    TextBox box(&panel);
    std::vector<std::string> log;
    f.KeyDown = [&](int& code, int&) { log.push_back("form " + std::to_string(code)); };
    panel.KeyDown = [&](int& code, int&) { log.push_back("panel " + std::to_string(code)); };
    box.KeyDown = [&](int& code, int&) { log.push_back("box " + std::to_string(code)); };
    // Built in one place, the two events lie at one address.
    const auto press = [](QWidget* w) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    press(box.widget());
    press(panel.widget());
    EXPECT_EQ(log, (std::vector<std::string>{"form 46", "box 46", "form 46", "panel 46"}));
}

TEST(PlatformKeyEvents, SendKeysGoesThroughPreviewToTheActiveControl) {
    Canvas f;
    f.Show();
    f.setKeyPreview(true);
    std::vector<int> formCodes, picCodes;
    f.KeyDown = [&](int& c, int&) { formCodes.push_back(c); };
    f.PictureFake.KeyDown = [&](int& c, int&) { picCodes.push_back(c); };
    ASSERT_TRUE(f.PictureFake.SetFocus());
    ASSERT_TRUE(SendKeys("{ESC}"));
    ASSERT_TRUE(SendKeys("^(x)"));
    EXPECT_EQ(formCodes, (std::vector<int>{27, 17, 88}));
    EXPECT_EQ(picCodes, formCodes);
    EXPECT_FALSE(SendKeys("{NOSUCHKEY}"));
    f.Hide();
}

TEST(PlatformDragEvents, AutomaticDragRaisesDragOverAndDragDropOnTheTarget) {
    Canvas f;
    f.Show();
    PictureBox panel(&f);
    panel.setBorderStyle(0);
    panel.Move(6000, 3000, 600, 600);
    panel.setDragMode(vbAutomatic);
    int sourceDowns = 0;
    panel.MouseDown = [&](int, int, float, float) { ++sourceDowns; };
    std::vector<std::string> log;
    f.PictureFake.DragOver = [&](Control& src, float x, float y, int state) {
        log.push_back("over " + std::to_string(state) + " " + std::to_string(int(x)) + "," +
                      std::to_string(int(y)) + (&src == &panel ? " panel" : ""));
    };
    f.PictureFake.DragDrop = [&](Control& src, float x, float y) {
        log.push_back("drop " + std::to_string(int(x)) + "," + std::to_string(int(y)) +
                      (&src == &panel ? " panel" : ""));
    };
    panel.DragOver = [&](Control& src, float x, float y, int state) {
        log.push_back("panel over " + std::to_string(state) + " " + std::to_string(int(x)) + "," +
                      std::to_string(int(y)) + (&src == &panel ? " panel" : ""));
    };
    QWidget* pw = panel.widget();
    QWidget* target = f.PictureFake.widget();
    SendMouse(pw, QEvent::MouseButtonPress, {2, 2});
    // Pointer positions over the overlay, given to the source (it holds the mouse).
    auto overlay = [&](QPoint p) { return pw->mapFromGlobal(target->mapToGlobal(p)); };
    SendMouse(pw, QEvent::MouseMove, overlay({10, 20}), Qt::LeftButton);
    SendMouse(pw, QEvent::MouseMove, overlay({11, 20}), Qt::LeftButton);
    SendMouse(pw, QEvent::MouseButtonRelease, overlay({12, 21}));
    EXPECT_EQ(sourceDowns, 0);
    // The first DragOver comes with the press, on the panel itself.
    EXPECT_EQ(log, (std::vector<std::string>{"panel over 0 30,30 panel", "panel over 1 -5550,-2550 panel",
                                             "over 0 150,300 panel", "over 2 165,300 panel",
                                             "drop 180,315 panel"}));
    f.Hide();
}

TEST(PlatformDispatch, ReturnsTheNumberOfOpenFormsShownOrHidden) {
    const int base = DoEventsNoWait();
    {
        Form a, b;
        a.Show();
        EXPECT_EQ(DoEvents(), base + 2);
        FormHolder<Form> c;
        c().Hide();
        EXPECT_EQ(DoEvents(), base + 3);
        c.UnloadForm();
        EXPECT_EQ(DoEvents(), base + 2);
        a.Hide();
    }
    EXPECT_EQ(DoEvents(), base);
}

TEST(PlatformDispatch, EventWaitIsBoundedByTheLimit) {
    setEventWaitLimit(3);
    EXPECT_EQ(EventWait(1000), 3);
    setEventWaitLimit(-1);
    EXPECT_EQ(EventWait(20), 20);
}

// A window that counts its paints; each of the first `askAgain` paints asks for one more.
class PaintCounter : public QWidget {
public:
    int paints = 0;
    long askAgain = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        if (askAgain > 0) {
            --askAgain;
            update();
        }
    }
};

TEST(PlatformDispatch, EventWaitUntilDrawnEndsOnceTheWindowHasDrawn) {
    struct Case {
        const char* name;
        long askAgain;
        int limit, dispatches;
        int paints;  // -1: at least one
        int made;    // -1: fewer than asked
    };
    const Case cases[] = {
        {"a pending paint", 0, -1, 1000, 1, -1},
        {"paints asking for five more", 5, -1, 1000, 6, -1},
        {"a window that never stops asking", 1L << 40, -1, 50, -1, 50},
        {"the limit", 1L << 40, 3, 1000, -1, 3},
    };
    EnsureApplication();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintCounter window;
        window.resize(200, 100);
        window.show();
        for (int i = 0; i < 50 && window.paints == 0; ++i) DoEventsNoWait();
        ASSERT_GT(window.paints, 0);
        window.paints = 0;
        window.askAgain = c.askAgain;
        window.update();
        setEventWaitLimit(c.limit);
        const int made = EventWaitUntilDrawn(c.dispatches);
        setEventWaitLimit(-1);
        if (c.paints < 0)
            EXPECT_GT(window.paints, 0);
        else
            EXPECT_EQ(window.paints, c.paints);
        if (c.made < 0)
            EXPECT_LT(made, c.dispatches / 10);
        else
            EXPECT_EQ(made, c.made);
        window.hide();
    }
}

// The main loop's wait sleeps until an event is delivered: no timer ends it, and a wake-up that
// delivers nothing (the window manager's ping) does not either.
TEST(PlatformDispatch, TheMainLoopsWaitSleepsUntilAnEventIsDelivered) {
    EnsureApplication();
    DoEventsNoWait();
    struct Receiver : QObject {
        std::atomic<bool> got{false};
        bool event(QEvent* e) override {
            if (e->type() != QEvent::User) return QObject::event(e);
            got = true;
            return true;
        }
    } receiver;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        dispatcher->wakeUp();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    });
    WaitForEvents();
    EXPECT_TRUE(receiver.got);
    sender.join();
}

TEST(PlatformScrollBars, ChangeFiresOnlyOnARealChange) {
    Form f;
    VScrollBar VScroll1(&f);
    int changes = 0;
    VScroll1.Change = [&] { ++changes; };
    VScroll1.setMin(-1);
    VScroll1.setMax(2480);
    VScroll1.setSmallChange(120);
    VScroll1.setLargeChange(120);
    ASSERT_TRUE(VScroll1.setValue(-1));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(VScroll1.setValue(-1));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(VScroll1.setValue(5000));  // out of range: refused
    EXPECT_EQ(VScroll1.Value(), -1);
    VScroll1.setValue(600);
    VScroll1.setMax(100);  // the value follows the new range
    EXPECT_EQ(VScroll1.Value(), 100);
    EXPECT_EQ(changes, 3);
    // Setting the value inside Change works and fires again (the handler's own fix-up).
    VScroll1.Change = [&] {
        ++changes;
        if (VScroll1.Value() == 0) VScroll1.setValue(-1);
    };
    VScroll1.setValue(0);
    EXPECT_EQ(VScroll1.Value(), -1);
    EXPECT_EQ(changes, 5);
}

// Every control with a thumb, a scroll bar shown mirrored (Min above Max) among them.
TEST(PlatformRangeControls, TheUsersThumbDragScrollsThenChangesOnce) {
    Form f;
    HScrollBar plain(&f);
    plain.setMax(100);
    VScrollBar mirrored(&f);
    mirrored.setMin(100);
    mirrored.setMax(0);
    Slider slider(&f);
    slider.setMax(100);
    const std::pair<RangeControl*, const char*> cases[] = {
        {&plain, "S10 S20 C20 C21 "}, {&mirrored, "S90 S80 C80 C79 "}, {&slider, "S10 S20 C20 C21 "}};
    for (auto [control, want] : cases) {
        SCOPED_TRACE(want);
        control->Move(0, 0, 3000, 255);
        std::string log;
        control->Change = [&] { log += "C" + std::to_string(control->Value()) + " "; };
        control->Scroll = [&] { log += "S" + std::to_string(control->Value()) + " "; };
        auto* bar = static_cast<QAbstractSlider*>(control->widget());
        bar->setSliderDown(true);
        bar->setSliderPosition(10);
        bar->setSliderPosition(20);
        bar->setSliderDown(false);
        bar->setSliderDown(true);  // a press and release without a move
        bar->setSliderDown(false);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(log, want);
    }
}

TEST(PlatformOptionButtons, ValueTrueClearsTheOthersAndClicksOnce) {
    Form f;
    PictureBox holder(&f);
    OptionButton a(&holder), b(&holder);
    OptionButton elsewhere(&f);
    int clicksB = 0;
    b.Click = [&] { ++clicksB; };
    elsewhere.setValue(true);
    a.setValue(true);
    b.setValue(true);
    b.setValue(true);
    EXPECT_FALSE(a.Value());
    EXPECT_TRUE(b.Value());
    EXPECT_TRUE(elsewhere.Value());
    EXPECT_EQ(clicksB, 1);
}

// Start-up work queued behind the first window waits for its first paint, runs once each in
// the order queued, and a job queued later still runs.
TEST(PlatformFirstPaint, JobsWaitForTheFirstPaintThenRunOnceInOrder) {
    std::vector<int> ran;
    AfterFirstPaint([&ran] { ran.push_back(1); });
    AfterFirstPaint([&ran] { ran.push_back(2); });
    for (int i = 0; i < 5; ++i) DoEventsNoWait();
    EXPECT_TRUE(ran.empty());
    QWidget window;
    window.resize(200, 100);
    window.show();
    for (int i = 0; i < 50 && ran.size() < 2; ++i) DoEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    AfterFirstPaint([&ran] { ran.push_back(3); });
    EXPECT_EQ(ran.size(), 2u);  // queued, not run inside the call
    window.update();
    for (int i = 0; i < 50 && ran.size() < 3; ++i) DoEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// The painter's thread pool is held to one thread until the first paint, and its width comes back
// with the start-up jobs: later drawing has every thread again. (The process's first paint: in a
// process of its own.)
TEST(PlatformFirstPaint, FillThreadsAreOneUntilTheFirstPaintThenTheWholePool) {
    kelvo::test::InFreshProcess([] {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(4);
        NarrowFillThreadsUntilFirstPaint();
        EXPECT_EQ(pool->maxThreadCount(), 1);
        bool later = false;
        AfterFirstPaint([&] { later = pool->maxThreadCount() == 4; });
        for (int i = 0; i < 5; ++i) DoEvents();
        EXPECT_EQ(pool->maxThreadCount(), 1);
        QWidget window;
        window.resize(400, 300);
        window.show();
        for (int i = 0; i < 50 && !later; ++i) DoEvents();
        EXPECT_TRUE(later);
        EXPECT_EQ(pool->maxThreadCount(), 4);
    });
}

// A handler that dispatches while its window paints (the first activation, a page load) is not
// held by the start-up jobs: they wait for the main loop's dispatch, which runs them once it
// has found nothing to do.
TEST(PlatformFirstPaint, JobsWaitForTheMainLoopNotForADispatchInsideAHandler) {
    std::vector<int> ran;
    AfterFirstPaint([&ran] { ran.push_back(1); });
    QWidget window;
    window.resize(200, 100);
    window.show();
    for (int i = 0; i < 20; ++i) {
        window.update();
        DoEventsNoWait();
        EventWait(5);
    }
    EXPECT_TRUE(ran.empty());
    for (int i = 0; i < 50 && ran.empty(); ++i) DoEvents();
    EXPECT_EQ(ran, std::vector<int>{1});
    // The main loop's own wait runs them too, once the window has drawn and nothing comes.
    AfterFirstPaint([&ran] { ran.push_back(2); });
    window.update();
    for (int i = 0; i < 50 && ran.size() < 2; ++i) {
        DoEventsNoWait();
        WaitForEvents();
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

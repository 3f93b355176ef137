// Members and events: pass-through with one notification per successful write, refusals, by-reference
// event arguments, the mouse and key events of real window events, drawing methods, and an unload
// requested from inside the control's own event.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <functional>

#include "support.h"

namespace kelvo::surface::testing {
namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, mods);
    QCoreApplication::sendEvent(w, &e);
}

TEST(SurfaceControl, EverySuccessfulWriteNotifiesOnceByName) {
    Recorded r;
    r.ctl->setBackColor(0x00FF00);
    r.ctl->setBackColor(0x00FF00);
    r.ctl->setFontBold(true);
    r.ctl->setMaskColor(0xC7FFC7);
    r.ctl->setPicture(nullptr);
    r.ctl->setScaleWidth(975);  // same as now: still a write
    EXPECT_EQ(r.changes, (std::vector<std::string>{"BackColor", "BackColor", "FontBold", "MaskColor",
                                                   "Picture", "ScaleWidth"}));
    EXPECT_EQ(r.ctl->MaskColor(), 13107143);
    EXPECT_TRUE(r.ctl->Font()->Bold);
}

TEST(SurfaceControl, ChangeThroughTheFontObjectIsNotNotified) {
    Recorded r;
    FontPtr f = r.ctl->Font();
    f->Italic = true;
    f->Name = "Other";
    EXPECT_TRUE(r.changes.empty());
    EXPECT_TRUE(r.ctl->FontItalic());
    EXPECT_EQ(r.ctl->FontName(), "Other");
    // The object is handed over, not copied.
    auto mine = std::make_shared<StdFont>();
    r.ctl->setFont(mine);
    EXPECT_EQ(r.ctl->Font(), mine);
}

TEST(SurfaceControl, RefusedValueChangesNothingAndIsNotNotified) {
    struct Case {
        const char* what;
        std::function<bool(GlimmeraxOCXControl*)> write;
        std::function<bool(GlimmeraxOCXControl*)> unchanged;
    };
    const Case cases[] = {
        {"BackStyle 2", [](auto* c) { return c->setBackStyle(2); },
         [](auto* c) { return c->BackStyle() == 1; }},
        {"BorderStyle -1", [](auto* c) { return c->setBorderStyle(-1); },
         [](auto* c) { return c->BorderStyle() == 0; }},
        {"DrawMode 0", [](auto* c) { return c->setDrawMode(0); },
         [](auto* c) { return c->DrawMode() == 13; }},
        {"DrawWidth 0", [](auto* c) { return c->setDrawWidth(0); },
         [](auto* c) { return c->DrawWidth() == 1; }},
        {"MousePointer 16", [](auto* c) { return c->setMousePointer(16); },
         [](auto* c) { return c->MousePointer() == 0; }},
        {"ScaleMode 8", [](auto* c) { return c->setScaleMode(8); },
         [](auto* c) { return c->ScaleMode() == 1; }},
        {"ScaleHeight 0", [](auto* c) { return c->setScaleHeight(0); },
         [](auto* c) { return c->ScaleHeight() == 870.0f; }},
        {"BackColor not a colour", [](auto* c) { return c->setBackColor(0x12345678u); },
         [](auto* c) { return c->BackColor() == 0x8000000Fu; }},
        {"Font none", [](auto* c) { return c->setFont(nullptr); },
         [](auto* c) { return c->Font() != nullptr; }},
    };
    for (const auto& tc : cases) {
        Recorded r;
        EXPECT_FALSE(tc.write(r.ctl)) << tc.what;
        EXPECT_TRUE(tc.unchanged(r.ctl)) << tc.what;
        EXPECT_TRUE(r.changes.empty()) << tc.what;
    }
}

TEST(SurfaceControl, FailedNotificationIsReportedAndTheValueKept) {
    Recorded r;
    r.ctl->site().PropertyChanged = [](std::string_view) { return false; };
    EXPECT_FALSE(r.ctl->setDrawWidth(4));
    EXPECT_EQ(r.ctl->DrawWidth(), 4);
}

TEST(SurfaceControl, ScaleFollowsTheClientAreaOutsideUserMode) {
    Recorded r;
    r.ctl->setScaleMode(3);
    EXPECT_EQ(r.ctl->ScaleWidth(), 65.0f);
    r.ctl->setBorderStyle(1);
    EXPECT_EQ(r.ctl->ScaleWidth(), 61.0f);
    // A new origin switches to user scale and keeps the size.
    r.ctl->setScaleLeft(100);
    EXPECT_EQ(r.ctl->ScaleMode(), 0);
    EXPECT_EQ(r.ctl->ScaleWidth(), 61.0f);
    r.ctl->widget()->resize(127, 58);  // user scale stretches with the window
    EXPECT_EQ(r.ctl->ScaleWidth(), 61.0f);
    r.ctl->setScaleMode(1);
    EXPECT_EQ(r.ctl->ScaleLeft(), 0.0f);
    EXPECT_EQ(r.ctl->ScaleWidth(), 123.0f * 15);
}

TEST(SurfaceControl, EventArgumentsAreByReference) {
    Recorded r;
    r.ctl->events().KeyPress = [](std::int16_t& k) { k = 0; };
    r.ctl->events().KeyDown = [](std::int16_t& code, std::int16_t& shift) {
        code = 0;
        shift = 0;
    };
    r.ctl->events().OLEGiveFeedback = [](std::int32_t& effect, bool& defaults) {
        effect = vbDropEffectMove;
        defaults = false;
    };
    std::int16_t ascii = 65, code = 46, shift = 2;
    std::int32_t effect = vbDropEffectCopy;
    bool defaults = true;
    r.ctl->UserControl_KeyPress(ascii);
    r.ctl->UserControl_KeyDown(code, shift);
    r.ctl->UserControl_OLEGiveFeedback(effect, defaults);
    EXPECT_EQ(ascii, 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shift, 0);
    EXPECT_EQ(effect, vbDropEffectMove);
    EXPECT_FALSE(defaults);
}

TEST(SurfaceControl, MouseEventsInScaleUnitsAndTheDoubleClickOrder) {
    Recorded r;
    QWidget* w = r.ctl->widget();
    std::vector<std::string> log;
    auto mouse = [&](const char* name) {
        return [&log, name](std::int16_t& b, std::int16_t& s, float& x, float& y) {
            log.push_back(std::string(name) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                          std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
        };
    };
    r.ctl->events().MouseDown = mouse("Down");
    r.ctl->events().MouseUp = mouse("Up");
    r.ctl->events().MouseMove = mouse("Move");
    r.ctl->events().Click = [&] { log.push_back("Click"); };
    r.ctl->events().DblClick = [&] { log.push_back("DblClick"); };

    // Twips by default: pixel (2, 3) is 30, 45.
    SendMouse(w, QEvent::MouseButtonPress, {2, 3}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(w, QEvent::MouseMove, {4, 3}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    SendMouse(w, QEvent::MouseButtonRelease, {4, 3}, Qt::LeftButton, Qt::NoButton);
    SendMouse(w, QEvent::MouseButtonDblClick, {4, 3}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, {4, 3}, Qt::LeftButton, Qt::NoButton);
    // Buttons beyond left, right and middle raise nothing.
    SendMouse(w, QEvent::MouseButtonPress, {4, 3}, Qt::BackButton, Qt::BackButton);
    SendMouse(w, QEvent::MouseButtonRelease, {4, 3}, Qt::BackButton, Qt::NoButton);
    SendMouse(w, QEvent::MouseButtonPress, {4, 3}, Qt::ForwardButton, Qt::ForwardButton);
    SendMouse(w, QEvent::MouseButtonDblClick, {4, 3}, Qt::ForwardButton, Qt::ForwardButton);
    SendMouse(w, QEvent::MouseButtonRelease, {4, 3}, Qt::ForwardButton, Qt::NoButton);
    // User scale from the editor's templates: 855 units over the 57 pixels of the window.
    r.ctl->widget()->resize(57, 49);
    r.ctl->setScaleMode(0);
    r.ctl->setScaleWidth(855);
    r.ctl->setScaleLeft(-100);
    SendMouse(w, QEvent::MouseButtonPress, {10, 0}, Qt::RightButton, Qt::RightButton,
              Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"Down 1 1 30,45", "Move 3 0 60,45", "Up 1 0 60,45", "Click",
                                             "DblClick", "Up 1 0 60,45", "Down 2 6 50,0"}));
}

TEST(SurfaceControl, KeyEventsCarryKeyCodesAndTheTypedCharacter) {
    Recorded r;
    std::vector<std::string> log;
    r.ctl->events().KeyDown = [&](std::int16_t& k, std::int16_t& s) {
        log.push_back("Down " + std::to_string(k) + " " + std::to_string(s));
    };
    r.ctl->events().KeyUp = [&](std::int16_t& k, std::int16_t& s) {
        log.push_back("Up " + std::to_string(k) + " " + std::to_string(s));
    };
    r.ctl->events().KeyPress = [&](std::int16_t& a) { log.push_back("Press " + std::to_string(a)); };
    auto key = [&](QEvent::Type t, int k, Qt::KeyboardModifiers m, const QString& text, bool repeat = false) {
        QKeyEvent e(t, k, m, text, repeat);
        QCoreApplication::sendEvent(r.ctl->widget(), &e);
    };
    key(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    // A held key repeats its KeyDown and KeyPress; it is released only once.
    key(QEvent::KeyRelease, Qt::Key_X, Qt::ControlModifier, QString(), true);
    key(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier, QString(QChar(24)), true);
    key(QEvent::KeyRelease, Qt::Key_X, Qt::ControlModifier, QString());
    // The window system types DEL for the Delete key; Delete is no typing key.
    key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
    key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
    key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    key(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, "5");
    EXPECT_EQ(log, (std::vector<std::string>{"Down 88 2", "Press 24", "Down 88 2", "Press 24", "Up 88 2",
                                             "Down 46 0", "Down 65 1", "Press 65", "Down 27 0", "Press 27",
                                             "Down 101 0", "Press 53"}));
}

TEST(SurfaceControl, UnloadFromInsideItsOwnEventIsDeferred) {
    EnsureApp();
    QWidget parent;
    GlimmeraxOCXControl* ctl = GlimmeraxOCXControl::Create(&parent);
    const int before = GlimmeraxOCXControl::InstanceCount();
    QPointer<QWidget> window(ctl->widget());
    std::vector<std::string> log;
    ctl->events().KeyDown = [&](std::int16_t& code, std::int16_t&) {
        ctl->Unload();
        // Still usable until the raise returns.
        log.push_back("after unload " + std::to_string(ctl->BackStyle()));
        code = 0;
    };
    ctl->events().KeyPress = [&](std::int16_t&) { log.push_back("KeyPress"); };
    QKeyEvent e(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    QCoreApplication::sendEvent(ctl->widget(), &e);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(log, std::vector<std::string>{"after unload 1"});  // nothing raised once unloaded
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(GlimmeraxOCXControl::InstanceCount(), before - 1);
}

TEST(SurfaceControl, UnloadFromAPopupMenuItemWaitsForPopupMenuToReturn) {
    EnsureApp();
    QWidget parent;
    GlimmeraxOCXControl* ctl = GlimmeraxOCXControl::Create(&parent);
    QPointer<QWidget> window(ctl->widget());
    QMenu menu;
    QAction* cut = menu.addAction("Cut");
    bool aliveAfterUnload = false;
    QObject::connect(cut, &QAction::triggered, [&] {
        ctl->Unload();
        aliveAfterUnload = !window.isNull() && ctl->BackStyle() == 1;
    });
    QTimer::singleShot(0, &menu, [&] {
        cut->trigger();
        menu.close();
    });
    ctl->PopupMenu(&menu, std::nullopt, 1.0f, 1.0f);
    EXPECT_TRUE(aliveAfterUnload);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST(SurfaceControl, UnloadOutsideEventsIsImmediate) {
    EnsureApp();
    GlimmeraxOCXControl* ctl = GlimmeraxOCXControl::Create();
    const int before = GlimmeraxOCXControl::InstanceCount();
    QPointer<QWidget> window(ctl->widget());
    ctl->Unload();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(GlimmeraxOCXControl::InstanceCount(), before - 1);
}

TEST(SurfaceControl, PaintPicturePointAndPSet) {
    Recorded r;
    r.ctl->setScaleMode(3);  // pixels
    r.ctl->setBackColor(0x00FFFFFF);
    auto pic = Solid(2, 2, 0xFFFF0000u);  // red
    pic->setPixel(1, 1, 0xFF0000FFu);     // blue
    // Only Picture, X1 and Y1: the whole picture at its own size.
    ASSERT_TRUE(r.ctl->PaintPicture(pic, 1, 1));
    EXPECT_EQ(r.ctl->Point(0, 0), 0xFFFFFF);
    EXPECT_EQ(r.ctl->Point(1, 1), 0x0000FF);  // red as 0x00BBGGRR
    EXPECT_EQ(r.ctl->Point(2, 2), 0xFF0000);
    EXPECT_EQ(r.ctl->Point(3, 3), 0xFFFFFF);
    EXPECT_EQ(r.ctl->Point(-1, 0), -1);
    EXPECT_EQ(r.ctl->Point(65, 0), -1);
    // A source rectangle stretched: the blue pixel over 3 x 2.
    r.ctl->PaintPicture(pic, 10, 10, 3.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(r.ctl->Point(12, 11), 0xFF0000);
    EXPECT_EQ(r.ctl->Point(13, 11), 0xFFFFFF);
    // SRCINVERT: red XOR white is cyan.
    r.ctl->PaintPicture(pic, 20, 20, {}, {}, {}, {}, {}, {}, 0x00660046);
    EXPECT_EQ(r.ctl->Point(20, 20), 0xFFFF00);

    r.ctl->PSet_(30, 31, 0x00FF00);
    EXPECT_EQ(r.ctl->Point(30, 31), 0x00FF00);
    EXPECT_EQ(r.ctl->CurrentX(), 30.0f);
    EXPECT_EQ(r.ctl->CurrentY(), 31.0f);
    r.ctl->setDrawMode(6);  // invert the destination
    r.ctl->PSet_(30, 31, 0x000000);
    EXPECT_EQ(r.ctl->Point(30, 31), 0xFF00FF);
    r.ctl->setDrawMode(13);
    r.ctl->setDrawWidth(3);
    r.ctl->PSet_(40, 40, 0x123456);
    EXPECT_EQ(r.ctl->Point(39, 40), 0x123456);
    EXPECT_EQ(r.ctl->Point(41, 40), 0x123456);
    EXPECT_EQ(r.ctl->Point(42, 40), 0xFFFFFF);
    EXPECT_FALSE(r.ctl->PaintPicture(nullptr, 0, 0));
}

TEST(SurfaceControl, PaintPictureMirrorsAndClipsHugeAreas) {
    Recorded r;
    r.ctl->setScaleMode(3);
    r.ctl->setBackColor(0xFFFFFF);
    auto pic = Solid(2, 1, 0xFFFF0000u);  // red, blue
    pic->setPixel(1, 0, 0xFF0000FFu);
    // A negative destination width mirrors: drawn leftwards from X1.
    r.ctl->PaintPicture(pic, 12, 0, -2.0f);
    EXPECT_EQ(r.ctl->Point(10, 0), 0xFF0000);
    EXPECT_EQ(r.ctl->Point(11, 0), 0x0000FF);
    EXPECT_EQ(r.ctl->Point(12, 0), 0xFFFFFF);
    // A negative source width mirrors too; both together cancel out.
    r.ctl->PaintPicture(pic, 20, 0, 2.0f, 1.0f, 2.0f, 0.0f, -2.0f, 1.0f);
    EXPECT_EQ(r.ctl->Point(20, 0), 0xFF0000);
    r.ctl->PaintPicture(pic, 32, 0, -2.0f, 1.0f, 2.0f, 0.0f, -2.0f, 1.0f);
    EXPECT_EQ(r.ctl->Point(30, 0), 0x0000FF);
    // A destination far larger than the surface: only the visible part is drawn.
    ASSERT_TRUE(r.ctl->PaintPicture(pic, -1e7f, 5, 3e7f, 1e6f));
    EXPECT_EQ(r.ctl->Point(0, 10), 0x0000FF);
    EXPECT_EQ(r.ctl->Point(64, 57), 0x0000FF);
    // The widest pen stays within the surface.
    r.ctl->setDrawWidth(32767);
    r.ctl->PSet_(30, 30, 0x00FF00);
    EXPECT_EQ(r.ctl->Point(0, 0), 0x00FF00);
    EXPECT_EQ(r.ctl->Point(64, 57), 0x00FF00);
}

TEST(SurfaceControl, PaintIsRaisedOnlyWithoutAutoRedraw) {
    Recorded r;
    int paints = 0;
    r.ctl->events().Paint = [&] { ++paints; };
    r.ctl->widget()->grab();
    EXPECT_EQ(paints, 1);
    r.ctl->setAutoRedraw(true);
    r.ctl->widget()->grab();
    EXPECT_EQ(paints, 1);
}

TEST(SurfaceControl, WhatPaintDrawsShowsAtOnceAndAsksForNoFurtherPaint) {
    Recorded r;
    r.ctl->setScaleMode(3);
    r.ctl->setBackColor(0xFFFFFF);
    int paints = 0;
    r.ctl->events().Paint = [&] {
        ++paints;
        r.ctl->PSet_(1, 1, 0x0000FF);
        r.ctl->Refresh();
    };
    QImage shot = r.ctl->widget()->grab().toImage();
    EXPECT_EQ(shot.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(paints, 1);
    r.ctl->widget()->show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const int afterShow = paints;
    EXPECT_GE(afterShow, 2);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(paints, afterShow);
}

TEST(SurfaceControl, MousePointerCodesGiveCursors) {
    EnsureApp();
    QWidget parent;
    Recorded r(&parent);
    QWidget* w = r.ctl->widget();
    EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor));
    const std::pair<std::int16_t, Qt::CursorShape> shapes[] = {
        {1, Qt::ArrowCursor},   {2, Qt::CrossCursor}, {3, Qt::IBeamCursor},   {7, Qt::SizeVerCursor},
        {9, Qt::SizeHorCursor}, {11, Qt::WaitCursor}, {15, Qt::SizeAllCursor}};
    for (auto [code, shape] : shapes) {
        r.ctl->setMousePointer(code);
        EXPECT_EQ(w->cursor().shape(), shape) << code;
    }
    auto hand = Solid(32, 32, 0xFF000000u);
    hand->HotSpotX = 9;
    hand->HotSpotY = 2;
    r.ctl->setMouseIcon(hand);
    r.ctl->setMousePointer(99);
    EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w->cursor().hotSpot(), QPoint(9, 2));
    r.ctl->setMousePointer(0);
    EXPECT_FALSE(w->testAttribute(Qt::WA_SetCursor));
}

TEST(SurfaceControl, DropTargetRaisesDragOverAndDragDropWithTheHostsEffect) {
    Recorded r;
    QWidget* w = r.ctl->widget();
    std::vector<std::string> log;
    r.ctl->events().OLEDragOver = [&](DataObject& d, std::int32_t& effect, std::int16_t&, std::int16_t&,
                                      float&, float&, std::int16_t& state) {
        auto text = d.GetData(vbCFText);
        log.push_back("Over " + std::to_string(state) + " " + (text ? std::get<std::string>(*text) : "-"));
        effect = vbDropEffectCopy;
    };
    r.ctl->events().OLEDragDrop = [&](DataObject& d, std::int32_t& effect, std::int16_t&, std::int16_t&,
                                      float& x, float&) {
        log.push_back("Drop " + std::to_string(static_cast<int>(x)) + " " +
                      (d.GetFormat(vbCFText) ? "text" : "-"));
        effect = vbDropEffectNone;
    };
    QMimeData mime;
    mime.setText("hello");
    QDragEnterEvent off(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &off);
    EXPECT_TRUE(log.empty());  // not a drop target in mode 0

    r.ctl->setOLEDropMode(1);
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(2, 1), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    EXPECT_FALSE(drop.isAccepted());  // the host answered "no drop"
    EXPECT_EQ(log, (std::vector<std::string>{"Over 0 hello", "Drop 30 text"}));
}

TEST(SurfaceControl, DragSourceDeclaredDataIsAskedForWhenRead) {
    DataObject d;
    int asked = 0;
    d.SetData(std::nullopt, vbCFRTF);
    d.RequestData = [&](DataObject& self, std::int16_t& format) {
        ++asked;
        self.SetData(DataObject::Value{std::string("{\\rtf1}")}, format);
    };
    EXPECT_TRUE(d.GetFormat(vbCFRTF));
    EXPECT_FALSE(d.GetFormat(vbCFText));
    EXPECT_EQ(std::get<std::string>(*d.GetData(vbCFRTF)), "{\\rtf1}");
    EXPECT_EQ(std::get<std::string>(*d.GetData(vbCFRTF)), "{\\rtf1}");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(d.GetData(vbCFText).has_value());
}

TEST(SurfaceControl, OLEDragWithoutAHeldButtonCompletesWithNoEffect) {
    Recorded r;
    std::vector<std::string> log;
    r.ctl->events().OLEStartDrag = [&](DataObject& d, std::int32_t& allowed) {
        log.push_back("Start " + std::to_string(allowed));
        d.SetData(DataObject::Value{std::string("x")});
    };
    r.ctl->events().OLECompleteDrag = [&](std::int32_t& effect) {
        log.push_back("Complete " + std::to_string(effect));
    };
    r.ctl->OLEDrag();
    EXPECT_EQ(log, (std::vector<std::string>{"Start 3", "Complete 0"}));
}

TEST(SurfaceControl, PopupMenuShowsAtThePointAndMarksTheDefaultItem) {
    Recorded r;
    r.ctl->widget()->move(100, 50);
    r.ctl->widget()->show();
    r.ctl->setScaleMode(3);
    QMenu menu;
    menu.addAction("Cut");
    QAction* paste = menu.addAction("Paste");
    QPoint shownAt;
    bool wasShown = false;
    QTimer::singleShot(0, &menu, [&] {
        wasShown = menu.isVisible();
        shownAt = menu.pos();
        menu.close();
    });
    ASSERT_TRUE(r.ctl->PopupMenu(&menu, std::nullopt, 10.0f, 5.0f, paste));
    EXPECT_TRUE(wasShown);
    EXPECT_EQ(shownAt, r.ctl->widget()->mapToGlobal(QPoint(10, 5)));
    EXPECT_EQ(menu.defaultAction(), paste);
    EXPECT_FALSE(r.ctl->PopupMenu(nullptr));

    // A coordinate left out is the pointer's.
    const QPoint pointer = r.ctl->widget()->mapToGlobal(QPoint(30, 20));
    QCursor::setPos(pointer);
    ASSERT_EQ(QCursor::pos(), pointer);
    struct Case {
        std::optional<float> x, y;
        QPoint local;
    };
    for (const Case& c : {Case{10.0f, std::nullopt, {10, 20}}, Case{std::nullopt, 5.0f, {30, 5}},
                          Case{std::nullopt, std::nullopt, {30, 20}}}) {
        QTimer::singleShot(0, &menu, [&] {
            shownAt = menu.pos();
            menu.close();
        });
        r.ctl->PopupMenu(&menu, std::nullopt, c.x, c.y);
        EXPECT_EQ(shownAt, r.ctl->widget()->mapToGlobal(c.local)) << c.local.x() << "," << c.local.y();
    }
}

TEST(SurfaceControl, NoChildControlsAndFixedReadOnlyProperties) {
    Recorded r;
    EXPECT_TRUE(r.ctl->Controls().empty());
    EXPECT_EQ(r.ctl->Appearance(), 1);
    EXPECT_TRUE(r.ctl->ClipControls());
}

}  // namespace
}  // namespace kelvo::surface::testing

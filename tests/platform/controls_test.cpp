// The control model: own geometry and flags, control arrays, forms and menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "platform/core/control_array.h"
#include "platform/core/events.h"
#include "platform/core/form.h"
#include "platform/core/menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picturebox.h"

using namespace kelvo::platform;

namespace {
struct TestForm : Form {
    PictureBox PictureGrid{this};
    PictureBox PictureFake{&PictureGrid};
    Label LabelMouseLoc{this};
    ControlArray<PictureBox> Pic{&PictureGrid};
};
}  // namespace

TEST(PlatformControlGeometry, TwipsReadBackExactlyWhileNeverShown) {
    TestForm f;
    struct Case {
        float left, top, width, height;
    };
    const Case cases[] = {{-1, 179, 45, 45}, {-121, 59, 0, 0}, {7.5f, -15, 15, 15}, {0, 0, 15360, 37500}};
    for (const Case& c : cases) {
        f.PictureFake.Move(c.left, c.top, c.width, c.height);
        EXPECT_EQ(f.PictureFake.Left(), c.left);
        EXPECT_EQ(f.PictureFake.Top(), c.top);
        EXPECT_EQ(f.PictureFake.Width(), c.width);
        EXPECT_EQ(f.PictureFake.Height(), c.height);
    }
    // The widget follows at 15 twips to the pixel (rounded), inside the container's border.
    f.PictureGrid.setBorderStyle(0);
    f.PictureFake.Move(-121, 179, 450, 300);
    EXPECT_EQ(f.PictureFake.widget()->geometry(), QRect(-8, 12, 30, 20));
    EXPECT_FALSE(f.window()->isVisible());
}

TEST(PlatformControlGeometry, NegativeSizesAreRefusedAndKeepTheOldValue) {
    TestForm f;
    Shape outline(&f.PictureFake);
    ASSERT_TRUE(outline.Move(10, 20, 300, 400));
    EXPECT_FALSE(outline.setWidth(-15));
    EXPECT_FALSE(outline.setHeight(-1));
    EXPECT_FALSE(outline.Move(0, 0, -5, 10));
    EXPECT_EQ(outline.Left(), 10);
    EXPECT_EQ(outline.Width(), 300);
    EXPECT_EQ(outline.Height(), 400);
}

TEST(PlatformControlState, VisibleIsTheControlsOwnFlag) {
    TestForm f;  // never shown: Qt's isVisible() is false for every child
    EXPECT_TRUE(f.PictureGrid.Visible());
    EXPECT_FALSE(f.PictureGrid.widget()->isVisible());
    f.PictureFake.setVisible(false);
    EXPECT_FALSE(f.PictureFake.Visible());
    EXPECT_TRUE(f.PictureFake.widget()->isHidden());
    f.PictureFake.setVisible(true);
    EXPECT_TRUE(f.PictureFake.Visible());
    EXPECT_FALSE(f.Visible());  // forms start hidden
    f.Show();
    EXPECT_TRUE(f.Visible());
    f.Hide();
    EXPECT_FALSE(f.Visible());
}

TEST(PlatformControlState, MousePointerCodesAreStoredExactly) {
    TestForm f;
    for (int code : {0, 1, 2, 3, 7, 9, 11, 15, 99}) {
        f.PictureFake.setMousePointer(code);
        EXPECT_EQ(f.PictureFake.MousePointer(), code);
    }
    f.PictureFake.setToolTipText("Caf\xe9");
    EXPECT_EQ(f.PictureFake.ToolTipText(), "Caf\xe9");
    EXPECT_EQ(f.PictureFake.widget()->toolTip(), QString::fromUtf8("Caf\xc3\xa9"));
}

TEST(PlatformControlArrays, LoadCopiesTheTemplateHiddenAndFailsOnAnExistingMember) {
    TestForm f;
    PictureBox& t = f.Pic(0);
    EXPECT_FALSE(t.Visible());
    t.Move(0, 0, 855, 735);
    t.setMousePointer(15);
    t.setBorderStyle(0);

    ASSERT_TRUE(f.Pic.Load(3));
    EXPECT_TRUE(f.Pic.exists(3));
    EXPECT_FALSE(f.Pic(3).Visible());
    EXPECT_EQ(f.Pic(3).Width(), 855);
    EXPECT_EQ(f.Pic(3).Height(), 735);
    EXPECT_EQ(f.Pic(3).MousePointer(), 15);
    EXPECT_EQ(f.Pic(3).BorderStyle(), 0);
    EXPECT_EQ(f.Pic(3).Index(), 3);

    f.Pic(3).Move(450, 600);
    f.Pic(3).setVisible(true);
    EXPECT_FALSE(f.Pic.Load(3));  // fails: the caller goes on with the existing member
    EXPECT_EQ(f.Pic(3).Left(), 450);
    EXPECT_TRUE(f.Pic(3).Visible());
    EXPECT_FALSE(f.Pic.Load(-1));
    EXPECT_EQ(f.Pic.Count(), 2);
    EXPECT_EQ(f.Pic.UBound(), 3);
}

TEST(PlatformControlArrays, MissingMembersAreDetectableAndHarmless) {
    TestForm f;
    EXPECT_FALSE(f.Pic.exists(7));
    EXPECT_EQ(f.Pic.at(7), nullptr);
    f.Pic(7).setBackColor(vbButtonFace);  // touching a missing member is a no-op
    PictureBox& ghost = f.Pic(7);
    ghost.setVisible(true);
    EXPECT_TRUE(ghost.widget()->isHidden());  // nothing appears on the canvas
    EXPECT_FALSE(ghost.SetFocus());
    EXPECT_EQ(f.Pic.MissingTouches(), 2);
    EXPECT_FALSE(f.Pic.exists(7));
    EXPECT_FALSE(f.Pic.Unload(7));
    EXPECT_FALSE(f.Pic.Unload(0));  // the template stays
    EXPECT_TRUE(f.Pic.exists(0));
    std::vector<int> expected{0};
    EXPECT_EQ(f.Pic.Indices(), expected);
}

// Where a new member could go (the lowest index missing or hidden) and which members are hidden,
// as members are loaded, shown, hidden and unloaded, and far past the indices a canvas uses.
TEST(PlatformControlArrays, TheLowestFreeIndexAndTheHiddenMembersFollowTheMembers) {
    // On members first to last: 'l' Load, 's' Load and show, 'h' hide, 'u' Unload, 'v' show
    // without a Load (a missing member touches the stand-in).
    struct Op {
        char what;
        int first, last;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        int from, firstFree;
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {"none", {}, 1, 1, {}},
        {"a run shown", {{'s', 1, 3}}, 1, 4, {}},
        {"a member loaded, never shown", {{'l', 1, 1}}, 1, 1, {1}},
        {"a hole unloaded", {{'s', 1, 3}, {'u', 2, 2}}, 1, 2, {}},
        {"a member hidden", {{'s', 1, 3}, {'h', 2, 2}}, 1, 2, {2}},
        {"a hidden member unloaded", {{'s', 1, 3}, {'h', 2, 2}, {'u', 2, 2}}, 1, 2, {}},
        {"a hole filled again", {{'s', 1, 3}, {'u', 2, 2}, {'s', 2, 2}}, 1, 4, {}},
        {"the template shown", {{'v', 0, 0}, {'l', 1, 1}}, 0, 1, {1}},
        {"a missing member touched", {{'s', 1, 6}, {'v', 7, 7}}, 1, 7, {}},
        {"runs across 64 and 128", {{'s', 1, 130}, {'h', 64, 64}}, 65, 131, {64}},
        {"from inside a run", {{'s', 1, 9}, {'l', 12, 12}}, 4, 10, {12}},
        {"far past a canvas's indices", {{'s', 70000, 70001}, {'l', 70003, 70003}}, 70000, 70002, {70003}},
        {"hidden in index order",
         {{'l', 9, 9}, {'l', 3, 3}, {'s', 5, 5}, {'l', 70000, 70000}},
         3,
         3,
         {3, 9, 70000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestForm f;
        for (const Op& op : c.ops)
            for (int i = op.first; i <= op.last; ++i) {
                if (op.what == 'l' || op.what == 's') f.Pic.Load(i);
                if (op.what == 's' || op.what == 'v') f.Pic(i).setVisible(true);
                if (op.what == 'h') f.Pic(i).setVisible(false);
                if (op.what == 'u') f.Pic.Unload(i);
            }
        EXPECT_EQ(f.Pic.FirstUnshown(c.from), c.firstFree);
        std::vector<int> hidden;
        for (int i = f.Pic.NextHidden(0); i > 0; i = f.Pic.NextHidden(i + 1)) hidden.push_back(i);
        EXPECT_EQ(hidden, c.hidden);
    }
}

TEST(PlatformControlArrays, ArrayEventsCarryTheIndex) {
    TestForm f;
    std::vector<int> seen;
    f.Pic.MouseDown = [&](int index, int button, int, float, float) { seen.push_back(index * 10 + button); };
    f.Pic.Load(2);
    f.Pic.Load(5);
    f.Pic(5).MouseDown(2, 0, 0, 0);
    f.Pic(2).MouseDown(1, 0, 0, 0);
    EXPECT_EQ(seen, (std::vector<int>{52, 21}));
}

TEST(PlatformControlArrays, TypeEventsAreWiredForTemplateAndNewMembers) {
    Form f;
    ControlArray<TextBox> UniformText(&f);
    std::vector<int> changed;
    UniformText.OnMemberCreated(
        [&](TextBox& t, int i) { t.Change = [&changed, i] { changed.push_back(i); }; });
    UniformText.Load(4);
    UniformText(0).setText("a");
    UniformText(4).setText("b");
    EXPECT_EQ(changed, (std::vector<int>{0, 4}));
}

TEST(PlatformForms, HolderCreatesOnFirstUseAndReleasesOnUnload) {
    struct Chooser : Form {
        Chooser() {
            Load = [this] { setCaption(" Choose Picture"); };
        }
        Label Label1{this};
    };
    FormHolder<Chooser> Form3;
    const int before = Form::OpenForms();
    EXPECT_FALSE(Form3.Loaded());
    EXPECT_EQ(Form3().Caption(), " Choose Picture");  // Load ran on first touch
    EXPECT_EQ(Form::OpenForms(), before + 1);
    Form3().Label1.setCaption("changed");
    EXPECT_TRUE(Form3.UnloadForm());
    EXPECT_FALSE(Form3.Loaded());
    EXPECT_EQ(Form::OpenForms(), before);
    EXPECT_EQ(Form3().Label1.Caption(), "");  // back to design values
}

TEST(PlatformForms, CentredAtTheFirstShowOnly) {
    Form f;
    f.Move(0, 0, 1500, 1500);
    f.setStartUpPosition(2);
    f.Show();
    const float left = f.Left(), top = f.Top();
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    f.Move(15, 30);
    f.Hide();
    f.Show();
    EXPECT_EQ(f.Left(), 15);
    EXPECT_EQ(f.Top(), 30);
    f.Hide();
}

namespace {
// The raises the windows asked for, and their hides, in order.
class WindowLog : public QObject {
public:
    explicit WindowLog(std::initializer_list<const Form*> forms) {
        for (const Form* f : forms) {
            names_[f->window()] = f->Name();
            f->window()->installEventFilter(this);
        }
    }
    std::vector<std::string> events;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ZOrderChange) events.push_back(names_[o]);
        if (e->type() == QEvent::Hide) events.push_back(names_[o] + " hidden");
        return false;
    }

private:
    std::map<QObject*, std::string> names_;
};
}  // namespace

TEST(PlatformForms, AnOwnedFormIsADialogOfItsOwnerAndStaysInFrontWhenTheOwnerIsRaised) {
    Form main, owned, other;
    main.setName("main");
    owned.setName("owned");
    other.setName("other");
    owned.setOwner(&main);
    WindowLog log{&main, &owned, &other};
    main.Show();
    owned.Show();
    other.Show();
    // What the window system turns into a window kept in front of the owner's, mapped once: a
    // window whose type changed after it was shown would be unmapped and mapped again.
    ASSERT_TRUE(owned.window()->windowHandle());
    EXPECT_EQ(owned.window()->windowHandle()->transientParent(), main.window()->windowHandle());
    EXPECT_EQ(owned.window()->windowType(), Qt::Dialog);
    EXPECT_EQ(owned.Owner(), &main);
    EXPECT_EQ(other.window()->windowType(), Qt::Window);
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "owned hidden"), 0);

    log.events.clear();
    main.ZOrder(0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"main", "owned"}));
    owned.Hide();
    log.events.clear();
    main.ZOrder(0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"main"}));
    main.Hide();
    other.Hide();
}

TEST(PlatformForms, AFormWhoseOwnerWentFirstIsShownUnowned) {
    Form owned;
    {
        Form main;
        owned.setOwner(&main);
        EXPECT_EQ(owned.Owner(), &main);
    }
    EXPECT_EQ(owned.Owner(), nullptr);
    owned.Show();
    EXPECT_EQ(owned.window()->windowHandle()->transientParent(), nullptr);
    owned.Hide();
}

namespace {
// The colour in the middle of what the window shows on screen.
QRgb OnScreen(Form& f) {
    QWindow* window = f.window()->windowHandle();
    const QImage shown = window->screen()->grabWindow(f.window()->winId()).toImage();
    return shown.isNull() ? 0 : shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFF;
}

void DispatchUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
        DoEventsNoWait();
        QThread::msleep(5);
    }
}
}  // namespace

// A page load holds the window's drawing as soon as the new editor shows it: the window comes
// on screen with what it holds then, not black, and is held from there on.
TEST(PlatformForms, AWindowHeldBeforeItIsOnScreenIsDrawnOnceThenHeld) {
    Form f;
    f.Move(0, 0, 4000, 3000);
    PictureBox box(&f);
    box.Move(0, 0, 4000, 3000);
    box.setBackColor(RGB(0, 128, 255));
    f.Show();
    f.setDrawingHeld(true);
    QWindow* window = f.window()->windowHandle();
    ASSERT_TRUE(window);
    DispatchUntil([&] { return window->isExposed() && OnScreen(f) == 0x0080FF; });
    EXPECT_EQ(OnScreen(f), 0x0080FFu) << "the window came on screen without its drawing";

    box.setBackColor(RGB(255, 0, 0));
    DispatchUntil([] { return false; });
    EXPECT_EQ(OnScreen(f), 0x0080FFu) << "drawn while held";
    f.setDrawingHeld(false);
    DispatchUntil([&] { return OnScreen(f) == 0xFF0000; });
    EXPECT_EQ(OnScreen(f), 0xFF0000u);
    f.Hide();
}

TEST(PlatformForms, UnloadCanBeCancelled) {
    struct F : Form {};
    FormHolder<F> h;
    h().QueryUnload = [](int& cancel, int) { cancel = 1; };
    EXPECT_FALSE(h.UnloadForm());
    EXPECT_TRUE(h.Loaded());
}

TEST(PlatformMenus, StateAndClicksAndSubmenus) {
    Form f;
    Menu File(&f, "&File");
    Menu New(&File, "New");
    Menu Sep(&File, "-");
    Menu Exit(&File, "Exit");
    Menu Undo(&f, "< Undo");
    int news = 0, undos = 0;
    New.Click = [&] { ++news; };
    Undo.Click = [&] { ++undos; };
    EXPECT_TRUE(f.HasMenuBar());
    EXPECT_EQ(File.Items().size(), 3u);
    EXPECT_TRUE(Sep.IsSeparator());
    ASSERT_NE(File.submenu(), nullptr);
    EXPECT_EQ(Undo.submenu(), nullptr);

    int fileOpens = 0;
    File.Click = [&] { ++fileOpens; };
    emit File.submenu()->aboutToShow();  // a menu's Click runs as it drops down
    EXPECT_EQ(fileOpens, 1);
    New.action()->trigger();
    Undo.action()->trigger();
    Undo.setEnabled(false);
    Undo.Choose();  // disabled: no click
    EXPECT_EQ(news, 1);
    EXPECT_EQ(undos, 1);

    Undo.setCaption("Re-Do >");
    Undo.setChecked(true);
    EXPECT_EQ(Undo.Caption(), "Re-Do >");
    EXPECT_TRUE(Undo.Checked());
    EXPECT_TRUE(Undo.action()->isChecked());
    Sep.setVisible(false);
    EXPECT_EQ(Exit.Position(), 2);
    EXPECT_EQ(Exit.VisiblePosition(), 1);
}

// The tick is the menu's own state: a click leaves it to the handler, which decides whether the
// item is ticked (the toolkit would otherwise flip a checkable item by itself).
TEST(PlatformMenus, AClickChangesTheTickOnlyThroughTheHandler) {
    Form f;
    Menu Options(&f, "Options");
    Menu Confirm(&Options, "Confirm Deletes");
    Menu Solid(&Options, "Solid");
    Confirm.Click = [&] { Confirm.setChecked(!Confirm.Checked()); };
    Solid.setChecked(true);
    Solid.Click = [] {};  // picking the ticked marquee style changes nothing
    for (int i = 0; i < 2; ++i) {
        Confirm.action()->trigger();
        EXPECT_EQ(Confirm.action()->isChecked(), Confirm.Checked());
    }
    EXPECT_FALSE(Confirm.Checked());
    Solid.action()->trigger();
    EXPECT_TRUE(Solid.Checked());
    EXPECT_TRUE(Solid.action()->isChecked());
}

TEST(PlatformForms, AWindowResizedFromOutsideUpdatesTheFormsOwnSize) {
    Form f;
    int resizes = 0;
    f.Resize = [&] { ++resizes; };
    f.Move(0, 0, 9000, 6000);
    EXPECT_EQ(resizes, 1);
    f.Move(150, 300);  // moved, not resized
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(f.Width(), 9000);  // our own size is not read back from the window
    f.Show();
    f.window()->resize(500, 300);  // as the user's drag would
    EXPECT_EQ(f.Width(), 500 * 15);
    EXPECT_EQ(f.Height(), (300 + 23) * 15);
    EXPECT_EQ(resizes, 2);
    // A state chosen outside (the user's minimise) becomes the form's WindowState.
    f.window()->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(f.WindowState(), vbMinimized);
    f.setWindowState(vbNormal);
    EXPECT_EQ(f.WindowState(), vbNormal);
    f.Hide();
}

namespace {
// Holds back the resize events of a widget while it lives.
class ResizesHeldBack : public QObject {
public:
    explicit ResizesHeldBack(QWidget* w) : w_(w) { w_->installEventFilter(this); }
    ~ResizesHeldBack() override { w_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Resize; }

private:
    QWidget* w_;
};
}  // namespace

// The window system's sizes come queued: a window maximised as it maps can be given its final
// size while an older resize event is still to be delivered, and the final size's own event then
// finds nothing changed. The form takes the size the window has when any resize event comes.
TEST(PlatformForms, AResizeEventOlderThanTheWindowsSizeGivesTheFormTheWindowsSize) {
    Form f;
    f.Move(0, 0, 9000, 6000);
    f.Show();
    QMainWindow* w = f.window();
    const QSize older = w->size();
    {
        ResizesHeldBack held(w);
        w->resize(1000, 700);  // as the window system's later size lands
    }
    ASSERT_EQ(w->size(), QSize(1000, 700));
    QResizeEvent stale(older, older);
    QApplication::sendEvent(w, &stale);
    EXPECT_EQ(f.Width(), 1000 * 15);
    EXPECT_EQ(f.Height(), (700 + 23) * 15);
    f.Hide();
}

// The client area a form reports is the one its window lays out below the real menu bar, at every
// size the window system gives the window; a child placed at its edges ends on the window's edges.
TEST(PlatformForms, TheClientAreaIsTheOneTheWindowLaysOut) {
    Form f;
    Menu File(&f, "&File");
    Menu Exit(&f, "Exit");
    PictureBox corner(&f);
    f.Move(0, 0, 9000, 6000);
    f.Show();
    const QSize sizes[] = {{800, 600}, {1024, 768}, {1600, 1000}, {1920, 1080}, {640, 200}};
    for (const QSize& size : sizes) {
        f.window()->resize(size);  // as the window system would
        f.window()->layout()->activate();
        const QWidget* client = f.window()->centralWidget();
        const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height());
        EXPECT_EQ(f.ScaleWidth(), float(client->width() * 15)) << what;
        EXPECT_EQ(f.ScaleHeight(), float(client->height() * 15)) << what;
        corner.Move(f.ScaleWidth() - 255, f.ScaleHeight() - 255, 255, 255);
        EXPECT_EQ(corner.widget()->geometry().bottomRight(), client->rect().bottomRight()) << what;
    }
    f.Hide();
}

namespace {
// A control that brings its own widget, as a control library's does.
struct HostedLabel : Control {
    explicit HostedLabel(Control* c) : Control(c, new QLabel) {}
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    void copyDesign(const Control& from) override {
        Control::copyDesign(from);
        label()->setText(static_cast<const HostedLabel&>(from).label()->text());
    }
};
}  // namespace

TEST(PlatformKeyPreview, HostsOfOwnWidgetsRunTheFormsPreview) {
    Form f;
    HostedLabel host(&f);
    int code = vbKeyDelete, shift = 0, ascii = 'x';
    EXPECT_TRUE(host.PreviewKey(true, code, shift));  // no KeyPreview: untouched
    f.setKeyPreview(true);
    f.KeyDown = [](int& c, int& s) {
        if (c == vbKeyDelete) c = 0, s = 0;
    };
    f.KeyPress = [](int& a) { a = 0; };
    EXPECT_FALSE(host.PreviewKey(true, code, shift));
    EXPECT_EQ(code, 0);
    code = vbKeyEscape;
    EXPECT_TRUE(host.PreviewKey(true, code, shift));
    EXPECT_TRUE(host.PreviewKey(false, code, shift));  // no KeyUp handler
    EXPECT_FALSE(host.PreviewKeyPress(ascii));
}

TEST(PlatformControlArrays, HoldControlsThatBringTheirOwnWidget) {
    Form f;
    ControlArray<HostedLabel> RTB(&f);
    RTB(0).label()->setText("design");
    RTB(0).Move(0, 0, 975, 870);
    ASSERT_TRUE(RTB.Load(1));
    EXPECT_EQ(RTB(1).label()->text(), "design");
    EXPECT_EQ(RTB(1).Width(), 975);
    EXPECT_EQ(RTB(1).widget()->parentWidget(), f.clientWidget());
    QPointer<QWidget> w = RTB(1).widget();
    EXPECT_TRUE(RTB.Unload(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST(PlatformFolderLists, PathPatternAndSelection) {
    kelvo::test::TempDir dir;
    const std::string root = dir.path();
    for (const char* name : {"12_a_y.jpg", "1_a_x.JPG", "b.gif", "c.txt", ".hidden.jpg"})
        std::ofstream(dir / name).flush();
    std::filesystem::create_directory(dir / "sub");
    Form f;
    FileListBox File1(&f);
    ASSERT_TRUE(File1.setPath(root + "/"));
    File1.setPattern("*.jpg;*.gif");
    EXPECT_EQ(File1.ListCount(), 3);
    EXPECT_EQ(File1.List(0), "1_a_x.JPG");
    EXPECT_EQ(File1.List(1), "12_a_y.jpg");
    EXPECT_EQ(File1.List(3), "");
    EXPECT_FALSE(File1.setPath(root + "/missing"));
    EXPECT_EQ(File1.Path(), root);  // a failing path keeps the old one
    int clicks = 0;
    File1.Click = [&] { ++clicks; };
    File1.setFileName("b.gif");
    EXPECT_EQ(File1.FileName(), "b.gif");
    EXPECT_EQ(clicks, 1);

    DirListBox Dir1(&f);
    ASSERT_TRUE(Dir1.setPath(root));
    EXPECT_EQ(Dir1.ListCount(), 1);
    EXPECT_EQ(Dir1.List(0), root + "/sub");
    EXPECT_EQ(Dir1.List(-1), root);

    DriveListBox Drive1(&f);
    EXPECT_TRUE(Drive1.setDrive("/home"));
    EXPECT_FALSE(Drive1.setDrive("q:"));
    EXPECT_EQ(Drive1.Drive(), "/");
}

// Names that are no UTF-8, as old archives wrote them, are listed readably (a byte that begins no
// UTF-8 character as its Windows-1252 one) and kept by their bytes: the file chosen and the folder
// entered are the very ones on the disk.
TEST(PlatformFolderLists, NamesThatAreNoUtf8AreListedAndKeptByTheirBytes) {
    kelvo::test::TempDir dir;
    const std::string root = dir.path();
    std::ofstream(dir / "caf\xE9.bmp").flush();
    std::ofstream(dir / "caf\xC3\xA9.gif").flush();
    std::filesystem::create_directory(dir / "d\xE9j\xE0");
    Form f;
    FileListBox File1(&f);
    ASSERT_TRUE(File1.setPath(root));
    auto* list = qobject_cast<QListWidget*>(File1.widget());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("caf\xC3\xA9.gif"));
    EXPECT_EQ(File1.List(0), "caf\xC3\xA9.gif");
    EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("caf\xC3\xA9.bmp"));
    EXPECT_EQ(File1.List(1), "caf\xE9.bmp");

    DirListBox Dir1(&f);
    ASSERT_TRUE(Dir1.setPath(root));
    ASSERT_EQ(Dir1.List(0), root + "/d\xE9j\xE0");
    ASSERT_TRUE(Dir1.setPath(Dir1.List(0)));
    EXPECT_EQ(Dir1.List(-1), root + "/d\xE9j\xE0");
    auto* folders = qobject_cast<QListWidget*>(Dir1.widget());
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->item(folders->count() - 1)->text(),
              QString::fromStdString(root) + QString::fromUtf8("/d\xC3\xA9j\xC3\xA0"));
}

TEST(PlatformForms, CloseBoxUnloadsThroughTheHolderUnlessRemoved) {
    struct F : Form {};
    FormHolder<F> h;
    int activations = 0;
    h().Activate = [&] { ++activations; };
    h().Show();
    EXPECT_EQ(activations, 1);
    h().RemoveCloseButton();
    h().window()->close();  // refused: the window has no Close command
    EXPECT_TRUE(h.Loaded());
    EXPECT_TRUE(h().Visible());

    FormHolder<F> other;
    int unloads = 0;
    other().Unload = [&](int&) { ++unloads; };
    other().Show();
    other().window()->close();
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(other.Loaded());
    h().Hide();
}

// The application's style draws as the style it wraps; the standard icons it makes on first use
// (the menu bar's overflow button among them) are the wrapped style's icons.
TEST(PlatformStyle, StandardIconsAreThoseOfTheWrappedStyle) {
    Form f;
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->baseStyle(), nullptr);
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxWarning, QStyle::SP_DirIcon,
          QStyle::SP_TitleBarCloseButton}) {
        SCOPED_TRACE(int(which));
        const QIcon ours = style->standardIcon(which);
        const QIcon theirs = style->baseStyle()->standardIcon(which);
        EXPECT_EQ(ours.isNull(), theirs.isNull());
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
        for (int size : {16, 24})
            EXPECT_EQ(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << size;
    }
}

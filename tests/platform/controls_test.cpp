// The control model: own geometry and flags, control arrays, forms and menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QWidget>

#include "platform/control_array.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "platform/picturebox.h"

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
    f.Pic(7).setVisible(true);
    EXPECT_EQ(f.Pic.MissingTouches(), 2);
    EXPECT_FALSE(f.Pic.exists(7));
    EXPECT_FALSE(f.Pic.Unload(7));
    EXPECT_FALSE(f.Pic.Unload(0));  // the template stays
    EXPECT_TRUE(f.Pic.exists(0));
    std::vector<int> expected{0};
    EXPECT_EQ(f.Pic.Indices(), expected);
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
    UniformText.OnMemberCreated([&](TextBox& t, int i) { t.Change = [&changed, i] { changed.push_back(i); }; });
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

// The chooser window: each mode opened and left by Cancel and Esc, the remembered folders, the
// double-click in the save tray, the new-subfolder tray, a folder that vanishes, the stretch, and
// a chooser made ahead while a picture decoded that loads as a new one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "chooser/chooser.h"
#include "chooser_fixture.h"
#include "shared/state.h"

namespace kelvo {
namespace {

using test::ChooserFixture;
namespace fs = std::filesystem;

// Adds nothing to the chooser fixture; each test takes its files, pictures and forms from it.
class Window : public ChooserFixture {};

TEST_F(Window, EachModeIsLeftByCancelOrEsc) {
    // One way of leaving one mode; menusEnabled is what File and Undo must read afterwards, and
    // only the save mode leaves them off.
    struct Case {
        const char* caption;
        bool esc;
        bool menusEnabled;
    } cases[] = {
        {" Choose Picture", false, true},         {" Choose Picture", true, true},
        {" Choose Wallpaper Motif", false, true}, {" Choose Wallpaper Motif", true, true},
        {"SAVE Webpage AS", true, false},
    };
    // Picture 1 is there so that a double-click on it can open the picture mode.
    addPicture(1, 600, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + (c.esc ? " Esc" : " Cancel"));
        // Both remembered-folder files go before each case, so the checks after leaving show
        // whether that mode wrote its own.
        fs::remove(path("DirInUse_pictures.txt"));
        fs::remove(path("DirInUse_wallpaper.txt"));
        Form3& f = Forms().Form3();
        if (std::string(c.caption) == " Choose Picture") {
            form().Pic_DblClick(1);
            // The open may already have written the pictures file; removing it again means the
            // file checked below can only come from leaving.
            fs::remove(path("DirInUse_pictures.txt"));
        } else {
            f.setCaption(c.caption);
            f.Show();
        }
        // The menus are turned off here so the checks below show whether leaving turns them back
        // on.
        form().File.setEnabled(false);
        form().Undo.setEnabled(false);
        ASSERT_TRUE(f.Visible());
        if (c.esc) {
            // 27 is the Esc key code; the save mode is left only this way.
            int key = 27, shift = 0;
            f.KeyDown(key, shift);
        } else {
            // The Cancel road: a mouse release on Command2.
            f.Command2.MouseUp(2, 0, 0, 0);
        }
        EXPECT_FALSE(f.Visible());
        EXPECT_EQ(form().File.Enabled(), c.menusEnabled);
        EXPECT_EQ(form().Undo.Enabled(), c.menusEnabled);
        // The mode's remembered folder, missing, is created empty.
        if (std::string(c.caption) == " Choose Picture") {
            EXPECT_TRUE(exists("DirInUse_pictures.txt"));
            EXPECT_EQ(readFile("DirInUse_pictures.txt"), "");
        }
        // For the wallpaper mode only the file's presence is checked, not what it holds.
        if (std::string(c.caption) == " Choose Wallpaper Motif") {
            EXPECT_TRUE(exists("DirInUse_wallpaper.txt"));
        }
    }
}

TEST_F(Window, EscOnTheSaveTrayAfterLoadWithdrawsThePageLoad) {
    Form3& f = Forms().Form3();
    f.setCaption("SAVE Webpage AS");
    f.PictureSaveWebpageTray.setVisible(true);
    f.Show();
    // A requested flag and a do_load.txt file together stand for a pending page load; Esc must
    // clear both.
    S().PageLoadRequested = 1;
    writeFile("do_load.txt", "");
    int key = 27, shift = 0;
    f.KeyDown(key, shift);
    EXPECT_FALSE(f.Visible());
    EXPECT_FALSE(f.PictureSaveWebpageTray.Visible());  // it would cover the picture chooser
    EXPECT_EQ(S().PageLoadRequested, 0);
    EXPECT_FALSE(exists("do_load.txt"));
}

TEST_F(Window, ThePictureModeOpensAtTheRememberedFolder) {
    picture("a.jpg", 4, 4);
    writeFile("photos/notes.txt", "x");
    addPicture(1, 600, 600);
    Form3& f = openForPicture(1);
    EXPECT_EQ(f.Caption(), " Choose Picture");
    EXPECT_EQ(f.Dir1.Path(), photos());
    EXPECT_EQ(f.File1.Pattern(), "*.jpg;*.gif;*.png;*.bmp");
    // Only a.jpg matches the picture filter; notes.txt appears only once See All Files widens the
    // list to 2.
    EXPECT_EQ(f.File1.ListCount(), 1);
    f.Option2.setValue(true);
    EXPECT_EQ(f.File1.ListCount(), 2) << "See All Files";
    f.Option1.setValue(true);
    // Option1 sets a pattern that puts bmp first, unlike the one the mode opened with, yet it
    // lists the same single file.
    EXPECT_EQ(f.File1.Pattern(), "*.bmp;*.jpg;*.gif;*.png");
    EXPECT_EQ(f.File1.ListCount(), 1);
    // A remembered folder that is gone: the lists stay where they were.
    writeFile("DirInUse_pictures.txt", path("gone") + "\r\n");
    // Leaving and double-clicking again makes the chooser read that file on the way in.
    f.Command2.MouseUp(1, 0, 0, 0);
    form().Pic_DblClick(1);
    EXPECT_EQ(Forms().Form3().Dir1.Path(), photos());
}

// A double-click in the save tray puts the name in the name box and imports nothing.
TEST_F(Window, ADoubleClickInTheSaveTrayOnlyTakesTheName) {
    writeFile("photos/page.htm", "<html>");
    Form3& f = Forms().Form3();
    f.setCaption("SAVE Webpage AS");
    f.Dir1.setPath(photos());
    f.File1.setPattern("*.htm;*.html;*.shtml");
    f.File1.setFileName("page.htm");
    // A path set beforehand lets the test see that the double-click leaves the chosen and PNG
    // source paths alone.
    S().ChosenFilePath = photo("earlier.jpg");
    S().PngSourcePath = S().ChosenFilePath;
    form().File.setEnabled(false);
    // An unchanged step count means the double-click recorded nothing.
    const int32_t before = steps();
    f.File1_DblClick();
    EXPECT_EQ(f.TextSaveWebpageName.Text(), "page.htm");
    EXPECT_EQ(steps(), before);
    EXPECT_FALSE(form().File.Enabled());
    EXPECT_EQ(ui().beeps, 0);
    EXPECT_EQ(S().ChosenFilePath, photo("earlier.jpg"));
}

TEST_F(Window, TheSubfolderTrayCreatesOneFolderInsideTheShownOne) {
    Form3& f = Forms().Form3();
    f.Dir1.setPath("/");
    // A right-button press on the folder list opens the tray, labelled with the shown folder's
    // name.
    f.Dir1.MouseDown(2, 0, 0, 0);
    EXPECT_EQ(f.LabelCreateNewSubfolder.Caption(), "/") << "the root has a name too";
    EXPECT_TRUE(f.PictureNewSubfolderTray.Visible());

    struct Case {
        const char* typed;
        const char* created;  // "" when refused
    } cases[] = {
        {"  \\holiday one\\ ", "holiday one"},
        {"../evil", ""},
        {"a/b", ""},
        {"..", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        f.Dir1.setPath(photos());
        f.Dir1.MouseDown(2, 0, 0, 0);
        EXPECT_EQ(f.LabelCreateNewSubfolder.Caption(), "photos");
        f.TextCreateNewSubfolder.setText(c.typed);
        f.CommandCreateNewSubfolder.Click();
        // Created or refused, the tray closes and its text box is emptied.
        EXPECT_FALSE(f.PictureNewSubfolderTray.Visible());
        EXPECT_EQ(f.TextCreateNewSubfolder.Text(), "");
        if (*c.created) {
            EXPECT_TRUE(fs::is_directory(photo(c.created)));
        }
    }
    // The refused names left nothing behind, neither beside photos nor inside it.
    EXPECT_FALSE(fs::exists(path("evil")));
    EXPECT_FALSE(fs::exists(photo("a")));
    // After a folder change the label is empty and Create does nothing.
    f.Dir1.MouseDown(2, 0, 0, 0);
    // Moving the folder list while the tray is open empties its label, and with an empty label
    // Create makes no folder.
    f.Dir1.setPath(photo("holiday one"));
    f.TextCreateNewSubfolder.setText("later");
    f.CommandCreateNewSubfolder.Click();
    EXPECT_FALSE(fs::exists(photo("holiday one/later")));
}

TEST_F(Window, TheListsStayUsableWhenTheirFolderVanishes) {
    fs::create_directories(photo("sub"));
    picture("sub/x.jpg", 4, 4);
    addPicture(1, 600, 600);
    Form3& f = openForPicture(1);
    f.Dir1.setPath(photo("sub"));
    f.File1.setFileName("x.jpg");
    // The folder goes after both lists point into it, so the refreshes and the choice below all
    // meet a missing path.
    fs::remove_all(photo("sub"));
    f.Dir1.Refresh();
    f.File1.Refresh();
    f.File1_MouseDown(1, 0, 0, 0);
    f.Command1_MouseUp(1, 0, 0, 0);
    // The lists still take a new path afterwards, File1 following Dir1, and the picture stays
    // empty.
    EXPECT_TRUE(f.Dir1.setPath(photos()));
    EXPECT_EQ(f.File1.Path(), photos());
    EXPECT_TRUE(form().Pic(1).picture().empty());
}

TEST_F(Window, TheStretchToggleShowsTheTrimmedPng) {
    picture("p.png", 20, 10);
    addPicture(1, 600, 600);
    Form3& f = openForPicture(1);
    f.File1.setFileName("p.png");
    f.File1_MouseDown(1, 0, 0, 0);
    f.Command3.MouseUp(1, 0, 0, 0);
    EXPECT_TRUE(f.Image1.Stretch());
    EXPECT_EQ(f.Command3.Caption(), "No Preview Stretch or Shrink");
    EXPECT_EQ(f.Image1.picture().widthPx(), 20);
    // With stretch on, the preview is 4785 twips wide while the picture in it keeps its 20-pixel
    // width.
    EXPECT_EQ(f.Image1.Width(), 4785);
    f.Command3.MouseUp(1, 0, 0, 0);
    EXPECT_FALSE(f.Image1.Stretch());
    EXPECT_EQ(f.Command3.Caption(), "Preview Stretch or Shrink");
}

// The chooser made while the preview decoded is the one the next load takes: after Select Pic
// closed a chooser the user had changed, the next starts as a chooser made at that load, its
// lists read from the current folder as it is then.
TEST_F(Window, AChooserMadeAheadLoadsAsANewOne) {
    picture("a.jpg", 4, 4);
    addPicture(1, 600, 600);
    Form3& used = openForPicture(1);
    // The chooser is changed four ways: all files shown, text typed, tray shown, stretch toggled;
    // a spare that copied it would show them.
    used.Option2.setValue(true);
    used.TextCreateNewSubfolder.setText("typed");
    used.PictureNewSubfolderTray.setVisible(true);
    used.Command3_MouseUp(1, 0, 0, 0);
    choose("a.jpg");
    // After choose the form is unloaded, but a spare was made while a.jpg decoded.
    ASSERT_FALSE(Forms().Form3.Loaded());
    ASSERT_TRUE(Forms().Form3.HasSpare()) << "made while a.jpg decoded";
    // The current folder moves to one that gains a folder and a file after the chooser was made.
    struct CurrentFolder {
        // The destructor puts the current folder back even when an ASSERT leaves the test early.
        fs::path was = fs::current_path();
        ~CurrentFolder() { fs::current_path(was); }
    } back;
    const fs::path here = path("elsewhere");
    // This folder and file are made only after the spare, so they can appear in its lists only if
    // those are read at load.
    fs::create_directories(here / "made after");
    writeFile("elsewhere/made after.txt", "x");
    fs::current_path(here);

    // Loading takes the spare, which the next line confirms is used up.
    Form3& loaded = Forms().Form3();
    EXPECT_FALSE(Forms().Form3.HasSpare());
    Form3 fresh;
    // Joins a list's entries with "|" so two lists compare as one string.
    auto list = [](const auto& box) {
        std::string all;
        for (int i = 0; i < box.ListCount(); ++i) all += box.List(i) + "|";
        return all;
    };
    // Each entry reads one part of a chooser; the loaded one must match a freshly built Form3 on
    // every part, showing none of the changes made above.
    const std::pair<const char*, std::function<std::string(const Form3&)>> seen[] = {
        {"caption", [](const Form3& f) { return f.Caption(); }},
        {"Dir1", [&](const Form3& f) { return f.Dir1.Path() + ": " + list(f.Dir1); }},
        {"File1",
         [&](const Form3& f) { return f.File1.Path() + ": " + f.File1.Pattern() + " " + list(f.File1); }},
        {"Dir2", [&](const Form3& f) { return f.Dir2.Path() + ": " + list(f.Dir2); }},
        {"File2", [&](const Form3& f) { return f.File2.Path() + ": " + list(f.File2); }},
        {"File3", [&](const Form3& f) { return f.File3.Path() + ": " + list(f.File3); }},
        {"options",
         [](const Form3& f) {
             return std::to_string(f.Option1.Value()) + std::to_string(f.Option2.Value());
         }},
        {"Image1",
         [](const Form3& f) {
             return std::to_string(f.Image1.picture().widthPx()) + " " + std::to_string(f.Image1.Stretch()) +
                    " " + std::to_string(f.Image1.Width());
         }},
        {"Command3", [](const Form3& f) { return f.Command3.Caption(); }},
        {"subfolder tray",
         [](const Form3& f) {
             return f.TextCreateNewSubfolder.Text() + std::to_string(f.PictureNewSubfolderTray.Visible());
         }},
        {"shown", [](const Form3& f) { return std::to_string(f.Visible()); }},
    };
    for (const auto& [name, of] : seen) EXPECT_EQ(of(loaded), of(fresh)) << name;
    // The entries made after the spare prove its lists were read from the current folder at load.
    EXPECT_NE(list(loaded.Dir1).find("made after"), std::string::npos);
    EXPECT_NE(list(loaded.File1).find("made after.txt"), std::string::npos);
}

}  // namespace
}  // namespace kelvo

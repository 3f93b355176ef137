// Save, Save As, the save tray and Exit on the headless editor: what lands on disk, what the
// user is told, and what the editor is left with.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell.h"
#include "forms/forms.h"
#include "page/page.h"
#include "platform/vb.h"
#include "shared/state.h"
#include "support/editor_fixture.h"
#include "support/temp_dir.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// The exact bytes of the one picture; every copy written by a save is compared with these.
const std::string Picture = "a picture's bytes";

// SaveFlow builds one-step pages, drives the Save As tray (Form3) and inspects what lands under
// sites_, a temporary root kept apart from the working area.
class SaveFlow : public EditorFixture {
protected:
    Form3& tray() { return Forms().Form3(); }

    // A page of one picture on step 1.
    void PutPicturePage() {
        S().UndoIndex = 1;
        // One picture stored as 1_a_sun.bmp; the saved page refers to it as sun.bmp, so the tests
        // look for "pictures/sun.bmp" and not the stored name.
        writeFile("snapshots/1/pictures.txt", "1,0,0,150,150\r\n");
        writeFile("snapshots/1/pictures/1_a_sun.bmp", Picture);
        // PageModified = 1 marks the page unsaved; a successful save resets it to 0, and a refused
        // one leaves it at 1.
        S().PageModified = 1;
    }
    void PutTextOnlyPage() {
        // A text box only, with no pictures.txt, so Save As offers "(Not required)" for the
        // picture folder.
        S().UndoIndex = 1;
        writeFile("snapshots/1/texts.txt", "1,0,0,1500,750\r\n");
        writeFile("snapshots/1/RTFs/1.htm", "<HTML>\r\n<BODY>\r\n<P>Hi</P>\r\n</BODY>\r\n");
        writeFile("snapshots/1/RTFs/1.rtf", "{\\rtf1 Hi}\r\n");
        S().PageModified = 1;
    }
    // A folder outside the working area.
    std::string site(const std::string& name) {
        // Folders are made under sites_, outside the program folder, which the tray refuses as a
        // target.
        const std::string folder = sites_ / name;
        fs::create_directories(folder);
        return folder;
    }
    // Save As opened on `folder`, as the user's last save left it.
    void OpenTray(const std::string& folder) {
        // The tray opens on whatever folder DirInUse_webpage.txt names, so writing it first
        // decides Dir1's starting path.
        writeFile("DirInUse_webpage.txt", folder + "\r\n");
        form().SaveAs_Click();
    }
    void Type(const std::string& name, const std::string& pictures) {
        tray().TextSaveWebpageName.setText(name);
        tray().TextSavePicturePath.setText(pictures);
    }
    // Reads absolute paths under sites_ in binary; a file that cannot be opened gives an empty
    // string, so an absent file reads like an empty one.
    static std::string Read(const std::string& file) {
        std::string bytes;
        if (FILE* f = std::fopen(file.c_str(), "rb")) {
            char buf[4096];
            // Appends 4096-byte chunks until fread returns 0.
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
            std::fclose(f);
        }
        return bytes;
    }
    // Every file under the sites' root, so a test can see that nothing was written.
    std::vector<std::string> FilesUnderSites() const {
        std::vector<std::string> files;
        // Only regular files count, so empty folders left by a refused save still read as nothing
        // written.
        for (const auto& e : fs::recursive_directory_iterator(sites_.path()))
            if (e.is_regular_file()) files.push_back(e.path().string());
        return files;
    }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> prompts;
        // ui() is reached through a non-const this, since this helper is const.
        for (const auto& m : const_cast<SaveFlow*>(this)->ui().msgBoxes) prompts.push_back(m.prompt);
        return prompts;
    }

    // A second TempDir, so saved sites sit apart from the working area and leave with the fixture.
    TempDir sites_;
};

TEST_F(SaveFlow, SaveAsOffersAPictureFolderOnlyWhenThePageHasPictures) {
    PutTextOnlyPage();
    S().PicturesFolderName = "images";
    // An older working page from an earlier run names a picture; the page on show has none.
    writeFile("_output.htm", "<div id='picture1' style='x'>\r\n");
    OpenTray(site("web"));
    EXPECT_EQ(tray().TextSavePicturePath.Text(), "(Not required)");
    EXPECT_EQ(tray().Caption(), "SAVE Webpage AS");
    EXPECT_TRUE(tray().PictureSaveWebpageTray.Visible());
    EXPECT_EQ(tray().Dir1.Path(), sites_ / "web");
    EXPECT_EQ(tray().File1.Pattern(), "*.htm;*.html;*.shtml");

    tray().CommandSaveWebCancel_Click();
    PutPicturePage();
    // With no remembered name the tray offers "pictures"; once a name is remembered ("images"),
    // that name is offered instead.
    S().PicturesFolderName.clear();
    form().SaveAs_Click();
    EXPECT_EQ(tray().TextSavePicturePath.Text(), "pictures");
    tray().CommandSaveWebCancel_Click();
    S().PicturesFolderName = "images";
    form().SaveAs_Click();
    EXPECT_EQ(tray().TextSavePicturePath.Text(), "images");
}

TEST_F(SaveFlow, TraySavesThePageWithItsPicturesAndGivesBackTheMenus) {
    PutPicturePage();
    form().Undo.setEnabled(true);
    form().Redo.setEnabled(false);
    const std::string folder = site("My Site");
    OpenTray(folder);
    // While the chooser shows, the main loop greys the menus.
    form().File.setEnabled(false);
    form().Undo.setEnabled(false);
    // Blanks around the typed name are dropped: SavePageName becomes "index.htm".
    Type(" index.htm ", "pictures");
    tray().CommandWebpageSave_Click();

    EXPECT_TRUE(ui().msgBoxes.empty());
    const std::string page = Read(folder + "/index.htm");
    EXPECT_NE(page.find("pictures/sun.bmp"), std::string::npos);
    EXPECT_EQ(Read(folder + "/pictures/sun.bmp"), Picture);
    // The remembered folder is written back as given, capital letters and space included.
    EXPECT_EQ(readFile("DirInUse_webpage.txt"), folder + "\r\n");  // its case kept
    EXPECT_EQ(S().PageFolder, folder);
    EXPECT_EQ(S().SavePageName, "index.htm");
    EXPECT_EQ(S().SavePagePath, folder + "/index.htm");
    EXPECT_EQ(S().PicturesFolderName, "pictures");
    EXPECT_EQ(S().PageModified, 0);
    // The caption is the saved path followed by one blank.
    EXPECT_EQ(form().Caption(), folder + "/index.htm ");
    EXPECT_FALSE(tray().Visible());
    EXPECT_FALSE(tray().PictureSaveWebpageTray.Visible());
    EXPECT_TRUE(form().File.Enabled());
    EXPECT_TRUE(form().Undo.Enabled());
    EXPECT_FALSE(form().Redo.Enabled());
    EXPECT_TRUE(form().Save.Enabled());
    EXPECT_TRUE(form().Export.Enabled());
    EXPECT_FALSE(ui().ended);
}

TEST_F(SaveFlow, OverwriteIsAskedAndNoLeavesThePageAndEmptiesTheTarget) {
    PutPicturePage();
    const std::string folder = site("web");
    {
        FILE* f = std::fopen((folder + "/index.htm").c_str(), "wb");
        std::fputs("old page", f);
        std::fclose(f);
    }
    OpenTray(folder);
    Type("index.htm", "pictures");
    // Answering No to the overwrite question keeps the old file and the tray, leaves the page
    // modified, and clears the save target rather than half-setting it.
    ui().msgBoxAnswers = {platform::vbNo};
    tray().CommandWebpageSave_Click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"The file index.htm already exists. Overwrite?"});
    EXPECT_EQ(Read(folder + "/index.htm"), "old page");
    EXPECT_TRUE(S().SavePagePath.empty() && S().PageFolder.empty() && S().PicturesFolderName.empty());
    EXPECT_TRUE(tray().Visible());
    EXPECT_EQ(S().PageModified, 1);

    // The same tray, answered Yes, overwrites the file and clears PageModified.
    ui().msgBoxAnswers = {platform::vbYes};
    tray().CommandWebpageSave_Click();
    EXPECT_NE(Read(folder + "/index.htm").find("pictures/sun.bmp"), std::string::npos);
    EXPECT_EQ(S().PageModified, 0);
}

TEST_F(SaveFlow, AWebAddressSendsTheCopiesToForUploadAndALaterSaveKeepsThatMode) {
    struct Case {
        const char* typed;
        int warnings;  // the relative-path warning, answered OK
    };
    // An address containing "www" is taken without a word; "dir/pictures" raises the relative-path
    // warning once. Either way the pictures are copied to "for upload" beside the page, and the
    // page links to typed + "/sun.bmp".
    const Case cases[] = {{"www.example.com/pics", 0}, {"dir/pictures", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PutPicturePage();
        ui().msgBoxes.clear();
        const std::string folder = site(std::string("up") + std::to_string(c.warnings));
        OpenTray(folder);
        Type("index.htm", c.typed);
        tray().CommandWebpageSave_Click();
        EXPECT_EQ(int(ui().msgBoxes.size()), c.warnings);
        EXPECT_EQ(Read(folder + "/for upload/sun.bmp"), Picture);
        EXPECT_NE(Read(folder + "/index.htm").find(std::string(c.typed) + "/sun.bmp"), std::string::npos);
        EXPECT_EQ(S().UseUploadFolder, 1);

        // File > Save later copies into the same folder, not into one named after the address.
        fs::remove(folder + "/for upload/sun.bmp");
        S().PageModified = 1;
        form().Save_Click();
        EXPECT_EQ(S().PageModified, 0);
        EXPECT_EQ(Read(folder + "/for upload/sun.bmp"), Picture);
        EXPECT_FALSE(fs::exists(folder + "/dir"));
        EXPECT_FALSE(fs::exists(folder + "/www.example.com"));
    }
}

TEST_F(SaveFlow, TheTrayRefusesWhatItCannotSaveAndWritesNothing) {
    struct Case {
        const char* what;
        std::string name, pictures;
        std::vector<int> answers;
        std::vector<std::string> prompts;
    };
    // Shared by all four unsafe page names below.
    const std::string badName =
        "The webpage name must be a plain file name such as index.htm, without '/' or '\\'. "
        "Please type another name (or cancel)";
    // Shared by the picture folders that hold "..", a quote or a byte beyond ASCII.
    const std::string badPictures =
        "The picture folder name cannot hold quotes, '..' or letters beyond plain ASCII. "
        "Please type a simple name such as 'pictures' or 'images' (or cancel)";
    const std::string warning =
        "If this is a relative path to the picture folder, please note that sub-folders such as "
        "'dir/pictures' or '../images' etc. are not allowed. You need to type a simple relative path "
        "such as 'pictures' or 'images' etc. However, if you have typed an absolute address to a "
        "website folder, and this address necessarily does not contain 'www', it can be accepted. "
        "Please click OK to accept or CANCEL to re-type the picture path correctly (or to abort)";
    // Each case opens the tray, types, saves and expects exactly these prompts; a 300-x name (304
    // characters with ".htm") gets the too-long text, not badName. For "../images" the warning
    // comes back after each OK, until Cancel.
    const Case cases[] = {
        {"no name", "", "pictures", {}, {"Please type webpage name (or cancel)"}},
        {"blanks", "   ", "pictures", {}, {"Please type webpage name (or cancel)"}},
        {"no pictures",
         "index.htm",
         "",
         {},
         {"Please type the name of a picture folder to be created (or cancel)"}},
        {"a folder in the name", "sub/index.htm", "pictures", {}, {badName}},
        {"a way out in the name", "../index.htm", "pictures", {}, {badName}},
        {"a backslash in the name", "sub\\index.htm", "pictures", {}, {badName}},
        {"dots for a name", "..", "pictures", {}, {badName}},
        {"a name too long",
         std::string(300, 'x') + ".htm",
         "pictures",
         {},
         {"The webpage name is too long. Please type a shorter name (or cancel)"}},
        {"a relative climb",
         "index.htm",
         "../images",
         {platform::vbOK, platform::vbOK, platform::vbCancel},
         {warning, warning, warning}},
        {"the parent as picture folder", "index.htm", "..", {}, {badPictures}},
        {"a climb by backslash", "index.htm", "images\\..", {}, {badPictures}},
        {"a quote in the picture folder", "index.htm", "it's", {}, {badPictures}},
        {"a letter beyond ASCII", "index.htm", "caf\xe9", {}, {badPictures}},
        {"a web address cancelled", "index.htm", "dir/pictures", {platform::vbCancel}, {warning}},
    };
    // One page and one folder serve every case; each case clears the log and queues its own
    // answers.
    PutPicturePage();
    const std::string folder = site("web");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTray(folder);
        ui().msgBoxes.clear();
        ui().msgBoxAnswers.assign(c.answers.begin(), c.answers.end());
        Type(c.name, c.pictures);
        tray().CommandWebpageSave_Click();
        EXPECT_EQ(Prompts(), c.prompts);
        EXPECT_TRUE(tray().Visible());
        EXPECT_EQ(S().PageModified, 1);
        // Cancel between cases, so the next OpenTray starts from a closed tray.
        tray().CommandSaveWebCancel_Click();
    }
    // Nothing was written under sites_, and "../index.htm" did not escape into the parent folder
    // either.
    EXPECT_TRUE(FilesUnderSites().empty());
    EXPECT_FALSE(fs::exists(fs::path(sites_.path()).parent_path() / "index.htm"));
}

// Without a folder the page would name its pictures from the file-system root: a page with
// pictures is refused, one without is saved with no folder.
TEST_F(SaveFlow, NoPictureFolderIsTakenOnlyForAPageWithoutPictures) {
    // A picture page saved with "(Not required)" is refused with the prompt below; the text box
    // keeps the typed value.
    const std::string folder = site("web");
    PutPicturePage();
    OpenTray(folder);
    Type("index.htm", "(Not required)");
    tray().CommandWebpageSave_Click();
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{
                  "This webpage has pictures, which need a folder beside it. Please type the name "
                  "of a picture folder to be created, such as 'pictures' or 'images' (or cancel)"});
    EXPECT_TRUE(tray().Visible());
    EXPECT_EQ(tray().TextSavePicturePath.Text(), "(Not required)");
    EXPECT_EQ(S().PageModified, 1);
    EXPECT_TRUE(FilesUnderSites().empty());
    tray().CommandSaveWebCancel_Click();

    // Step 1 is removed, so the text-only page carries no picture left from the first half.
    fs::remove_all(path("snapshots/1"));
    PutTextOnlyPage();
    ui().msgBoxes.clear();
    OpenTray(folder);
    Type("index.htm", "(Not required)");
    // A text-only page accepts "(Not required)" and writes only index.htm, with no picture folder.
    tray().CommandWebpageSave_Click();
    EXPECT_TRUE(ui().msgBoxes.empty());
    EXPECT_FALSE(tray().Visible());
    EXPECT_EQ(FilesUnderSites(), std::vector<std::string>{folder + "/index.htm"});
}

TEST_F(SaveFlow, NamesBeyondASCIIAndWithQuotesAreSavedUnderTheirOwnSpelling) {
    struct Case {
        // The typed byte E9 must land on disk as the UTF-8 bytes C3 A9; quotes pass through
        // unchanged.
        const char* typed;  // as the text box gives it (Windows-1252)
        const char* file;   // on disk (UTF-8)
    };
    const Case cases[] = {{"caf\xe9 page.htm", "caf\xc3\xa9 page.htm"},
                          {"it's \"mine\".htm", "it's \"mine\".htm"}};
    const std::string folder = site("web");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PutPicturePage();
        OpenTray(folder);
        Type(c.typed, "pictures");
        // The second case finds the pictures folder made by the first save and is asked about it;
        // OK lets it go on.
        ui().msgBoxAnswers = {platform::vbOK};  // the pictures folder holds the first save's copy
        tray().CommandWebpageSave_Click();
        EXPECT_TRUE(fs::is_regular_file(folder + "/" + c.file));
        EXPECT_EQ(S().SavePagePath, folder + "/" + c.file);
        EXPECT_EQ(S().PageModified, 0);
        // Save As shows the name as it was typed.
        form().SaveAs_Click();
        // Save As shows the name back in the box's own encoding, as typed.
        EXPECT_EQ(tray().TextSaveWebpageName.Text(), c.typed);
        tray().CommandSaveWebCancel_Click();
    }
}

TEST_F(SaveFlow, TheProgramFolderAndAVanishedFolderAreRefused) {
    PutPicturePage();
    // workDir() is the program folder: refused, with PageFolder left empty and no index.htm
    // written there.
    OpenTray(workDir());
    Type("index.htm", "pictures");
    tray().CommandWebpageSave_Click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{
                             "The webpage should not be saved in the program folder. Please choose another "
                             "folder (or cancel)"});
    EXPECT_TRUE(S().PageFolder.empty());
    EXPECT_FALSE(exists("index.htm"));
    tray().CommandSaveWebCancel_Click();

    const std::string folder = site("gone");
    OpenTray(folder);
    // The folder vanishes after the tray opened on it: the message names its full path, and the
    // save does not recreate it.
    fs::remove(folder);
    ui().msgBoxes.clear();
    tray().CommandWebpageSave_Click();
    EXPECT_EQ(Prompts(),
              std::vector<std::string>{"The folder " + folder +
                                       " cannot be found. Please choose another folder (or cancel)"});
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(tray().Visible());
}

TEST_F(SaveFlow, PicturesAlreadyThereAreAskedAboutAndTheUsersFilesStay) {
    PutPicturePage();
    const std::string folder = site("web");
    // A pictures folder already holding the user's files triggers a question; the rfind at 0
    // checks only the start of its text.
    fs::create_directories(folder + "/pictures");
    for (const char* name : {"test.txt", "old.jpg"}) {
        FILE* f = std::fopen((folder + "/pictures/" + name).c_str(), "wb");
        std::fputs("the user's", f);
        std::fclose(f);
    }
    OpenTray(folder);
    Type("index.htm", "pictures");
    // Cancel writes no page; OK on the next try saves and leaves both user files byte for byte.
    ui().msgBoxAnswers = {platform::vbCancel};
    tray().CommandWebpageSave_Click();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(
        ui().msgBoxes[0].prompt.rfind("The subfolder 'pictures' you have chosen for the pictures exists", 0),
        0u);
    EXPECT_FALSE(fs::exists(folder + "/index.htm"));

    ui().msgBoxAnswers = {platform::vbOK};
    tray().CommandWebpageSave_Click();
    EXPECT_TRUE(fs::exists(folder + "/index.htm"));
    EXPECT_EQ(Read(folder + "/pictures/test.txt"), "the user's");
    EXPECT_EQ(Read(folder + "/pictures/old.jpg"), "the user's");
}

TEST_F(SaveFlow, ExitYesWithoutATargetOpensTheTrayWhoseCancelKeepsTheProgram) {
    PutPicturePage();
    const std::string folder = site("web");
    writeFile("DirInUse_webpage.txt", folder + "\r\n");
    // Exit with no save target: Yes opens the tray and sets QuitAfterSave to 1; Cancel closes the
    // tray and resets it to 0.
    ui().msgBoxAnswers = {platform::vbYes};
    form().Quit_Click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Save webpage before exit?"});
    EXPECT_TRUE(tray().Visible());
    EXPECT_EQ(S().QuitAfterSave, 1);
    tray().CommandSaveWebCancel_Click();
    EXPECT_FALSE(tray().Visible());
    EXPECT_EQ(S().QuitAfterSave, 0);

    // A later save through the tray does not end the program.
    form().SaveAs_Click();
    Type("index.htm", "pictures");
    tray().CommandWebpageSave_Click();
    EXPECT_TRUE(fs::exists(folder + "/index.htm"));
    EXPECT_FALSE(ui().ended);

    // Exit, Yes, then the tray's Save ends it.
    S().PageModified = 1;
    S().SavePageName.clear();
    // Yes answers the exit question, and OK the existing pictures folder made by the save above;
    // this save then ends the program.
    ui().msgBoxAnswers = {platform::vbYes, platform::vbOK};
    form().Quit_Click();
    Type("second.htm", "pictures");
    tray().CommandWebpageSave_Click();
    EXPECT_TRUE(fs::exists(folder + "/second.htm"));
    EXPECT_TRUE(ui().ended);
}

// However the tray is left (Esc or Cancel, also after Exit opened it a second time), the menus
// come back as they were before it opened and the quit that waited for the save is dropped.
TEST_F(SaveFlow, LeavingTheTrayGivesBackTheMenusAndDropsTheQuit) {
    struct Case {
        const char* name;
        bool esc;
    };
    const Case cases[] = {{"Esc", true}, {"Cancel", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts the fixture, so every loop pass begins from a fresh editor.
        TearDown();
        SetUp();
        PutPicturePage();
        const std::string folder = site(c.name);
        writeFile("DirInUse_webpage.txt", folder + "\r\n");
        Form1& f = form();
        f.UndoToZero.setEnabled(true);
        f.Undo.setEnabled(true);
        f.Redo.setEnabled(false);
        ui().msgBoxAnswers = {platform::vbYes, platform::vbYes};
        f.Quit_Click();
        // One pass of the main loop greys the menus while the tray shows; the pass after leaving
        // must give them back.
        app::Main_Loop_Pass();  // the loop greys the menus while the tray shows
        ASSERT_TRUE(tray().Visible());
        ASSERT_FALSE(f.File.Enabled());
        // Exit is clicked again with the tray open; the second Yes reopens it, and QuitAfterSave
        // stays 1.
        f.Quit_Click();  // Exit is still at hand: the tray opens again
        ASSERT_EQ(S().QuitAfterSave, 1);

        if (c.esc) {
            // Key code 27 is Escape, sent to the tray as a key press.
            int key = 27, shift = 0;
            tray().KeyDown(key, shift);
        } else {
            tray().CommandSaveWebCancel_Click();
        }
        EXPECT_FALSE(tray().Visible());
        EXPECT_EQ(S().QuitAfterSave, 0);
        app::Main_Loop_Pass();
        // These menus return enabled, and Redo stays disabled as it was before.
        for (platform::Menu* m : {&f.File, &f.Preview, &f.Options, &f.UndoToZero, &f.Undo})
            EXPECT_TRUE(m->Enabled()) << m->Caption();
        EXPECT_FALSE(f.Redo.Enabled());

        // A later save keeps the program and gives the menus back again.
        f.SaveAs_Click();
        app::Main_Loop_Pass();
        Type("index.htm", "pictures");
        tray().CommandWebpageSave_Click();
        EXPECT_TRUE(fs::exists(folder + "/index.htm"));
        EXPECT_FALSE(ui().ended);
        EXPECT_TRUE(f.File.Enabled());
        EXPECT_TRUE(f.Undo.Enabled());
    }
}

TEST_F(SaveFlow, AFailedWriteIsReportedTheFlagStaysAndExitStays) {
    PutPicturePage();
    // The page's name is taken by a folder: the page cannot be written there.
    const std::string folder = site("web");
    // A folder named index.htm blocks the write: one message naming that path, PageModified kept,
    // the tray open and no end despite QuitAfterSave.
    fs::create_directories(folder + "/index.htm");
    OpenTray(folder);
    Type("index.htm", "pictures");
    S().QuitAfterSave = 1;
    tray().CommandWebpageSave_Click();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_NE(ui().msgBoxes[0].prompt.find(folder + "/index.htm"), std::string::npos);
    EXPECT_EQ(S().PageModified, 1);
    EXPECT_TRUE(tray().Visible());
    EXPECT_FALSE(ui().ended);
    tray().CommandSaveWebCancel_Click();

    // With the target set, Exit -> Yes saves in place; a failure keeps the program.
    S().PageFolder = folder;
    S().SavePageName = "index.htm";
    S().SavePagePath = folder + "/index.htm";
    S().PicturesFolderName = "pictures";
    ui().msgBoxAnswers = {platform::vbYes};
    form().Quit_Click();
    EXPECT_EQ(S().PageModified, 1);
    EXPECT_FALSE(ui().ended);

    // And once it can be written, the same Exit saves and ends.
    fs::remove(folder + "/index.htm");
    ui().msgBoxAnswers = {platform::vbYes};
    form().Quit_Click();
    EXPECT_EQ(S().PageModified, 0);
    EXPECT_TRUE(fs::is_regular_file(folder + "/index.htm"));
    EXPECT_TRUE(ui().ended);
}

TEST_F(SaveFlow, SaveWithoutATargetOpensTheTrayAndCancelPutsEverythingBack) {
    PutPicturePage();
    // A previous target exists, but Save opens the tray because SavePagePath is empty; the tray is
    // prefilled with the old name.
    S().PageFolder = "/old";
    S().SavePageName = "old.htm";
    S().PicturesFolderName = "pics";
    S().UseUploadFolder = 1;
    form().Undo.setEnabled(true);
    form().Save_Click();
    EXPECT_TRUE(tray().Visible());
    EXPECT_EQ(tray().TextSaveWebpageName.Text(), "old.htm");

    form().Undo.setEnabled(false);
    // These flags and do_load.txt mimic a load, new page and quit waiting on the save.
    S().PageLoadRequested = 1;
    S().NewPageAfterSave = 1;
    S().QuitAfterSave = 1;
    writeFile("do_load.txt", "");
    tray().Dir1.setPath(workDir());
    Type("new.htm", "pictures");
    // Refused for the program folder, the save clears PageFolder and UseUploadFolder.
    tray().CommandWebpageSave_Click();  // refused: the program folder
    EXPECT_TRUE(S().PageFolder.empty());
    EXPECT_EQ(S().UseUploadFolder, 0);

    // Cancel restores the four target values from before the tray, clears all three waiting flags,
    // deletes do_load.txt and re-enables Undo.
    tray().CommandSaveWebCancel_Click();
    EXPECT_EQ(S().PageFolder, "/old");
    EXPECT_EQ(S().SavePageName, "old.htm");
    EXPECT_EQ(S().PicturesFolderName, "pics");
    EXPECT_EQ(S().UseUploadFolder, 1);
    EXPECT_EQ(S().PageLoadRequested, 0);
    EXPECT_EQ(S().NewPageAfterSave, 0);
    EXPECT_EQ(S().QuitAfterSave, 0);
    EXPECT_FALSE(exists("do_load.txt"));
    EXPECT_TRUE(form().Undo.Enabled());
    EXPECT_FALSE(tray().Visible());
}

TEST_F(SaveFlow, AfterNewTheTraysSaveStartsTheProgramAgain) {
    PutPicturePage();
    // With a new page waiting, the save launches exactly one shell and ends the program.
    S().NewPageAfterSave = 1;
    OpenTray(site("web"));
    Type("index.htm", "pictures");
    tray().CommandWebpageSave_Click();
    EXPECT_TRUE(fs::exists(sites_ / "web/index.htm"));
    EXPECT_EQ(ui().shells.size(), 1u);
    EXPECT_TRUE(ui().ended);
}

// After Load the tray's Save asks for the page to load; Cancel there stays with the page just
// saved, and a later save through the tray starts nothing.
TEST_F(SaveFlow, AfterLoadTheTraysSaveThenCancelInTheOpenDialogStaysWithTheSavedPage) {
    PutPicturePage();
    S().PageModified = 1;
    writeFile("DirInUse_webpage.txt", site("web") + "\r\n");
    // Answers Load's "save first?" question, so Load opens the tray with NewPageAfterSave set.
    ui().msgBoxAnswers.push_back(platform::vbYes);  // "Save webpage before starting a new one?"
    form().LoadWebpage_Click();
    ASSERT_EQ(S().NewPageAfterSave, 1);
    ASSERT_TRUE(tray().Visible());
    Type("index.htm", "pictures");
    tray().CommandWebpageSave_Click();
    EXPECT_TRUE(fs::exists(sites_ / "web/index.htm"));
    // After the save, one Open dialog follows; with no file taken from it, nothing launches,
    // nothing ends, and both waiting flags clear.
    ASSERT_EQ(ui().dialogs.size(), 1u);
    EXPECT_EQ(ui().dialogs[0].kind, platform::DialogKind::Open);
    EXPECT_TRUE(ui().shells.empty());
    EXPECT_FALSE(ui().ended.has_value());
    EXPECT_EQ(S().PageLoadRequested, 0);
    EXPECT_EQ(S().NewPageAfterSave, 0);
    EXPECT_FALSE(exists("do_load.txt"));
    // The editor stays on the saved page: its path plus one blank.
    EXPECT_EQ(form().Caption(), std::string(sites_ / "web/index.htm") + " ");

    // A later save into web2 starts nothing, since the load is no longer waiting.
    OpenTray(site("web2"));
    Type("index.htm", "pictures");
    tray().CommandWebpageSave_Click();
    EXPECT_TRUE(fs::exists(sites_ / "web2/index.htm"));
    EXPECT_TRUE(ui().shells.empty());
    EXPECT_FALSE(ui().ended.has_value());
}

TEST_F(SaveFlow, TheFileListOptionsSwitchThePattern) {
    form().SaveAs_Click();
    // The two list options exclude each other: choosing one clears the other and switches the
    // pattern between "*.*" and the web-page patterns.
    tray().OptionSeeAllFiles.setValue(true);
    EXPECT_EQ(tray().File1.Pattern(), "*.*");
    EXPECT_FALSE(tray().OptionSeeWebs.Value());
    tray().OptionSeeWebs.setValue(true);
    EXPECT_EQ(tray().File1.Pattern(), "*.htm;*.html;*.shtml");
    EXPECT_FALSE(tray().OptionSeeAllFiles.Value());
}

}  // namespace
}  // namespace kelvo::test

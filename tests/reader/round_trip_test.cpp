// A page built on the headless editor, saved as a page with its picture folder and exported as
// an archive, then loaded into a fresh editor: the newest step and the files the reader hands
// on hold what the page held.

#include <filesystem>
#include <set>

#include "content/rtf_to_html.h"
#include "editing/editing.h"
#include "forms/forms.h"
#include "output/mht_export.h"
#include "output/saved_page.h"
#include "page/header_info.h"
#include "reader/fixtures.h"
#include "reader/reader.h"
#include "reader/reader_p.h"
#include "snapshots/snapshots.h"
#include "shared/state.h"
#include "shared/file_ops.h"
#include "shared/record_file.h"
#include "shared/vbstring.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

// Header texts with characters of Windows-1252 and beyond it, as typed into the header panel.
const std::string Title = "R&D <Caf\xc3\xa9> 'home' \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x8e\x89";
const std::string Description = "first line\r\nit's the second \xe2\x80\x94 M\xc3\xbcller \xf0\x9f\x8e\x89";
const std::string Keywords = "a&b, c, \xe6\xbc\xa2\xe5\xad\x97";

class RoundTrip : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        outDir = workDir() + "_out";
        std::filesystem::create_directories(outDir);
        gif = readFile("transparent.gif");
        sun = readFile("crosshatch16.gif");
    }
    void TearDown() override {
        std::filesystem::remove_all(outDir);
        EditorFixture::TearDown();
    }
    void Place(platform::Control& c, float l, float t, float w, float h) {
        c.setVisible(true);
        c.Move(l, t, w, h);
    }
    // The page saved with its pictures in `pictures`: a folder beside it, or a web address whose
    // copies go into "for upload".
    void BuildPage(const std::string& pictures = "My pictures", int upload = 0) {
        Form1& f = form();
        f.TextPageTitle.setTextUtf8(Title);
        f.TextPageDescription.setTextUtf8(Description);
        f.TextKeywords.setTextUtf8(Keywords);
        f.CheckPageScrollbar.setValue(1);
        page::Save_Header_Info();
        S().PageBackgroundColour = 0x0080FF;
        writeFile("wallpaper/my tile.gif", gif);
        writeFile("pictures/1_a_sun set.gif", sun);
        writeFile("pictures/2_a_caf\xc3\xa9.gif", gif);
        f.Pic.Load(1);
        Place(*f.Pic.at(1), 600, 300, 1500, 900);
        f.Pic.Load(2);
        Place(*f.Pic.at(2), 3000, 150, 450, 300);
        S().PicCount = 2;
        for (int i = 1; i <= static_cast<int>(rtfs.size()); ++i) {
            f.RTB.Load(i);
            Place(*f.RTB.at(i), 150, 1800.f + 900.f * i, 3000, 600);
            writeFile("RTFs/" + std::to_string(i) + ".rtf", rtfs[static_cast<std::size_t>(i - 1)]);
            writeFile("RTFs/" + std::to_string(i) + ".htm",
                      editing::Text_Box_Page(content::RTF_To_HTML(rtfs[static_cast<std::size_t>(i - 1)],
                                                                  content::kTextElementOptions)));
        }
        rtf = rtfs.back();
        S().TextCount = static_cast<int16_t>(rtfs.size());
        const std::vector<std::string> records = {
            WriteRecord({"same browser", "example.com/a b.htm"}),
            WriteRecord({"different browser", links_[0]}), WriteRecord({"email", "me@example.com"}),
            WriteRecord({"popup", links_[1], 1, 0, 0, 0, 0, 1, 1, "10", "20", "300", "200"})};
        for (int i = 1; i <= 4; ++i) {
            f.Hotspot.Load(i);
            Place(*f.Hotspot.at(i), 450.f * i, 4500, 900, 600);
            writeFile("hotspots/" + std::to_string(i) + ".txt", records[static_cast<std::size_t>(i - 1)]);
        }
        S().HotspotCount = 4;
        snapshots::Take_Snapshot();
        const std::string step = "snapshots/" + std::to_string(S().UndoMax) + "/";
        for (const char* list : {"pictures.txt", "texts.txt", "hotspots.txt"})
            lists[list] = readFile(step + list);
        for (int i = 1; i <= 4; ++i) {
            const std::string record = "hotspots/" + std::to_string(i) + ".txt";
            links[record] = readFile(step + record);
        }
        header = readFile("header/description.txt") + readFile("header/title.txt") +
                 readFile("header/keywords.txt");

        S().PageFolder = outDir;
        S().SavePageName = "my page.htm";
        S().SavePagePath = outDir + "/my page.htm";
        S().PicturesFolderName = pictures;
        S().UseUploadFolder = upload;
        ASSERT_TRUE(output::Write_Upload_Page());
        ASSERT_TRUE(output::Write_MHT_Archive(outDir + "/my page.mht"));
    }
    // A fresh editor, as after a restart, in a working area that holds the shipped pictures and
    // the files the last run `left` (the recovery archive after a crash, the restart marker).
    void FreshEditor(const std::set<std::string>& left = {}) {
        ReleaseAllForms();
        pump();
        for (const auto& e : std::filesystem::directory_iterator(workDir())) {
            const std::string name = e.path().filename().string();
            if (name != "transparent.gif" && name != "crosshatch16.gif" && name != "green.bmp" &&
                !left.count(name))
                std::filesystem::remove_all(e.path());
        }
        S().reset();
        form();
        activate();
    }
    void Load(const std::string& file) { loadPage(outDir + "/" + file, outDir); }
    // The page's texts typed: their RTF as the editor writes it.
    void TypeTexts(const std::vector<std::string>& texts) {
        typed = texts;
        rtfs.clear();
        ASSERT_TRUE(form().RTBReal.Load(99));
        for (const auto& text : typed) {
            form().RTBReal.at(99)->setText(text);
            rtfs.push_back(form().RTBReal.at(99)->TextRTF());
        }
        form().RTBReal.Unload(99);
    }
    // `loaded`: the path of the file the page came from.
    void ExpectThePage(const std::string& loaded) {
        SCOPED_TRACE(loaded);
        for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
        // The pictures came whole, under their own names.
        EXPECT_EQ(readFile("download/sun set.gif"), sun);
        EXPECT_EQ(readFile("download/caf\xc3\xa9.gif"), gif);
        EXPECT_EQ(readFile("download/my tile.gif"), gif);
        EXPECT_EQ(readFile("download/transparent.gif"), gif);
        EXPECT_EQ(S().WallpaperFileName, path("download/my tile.gif"));
        // Header, colour and scroll bar.
        EXPECT_EQ(readFile("header/description.txt") + readFile("header/title.txt") +
                      readFile("header/keywords.txt"),
                  header);
        EXPECT_EQ(form().TextPageTitle.TextUtf8(), Title);
        EXPECT_EQ(form().TextPageDescription.TextUtf8(), Description);
        EXPECT_EQ(form().TextKeywords.TextUtf8(), Keywords);
        EXPECT_EQ(S().PageBackgroundColour, 0x0080FF);
        EXPECT_EQ(form().CheckPageScrollbar.Value(), 1);
        // One step, the elements where they were.
        EXPECT_EQ(S().PageLoadPending, 0);
        const std::string step = "snapshots/" + std::to_string(S().UndoMax) + "/";
        for (const auto& [list, bytes] : lists) EXPECT_EQ(readFile(step + list), bytes) << list;
        // Link records, pictures and the wallpaper as the page had them.
        for (int i = 1; i <= 4; ++i) {
            const std::string record = "hotspots/" + std::to_string(i) + ".txt";
            EXPECT_EQ(readFile(step + record), links[record]) << record;
        }
        EXPECT_EQ(readFile(step + "pictures/1_a_sun set.gif"), sun);
        EXPECT_EQ(readFile(step + "pictures/2_a_caf\xc3\xa9.gif"), gif);
        EXPECT_EQ(readFile(step + "wallpaper/my tile.gif"), gif);
        // Every text's RTF went to the editor, the last hotspot's link to the dialog, decoded.
        EXPECT_EQ(readFile("temp.rtf"), rtf);
        for (std::size_t i = 0; i < typed.size(); ++i) {
            const auto* editor = form().RTBReal.at(static_cast<int>(i + 1));
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->Text(), typed[i]);
        }
        EXPECT_EQ(form().LabelHotspotCallBoxTitle.Caption(), "HOTSPOT(4) CALL");
        EXPECT_TRUE(form().OptionPopup.Value());
        EXPECT_EQ(form().TextHotspotLink.Text(), links_[1]);
        EXPECT_EQ(form().CheckToolbar.Value(), 1);
        EXPECT_EQ(form().CheckLocation.Value(), 0);
        EXPECT_EQ(form().CheckResizable.Value(), 1);
        EXPECT_EQ(form().TextPopupHeight.Text(), "200");
        EXPECT_EQ(form().Caption(), loaded + " ");
    }

    // The links of the second hotspot (a new browser window) and of the fourth (a popup), as
    // Windows-1252 bytes.
    std::string links_[2] = {"r&d.htm", "it's.htm"};
    // The texts' RTF, and (when the test typed them) their texts.
    std::vector<std::string> typed;
    std::vector<std::string> rtfs = {
        Lines({"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}", "\\f0 Hello --> there\\par", "}"})};
    std::string outDir, gif, sun, rtf, header;
    std::map<std::string, std::string> lists, links;
};

TEST_F(RoundTrip, SavedPageWithItsPictureFolder) {
    BuildPage();
    FreshEditor();
    Load("my page.htm");
    ExpectThePage(outDir + "/my page.htm");
    EXPECT_EQ(S().SavePageName, "my page.htm");
    EXPECT_EQ(S().PicturesFolderName, "My pictures");
}

TEST_F(RoundTrip, Archive) {
    BuildPage();
    FreshEditor();
    Load("my page.mht");
    ExpectThePage(outDir + "/my page.mht");
    EXPECT_EQ(S().SavePageName, "my page.htm");
    EXPECT_EQ(S().PicturesFolderName, "pictures");
}

// A page and an archive whose CR LF line ends were converted again (CR CR LF) load as the pages
// they were.
TEST_F(RoundTrip, LineEndsConvertedTwiceLoadAsThePage) {
    BuildPage();
    for (const char* file : {"my page.htm", "my page.mht"}) {
        const std::string twice = std::string("twice ") + file;
        WriteWholeFile(outDir + "/" + twice, Replace(readFile(outDir + "/" + file), "\r\n", "\r\r\n"));
        FreshEditor();
        Load(twice);
        ExpectThePage(outDir + "/" + twice);
    }
}

// A user's text whose lines look like the page's own lines: a block line of each kind, the
// ends of the page and of a comment. Each road back (the saved page, the archive, the recovery
// archive after a crash) gives every text, picture and hotspot back as it was.
TEST_F(RoundTrip, TextsHoldingLinesOfThePageLoadBackTheSame) {
    const std::string looksLikeAPicture =
        "<div id='picture1a' style='background-image:url(file:///tmp/x/elsewhere.gif);position:absolute;"
        "z-index:1;visibility:visible; left:1px;top:1px;width:1px;height:1px;font-size:1px;'></div>";
    const std::string looksLikeAHotspot =
        "<div id='hotspot9' style='cursor:hand;position:absolute;z-index:3;left:1px;top:1px;width:1px;"
        "height:1px;'>";
    TypeTexts({"HTML, for instance:\r\n<div>hello</div>\r\n" + looksLikeAPicture + "\r\n" +
                   looksLikeAHotspot +
                   "\r\n<a href='x.htm'><img name='transparent' SRC='transparent.gif'>\r\n</div>\r\n</a>\r\n"
                   "</body>\r\n</html>\r\n-->\r\n// -->\r\n<!--\r\n</div>",
               "The text after it"});
    BuildPage();
    for (const char* file : {"my page.htm", "my page.mht"}) {
        FreshEditor();
        Load(file);
        ExpectThePage(outDir + "/" + file);
    }
    FreshEditor({"_output.mht"});
    ExpectThePage(workDir() + "/_output.mht");
}

// Characters beyond ASCII in a text and in links: the archive writes them as references, and
// each road gives them back as the page held them.
TEST_F(RoundTrip, CharactersBeyondAsciiLoadBackTheSame) {
    TypeTexts({"Caf\xe9 cr\xe8me br\xfbl\xe9" "e \x80"});
    links_[0] = "www.caf\xe9.com/cr\xe8me \x80 \x81.htm";
    links_[1] = "br\xfbl\xe9" "e\x93.htm";
    BuildPage();
    for (const char* file : {"my page.htm", "my page.mht"}) {
        FreshEditor();
        Load(file);
        ExpectThePage(outDir + "/" + file);
    }
}

// A page saved for upload to an address holding a user name and password, loaded back: the save
// tray's picture box shows the address without them, and a Save As that leaves the box as shown
// saves the page with the address whole.
TEST_F(RoundTrip, TheSaveTrayShowsAnUploadAddressWithoutItsPassword) {
    const std::string web = "http://user:secret@127.0.0.1:18771", shown = "http://127.0.0.1:18771";
    BuildPage(web, 1);
    FreshEditor();
    Load("my page.htm");
    ExpectThePage(outDir + "/my page.htm");
    Form3& tray = Forms().Form3();
    EXPECT_EQ(tray.TextSavePicturePath.Text(), shown);
    EXPECT_EQ(S().PicturesFolderName, web);

    writeFile("DirInUse_webpage.txt", outDir + "\r\n");
    form().SaveAs_Click();
    EXPECT_EQ(tray.TextSavePicturePath.Text(), shown);
    ui().msgBoxAnswers = {platform::vbOK, platform::vbYes};  // the web address taken; overwrite
    tray.CommandWebpageSave_Click();
    EXPECT_EQ(S().PageModified, 0);
    EXPECT_EQ(S().PicturesFolderName, web);
    EXPECT_NE(ReadWholeFile(outDir + "/my page.htm").value_or("").find("url(" + web + "/sun%20set.gif)"),
              std::string::npos);
}

// The tray keeps the whole address behind its box for as long as the box shows it: Save As onto the
// page that is there, No to "Overwrite?" (which empties the page file settings), another name, the
// box left as shown, Save: the page is saved with the address whole, and no window showed the
// password.
TEST_F(RoundTrip, OverwriteNoThenAnotherNameKeepsTheUploadAddressWhole) {
    const std::string web = "http://user:secret@127.0.0.1:18771", shown = "http://127.0.0.1:18771";
    BuildPage(web, 1);
    FreshEditor();
    Load("my page.htm");
    writeFile("DirInUse_webpage.txt", outDir + "\r\n");
    form().SaveAs_Click();
    Form3& tray = Forms().Form3();
    ui().msgBoxAnswers = {platform::vbOK, platform::vbNo};  // the web address taken; not overwritten
    tray.CommandWebpageSave_Click();
    EXPECT_EQ(S().PicturesFolderName, "");
    EXPECT_TRUE(tray.Visible());
    EXPECT_EQ(tray.TextSavePicturePath.Text(), shown);

    tray.TextSaveWebpageName.setText("other page.htm");
    ui().msgBoxAnswers = {platform::vbOK, platform::vbOK};  // the web address taken; "for upload" used
    tray.CommandWebpageSave_Click();
    EXPECT_FALSE(tray.Visible());
    EXPECT_EQ(S().PageModified, 0);
    EXPECT_EQ(S().PicturesFolderName, web);
    EXPECT_EQ(form().Caption(), outDir + "/other page.htm ");
    const std::string saved = ReadWholeFile(outDir + "/other page.htm").value_or("");
    EXPECT_NE(saved.find("url(" + web + "/sun%20set.gif)"), std::string::npos);
    EXPECT_EQ(saved.find("url(" + shown), std::string::npos);
    ASSERT_GE(ui().msgBoxes.size(), 2u);
    EXPECT_EQ(ui().msgBoxes[1].prompt, "The file my page.htm already exists. Overwrite?");
    for (const auto& m : ui().msgBoxes) EXPECT_EQ(m.prompt.find("secret"), std::string::npos) << m.prompt;
}

// Load Webpage asks for the page, then starts the editor again, which loads it. Cancel leaves
// the editor with its page; a file the new editor refuses brings back the page that was there
// from its recovery archive.
TEST_F(RoundTrip, ALoadThatLoadsNothingKeepsThePage) {
    TypeTexts({"Hello"});
    BuildPage();
    S().PageModified = 1;
    ui().msgBoxAnswers.push_back(platform::vbNo);  // to "Save webpage before starting a new one?"
    form().LoadWebpage_Click();
    EXPECT_TRUE(ui().shells.empty());
    EXPECT_EQ(ui().dialogs.size(), 1u);
    EXPECT_NE(form().Pic.at(2), nullptr);
    EXPECT_EQ(S().SavePageName, "my page.htm");
    ui().dialogs.clear();
    ui().msgBoxes.clear();

    WriteWholeFile(outDir + "/other.htm", "<html><body>not ours</body></html>\r\n");
    platform::ScriptedInteraction::DialogAnswer chosen;
    chosen.fileName = outDir + "/other.htm";
    ui().dialogAnswers.push_back(chosen);
    ui().msgBoxAnswers.push_back(platform::vbNo);
    form().LoadWebpage_Click();
    ASSERT_EQ(ui().shells.size(), 1u);
    EXPECT_TRUE(exists("_output.mht"));
    ui().msgBoxes.clear();
    FreshEditor({"_output.mht", "do_load.txt", "DirInUse_load.txt"});
    EXPECT_EQ(ui().dialogs.size(), 1u);
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt, reader::NotCompatibleMessage);
    ui().msgBoxes.clear();
    ExpectThePage(workDir() + "/_output.mht");
    EXPECT_TRUE(exists("_output.mht"));
}

TEST_F(RoundTrip, ARefusedFileKeepsThePage) {
    BuildPage();
    writeFile("picture_download_list.txt", "x");
    const std::string before = readFile("_output.htm");
    WriteWholeFile(outDir + "/other.htm", "<html><body>not ours</body></html>\r\n");
    Load("other.htm");
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt, reader::NotCompatibleMessage);
    EXPECT_EQ(readFile("_output.htm"), before);
    EXPECT_FALSE(exists("picture_download_list.txt"));
    EXPECT_NE(form().Pic.at(1), nullptr);
}

}  // namespace
}  // namespace kelvo::test

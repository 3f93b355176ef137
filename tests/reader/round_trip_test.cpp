// A page built on the headless editor, saved as a page with its picture folder and exported as
// an archive, then loaded into a fresh editor: the newest step and the files the reader hands
// on hold what the page held.

#include <filesystem>

#include "forms/forms.h"
#include "output/mht_export.h"
#include "output/saved_page.h"
#include "page/header_info.h"
#include "reader/fixtures.h"
#include "reader/reader.h"
#include "reader/reader_p.h"
#include "snapshots/snapshots.h"
#include "shared/state.h"
#include "shared/vbfile.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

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
    void BuildPage() {
        Form1& f = form();
        f.TextPageTitle.setText("R&D <Caf\xe9> 'home'");
        f.TextPageDescription.setText("first line\r\nit's the second");
        f.TextKeywords.setText("a&b, c");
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
        f.RTB.Load(1);
        Place(*f.RTB.at(1), 150, 2400, 3000, 600);
        rtf = Lines({"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}", "\\f0 Hello --> there\\par", "}"});
        writeFile("RTFs/1.rtf", rtf);
        writeFile("RTFs/1.htm", Lines({"1", "2", "3", "4", "5", "6", "<BODY>",
                                       "<font face=\"Arial\">Hello</font>", "</BODY>", "</HTML>"}));
        S().TextCount = 1;
        const std::vector<std::string> records = {
            WriteRecord({"same browser", "example.com/a b.htm"}),
            WriteRecord({"different browser", "r&d.htm"}), WriteRecord({"email", "me@example.com"}),
            WriteRecord({"popup", "it's.htm", 1, 0, 0, 0, 0, 1, 1, "10", "20", "300", "200"})};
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
        S().PicturesFolderName = "My pictures";
        S().UseUploadFolder = 0;
        ASSERT_TRUE(output::Write_Upload_Page());
        ASSERT_TRUE(output::Write_MHT_Archive(outDir + "/my page.mht"));
    }
    // A fresh editor in an empty working area, as after a restart.
    void FreshEditor() {
        ReleaseAllForms();
        pump();
        for (const auto& e : std::filesystem::directory_iterator(workDir())) {
            const std::string name = e.path().filename().string();
            if (name != "transparent.gif" && name != "crosshatch16.gif" && name != "green.bmp")
                std::filesystem::remove_all(e.path());
        }
        S().reset();
        form();
        activate();
    }
    void Load(const std::string& file) {
        S().LoadPagePath = outDir + "/" + file;
        S().LoadPageFolder = outDir;
        S().PageLoadPending = 1;
        reader::Load_Webpage();
        S().ExportQuietly = 0;
        S().PageModified = 1;
        reader::Set_Save_Defaults_From_Loaded_Page();
        S().PageLoadPending = 0;
    }
    void ExpectThePage(const std::string& file) {
        SCOPED_TRACE(file);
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
        EXPECT_EQ(form().TextPageTitle.Text(), "R&D <Caf\xe9> 'home'");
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
        // The text's RTF went to the editor, the last hotspot's link to the dialog, decoded.
        EXPECT_EQ(readFile("temp.rtf"), rtf);
        EXPECT_EQ(form().LabelHotspotCallBoxTitle.Caption(), "HOTSPOT(4) CALL");
        EXPECT_TRUE(form().OptionPopup.Value());
        EXPECT_EQ(form().TextHotspotLink.Text(), "it's.htm");
        EXPECT_EQ(form().CheckToolbar.Value(), 1);
        EXPECT_EQ(form().CheckLocation.Value(), 0);
        EXPECT_EQ(form().CheckResizable.Value(), 1);
        EXPECT_EQ(form().TextPopupHeight.Text(), "200");
        EXPECT_EQ(form().Caption(), outDir + "/" + file + " ");
    }

    std::string outDir, gif, sun, rtf, header;
    std::map<std::string, std::string> lists, links;
};

TEST_F(RoundTrip, SavedPageWithItsPictureFolder) {
    BuildPage();
    FreshEditor();
    Load("my page.htm");
    ExpectThePage("my page.htm");
    EXPECT_EQ(S().SavePageName, "my page.htm");
    EXPECT_EQ(S().PicturesFolderName, "My pictures");
}

TEST_F(RoundTrip, Archive) {
    BuildPage();
    FreshEditor();
    Load("my page.mht");
    ExpectThePage("my page.mht");
    EXPECT_EQ(S().SavePageName, "my page.htm");
    EXPECT_EQ(S().PicturesFolderName, "pictures");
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

// Working areas with names and fields a user or a loaded page may bring: file names holding
// '\', '*', "..", quotes, '&' and control characters, link and place texts that try to end
// their attribute, text elements that look like the writer's own lines, and full disks.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <map>
#include <set>

#include "output/escape.h"
#include "output/mht_export.h"
#include "output/page_writer.h"
#include "output/saved_page.h"
#include "output_fixture.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/line_reader.h"
#include "shared/paths.h"
#include "support/small_disk.h"

namespace kelvo::output::testing {
namespace {

// Every file below `folder`, as relative path -> bytes.
std::map<std::string, std::string> Tree(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files[fs::relative(it->path(), folder).string()] = ReadBytes(it->path());
    return files;
}

// Picture file names a folder on Linux may hold, with their own name as the page's reference
// writes it.
struct HostileName {
    const char* file;
    const char* reference;
};
const HostileName Pictures[] = {
    {"1_a_back\\slash.png", "back%5Cslash.png"},
    {"2_a_d\\..\\..\\..\\..\\payload.png", "d%5C..%5C..%5C..%5C..%5Cpayload.png"},
    {"3_a_..png", "..png"},
    {"4_a_*.png", "*.png"},
    {"5_a_it's \"q\".png", "it%27s%20%22q%22.png"},
    {"6_a_a&copy.png", "a%26copy.png"},
    {"7_a_R&amp;D.png", "R%26amp;D.png"},
    {"8_a_tab\there\x01.png", "tab%09here%01.png"},
    {"9_a_line\r\nbreak.png", "line%0D%0Abreak.png"},
};

// Snapshot 4 of a page whose wallpaper and pictures carry hostile names, beside decoys outside
// the working area that a name turned into a path or a pattern would reach.
class HostileArea : public WorkingArea {
protected:
    void SetUp() override {
        WorkingArea::SetUp();
        S().UndoIndex = 4;
        Put("transparent.gif", "GIF89a hotspot");
        std::string list;
        for (int i = 1; i <= 9; ++i) {
            list += std::to_string(i) + ",0,0,150,150\r\n";
            Put("snapshots/4/pictures/" + std::string(Pictures[i - 1].file), "picture " + std::to_string(i));
        }
        Put("snapshots/4/pictures.txt", list);
        Put("snapshots/4/wallpaper/" + Wallpaper, "the wallpaper");
        Put("snapshots/4/hotspots.txt", "1,0,0,150,150\r\n");
        Put("snapshots/4/hotspots/1.txt", "\"same browser\",\"a.htm\"\r\n");
        // Left in the working wallpaper folder and in temp by an earlier page and export.
        Put("wallpaper/" + Wildcard, "an earlier wallpaper");
        Put("temp/" + Wildcard, "an earlier part");
        WriteBytes(Root() / "payload.png", "outside the working area");
        WriteBytes(Root() / "victims/a.txt", "a victim");
        WriteBytes(Root() / "victims/b.gif", "a victim");
        site_ = Root() / "site";
        fs::create_directories(site_);
        S().PageFolder = site_.string();
        S().SavePageName = "index.htm";
        S().SavePagePath = (site_ / "index.htm").string();
        S().PicturesFolderName = "my pics";
    }
    // Everything outside the working area and the page's folder stays as it was.
    void ExpectNothingOutsideTouched() {
        auto outside = Tree(Root());
        std::erase_if(outside, [](const auto& f) {
            return f.first.starts_with("My App/") || f.first.starts_with("site/");
        });
        const std::map<std::string, std::string> expected = {{"payload.png", "outside the working area"},
                                                             {"victims/a.txt", "a victim"},
                                                             {"victims/b.gif", "a victim"}};
        EXPECT_EQ(outside, expected);
    }

    inline static const std::string Wallpaper = "d\\..\\..\\..\\..\\payload.gif";
    inline static const std::string Wildcard = "d\\..\\..\\..\\..\\victims\\*";
    fs::path site_;
};

TEST_F(HostileArea, WorkingPageReferencesEachFileByItsWholeName) {
    ASSERT_TRUE(Write_Output_Page());
    const std::string page = Get("_output.htm");
    const std::string folder = AppUrl() + "/snapshots/4/pictures/";
    for (int i = 1; i <= 9; ++i) {
        const std::string encoded = PageUrlEncode(Pictures[i - 1].file);
        EXPECT_NE(page.find("<div id='picture" + std::to_string(i) + "a' style='background-image:url(" +
                            folder + encoded + ");"),
                  std::string::npos)
            << Pictures[i - 1].file;
    }
    EXPECT_NE(page.find("background='wallpaper/d%5C..%5C..%5C..%5C..%5Cpayload.gif'"), std::string::npos);
    // The working wallpaper folder holds the snapshot's wallpaper alone; the earlier file named
    // like a pattern went, and nothing else.
    EXPECT_EQ(Tree(App("wallpaper")), (std::map<std::string, std::string>{{Wallpaper, "the wallpaper"}}));
    EXPECT_EQ(page.find('\x01'), std::string::npos);
    ExpectNothingOutsideTouched();
}

TEST_F(HostileArea, SavedPageCopiesEachPictureUnderItsOwnNameIntoThePictureFolder) {
    ASSERT_TRUE(Write_Upload_Page());
    const std::string page = ReadBytes(site_ / "index.htm");
    std::map<std::string, std::string> expected = {{Wallpaper, "the wallpaper"},
                                                   {"transparent.gif", "GIF89a hotspot"}};
    for (int i = 1; i <= 9; ++i) {
        const auto& p = Pictures[i - 1];
        EXPECT_NE(page.find("url(my%20pics/" + std::string(p.reference) + ");"), std::string::npos) << p.file;
        expected[PictureOwnName(p.file)] = "picture " + std::to_string(i);
    }
    EXPECT_NE(page.find("background='my%20pics/d%5C..%5C..%5C..%5C..%5Cpayload.gif'"), std::string::npos);
    EXPECT_NE(page.find("SRC='my%20pics/transparent.gif'"), std::string::npos);
    EXPECT_EQ(Tree(site_ / "my pics"), expected);
    ExpectNothingOutsideTouched();
}

TEST_F(HostileArea, ArchiveCarriesEachPictureUnderItsOwnName) {
    ASSERT_TRUE(Write_MHT_Archive(App("out.mht").string()));
    const std::string archive = Get("out.mht");
    for (const auto& p : Pictures) {
        const std::string name = p.reference;
        EXPECT_NE(archive.find("url(cid:" + name + ");"), std::string::npos) << p.file;
        EXPECT_NE(archive.find("Content-ID: <" + name + ">\r\nContent-Location: file://" + name + "\r\n"),
                  std::string::npos)
            << p.file;
    }
    EXPECT_NE(archive.find("background='cid:d%5C..%5C..%5C..%5C..%5Cpayload.gif'"), std::string::npos);
    // The earlier part named like a pattern went, alone.
    EXPECT_FALSE(fs::exists(App("temp") / Wildcard));
    EXPECT_EQ(Tree(App("temp")).size(), 11u);
    ExpectNothingOutsideTouched();
}

// Fields that are not HTML: each is escaped for the script string and the attribute it sits
// in, so that no page line is ended or split by it.
using FieldEscapes = WorkingArea;

TEST_F(FieldEscapes, LinksPlacesAndFolderNamesCannotEndTheirAttribute) {
    S().UndoIndex = 2;
    Put("snapshots/2/hotspots.txt", "1,0,0,150,150\r\n2,0,0,150,150\r\n3,0,0,150,150\r\n4,0,0,150,150\r\n");
    const struct {
        const char* record;
        const char* anchor;
    } cases[] = {
        {"\"popup\",\"it's.htm\",0,0,0,0,0,0,0,\"(document.body.dataset.x='ran')\",\"10\",\"300\",\"x\"",
         "<a href='#' onClick=javascript:popup('it\\x27s.htm','1','no','no','no','no','no','no','no',"
         "0,10,300,0);return&#32;false;>"},
        {"\"popup\",\"x\nautofocus onfocus=alert(1)\f\",0,0,0,0,0,0,0,\"1\n2\",\"\f3\",\"4 \",\" 5\"",
         "<a href='#' onClick=javascript:popup('x\\x0Aautofocus\\x20onfocus\\x3Dalert(1)\\x0C','2','no',"
         "'no','no','no','no','no','no',0,0,4,5);return&#32;false;>"},
        {"\"same browser\",\"a.htm' onmouseover='x\r\n\"",
         "<a href='a.htm&#39; onmouseover=&#39;x&#13;&#10;'>"},
        {"\"popup\",\"a\\',alert(1),'&#39;<b>\",0,0,0,0,0,0,0,\"0\",\"0\",\"0\",\"0\"",
         "<a href='#' onClick=javascript:popup('a\\x5C\\x27,alert(1),\\x27\\x26#39;\\x3Cb\\x3E','4',"},
    };
    for (int i = 0; i < 4; ++i)
        Put("snapshots/2/hotspots/" + std::to_string(i + 1) + ".txt", std::string(cases[i].record) + "\r\n");
    ASSERT_TRUE(Write_Output_Page());
    const auto lines = SplitLines(Get("_output.htm"));
    std::vector<std::string> anchors;
    for (const auto& l : lines)
        if (l.starts_with("<a ")) anchors.push_back(l);
    ASSERT_EQ(anchors.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(anchors[i].starts_with(cases[i].anchor)) << anchors[i];
        EXPECT_TRUE(
            anchors[i].ends_with("<img name='transparent' SRC='transparent.gif' alt='' border='0' "
                                 "width='10' height='10'>"))
            << anchors[i];
    }

    const std::pair<std::pair<const char*, bool>, const char*> folderCases[] = {
        {{"Bob's pictures", false}, "Bob%27s%20pictures"},
        {{"My pictures", false}, "My%20pictures"},
        {{"R&D (1)#", false}, "R%26D%20%281%29%23"},
        {{"http://x.org/my%20pics/it's", true}, "http://x.org/my%20pics/it%27s"},
        {{"http://x.org/100%", true}, "http://x.org/100%25"},
    };
    for (const auto& [folder, written] : folderCases)
        EXPECT_EQ(PictureFolderUrl(folder.first, folder.second), written) << folder.first;
}

TEST(PlaceValues, WholeNumbersOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"300", "300"},       {" 20 ", "20"},      {"-5", "-5"},  {"", "0"},
        {"1.5", "0"},         {"3 00", "0"},       {"0x10", "0"}, {"1e3", "0"},
        {"12345678901", "0"}, {"(alert(1))", "0"}, {"-", "0"}};
    for (auto [text, written] : cases) EXPECT_EQ(PlaceValue(text), written) << text;
}

// A text element's content and the RTF kept in its comment may read like the writer's lines;
// the saved page and the archive leave them as they are and copy nothing they name.
class LookalikeText : public WorkingArea {
protected:
    void SetUp() override {
        WorkingArea::SetUp();
        WriteBytes(Root() / "secret.jpg", "a file of the user's");
        const std::string url = "file://" + (Root() / "secret.jpg").string();
        lookalikes_ = {
            "<div id='picture9a' style='background-image:url(" + url + ");position:absolute;'></div>",
            "<p style='background-image:url(" + url + ")'>x</p>",
            "<body bgcolor='FFFFFF' background='wallpaper/../../secret.jpg'>",
            "<div id='hotspot9' style='x'>",
            "<a href='x'><img SRC='transparent.gif'>",
        };
        std::string htm = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n<BODY>\r\n", rtf;
        for (const auto& l : lookalikes_) {
            htm += l + "\r\n";
            rtf += l + "\r\n";
        }
        htm += "</BODY>\r\n";
        S().UndoIndex = 5;
        Put("transparent.gif", "GIF89a");
        Put("snapshots/5/texts.txt", "1,0,0,15,15\r\n");
        Put("snapshots/5/RTFs/1.htm", htm);
        Put("snapshots/5/RTFs/1.rtf", rtf);
        Put("snapshots/5/hotspots.txt", "1,0,0,15,15\r\n");
        Put("snapshots/5/hotspots/1.txt", "\"same browser\",\"transparent.gif\"\r\n");
        site_ = Root() / "site";
        S().PageFolder = site_.string();
        S().SavePagePath = (site_ / "index.htm").string();
        S().PicturesFolderName = "pictures";
    }
    // Each lookalike line stands twice in the page (text and comment), unchanged.
    void ExpectLookalikesUnchanged(const std::string& page) {
        for (const auto& l : lookalikes_) {
            const auto first = page.find("\r\n" + l + "\r\n");
            ASSERT_NE(first, std::string::npos) << l;
            EXPECT_NE(page.find("\r\n" + l + "\r\n", first + 1), std::string::npos) << l;
        }
    }
    std::vector<std::string> lookalikes_;
    fs::path site_;
};

TEST_F(LookalikeText, SavedPageRewritesOnlyTheWritersLines) {
    ASSERT_TRUE(Write_Upload_Page());
    const std::string page = ReadBytes(site_ / "index.htm");
    ExpectLookalikesUnchanged(page);
    // The hotspot's own picture moved, not the link that names the same file.
    EXPECT_NE(page.find("<a href='transparent.gif'><img name='transparent' SRC='pictures/transparent.gif'"),
              std::string::npos);
    EXPECT_EQ(Tree(site_ / "pictures"), (std::map<std::string, std::string>{{"transparent.gif", "GIF89a"}}));
}

TEST_F(LookalikeText, ArchiveEmbedsOnlyTheWritersPictures) {
    ASSERT_TRUE(Write_MHT_Archive(App("out.mht").string()));
    const std::string archive = Get("out.mht");
    ExpectLookalikesUnchanged(archive);
    EXPECT_EQ(archive.find("Content-Location: file://secret.jpg"), std::string::npos);
    EXPECT_EQ(archive.find("YSBmaWxl"), std::string::npos);  // "a file" in base64
    EXPECT_NE(archive.find("Content-Location: file://transparent.gif"), std::string::npos);
}

// Full disks and missing folders: the older page, copies and archive stay whole, and the user
// is told.
class FullDisk : public SamplePage {
protected:
    void SetUp() override {
        SamplePage::SetUp();
        site_ = Root() / "site";
        fs::create_directories(site_);
        disk_ = std::make_unique<test::SmallDisk>(site_);
        WriteBytes(site_ / "index.htm", "the older page");
        WriteBytes(site_ / "pictures/sun set.jpg", "the older copy");
        WriteBytes(site_ / "page.mht", "the older archive");
        S().PageFolder = site_.string();
        S().SavePageName = "index.htm";
        S().SavePagePath = (site_ / "index.htm").string();
        S().PicturesFolderName = "pictures";
        // A picture too big for the room left.
        Put("snapshots/3/pictures/2_a_sun set.jpg", std::string(64 * 1024, 's'));
    }
    void TearDown() override {
        disk_.reset();
        SamplePage::TearDown();
    }
    std::map<std::string, std::string> Older() const {
        return {{"index.htm", "the older page"},
                {"pictures/sun set.jpg", "the older copy"},
                {"page.mht", "the older archive"}};
    }
    fs::path site_;
    std::unique_ptr<test::SmallDisk> disk_;
};

TEST_F(FullDisk, AFailedPictureCopyFailsTheSaveAndLeavesNoTruncatedCopy) {
    disk_->Fill(16 * 1024);
    const bool saved = Write_Upload_Page();
    disk_->Release();
    EXPECT_FALSE(saved) << disk_->how();
    ASSERT_EQ(Ui().msgBoxes.size(), 1u);
    EXPECT_NE(Ui().msgBoxes[0].prompt.find("sun set.jpg"), std::string::npos);
    auto left = Tree(site_);
    // Copies made before the failing one may stay; nothing older changed and nothing is cut.
    for (const auto& [name, bytes] : Older()) EXPECT_EQ(left[name], bytes) << name;
    for (const auto& [name, bytes] : left)
        EXPECT_TRUE(Older().count(name) || name == "pictures/x.jpg" || name == "pictures/my wall.gif")
            << name;
}

TEST_F(FullDisk, NoFileSlotsLeftRefusesTheSaveInsteadOfWritingInPlace) {
    if (!disk_->mounted()) GTEST_SKIP() << "no tmpfs: file slots cannot be filled";
    S().UndoIndex = 0;  // no pictures: the page is the only file to write
    // Room for bytes, none for a new file: only an in-place write could still go ahead.
    const std::string slots = (site_ / "slots").string();
    fs::create_directories(slots);
    for (int i = 0; i < 1000; ++i)
        if (!WriteWholeFile(slots + "/" + std::to_string(i), "")) break;
    const bool saved = Write_Upload_Page();
    fs::remove_all(slots);
    EXPECT_FALSE(saved);
    EXPECT_EQ(Ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ReadBytes(site_ / "index.htm"), "the older page");
}

TEST_F(FullDisk, AMissingPictureFolderIsCreated) {
    fs::remove_all(site_ / "pictures");
    ASSERT_TRUE(Write_Upload_Page());
    EXPECT_EQ(ReadBytes(site_ / "pictures/x.jpg"), XBytes);
    EXPECT_EQ(ReadBytes(site_ / "index.htm"), Golden("saved_relative.htm"));
}

TEST_F(FullDisk, APictureFolderThatCannotBeMadeFailsTheSave) {
    fs::remove_all(site_ / "pictures");
    WriteBytes(site_ / "pictures", "a file where the folder should be");
    EXPECT_FALSE(Write_Upload_Page());
    ASSERT_EQ(Ui().msgBoxes.size(), 1u);
    EXPECT_NE(Ui().msgBoxes[0].prompt.find("could not be created"), std::string::npos);
    EXPECT_EQ(ReadBytes(site_ / "index.htm"), "the older page");
}

TEST_F(FullDisk, TheExportFailsAndKeepsTheOlderArchive) {
    disk_->Fill(16 * 1024);
    const bool written = Write_MHT_Archive((site_ / "page.mht").string());
    disk_->Release();
    EXPECT_FALSE(written) << disk_->how();
    EXPECT_TRUE(Ui().msgBoxes.empty()) << "the Export command tells the user, not the writer";
    EXPECT_EQ(Tree(site_), Older());
}

TEST_F(FullDisk, TheBackgroundArchiveFailsSilentlyAndKeepsTheOlderArchive) {
    disk_->Fill(16 * 1024);
    Start_MHT_Archive((site_ / "page.mht").string());
    const bool written = Finish_MHT_Archive();
    disk_->Release();
    EXPECT_FALSE(written) << disk_->how();
    EXPECT_TRUE(Ui().msgBoxes.empty());
    EXPECT_TRUE(Ui().dialogs.empty());
    EXPECT_EQ(Tree(site_), Older());
}

TEST_F(FullDisk, AnExportIntoAMissingFolderFailsAndMakesNoFolder) {
    const fs::path folder = Root() / "no such folder";
    EXPECT_FALSE(Write_MHT_Archive((folder / "page.mht").string()));
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace kelvo::output::testing

// Loads that do not take all of their page: what was left out is said once, in the load's one
// message, and the page itself is kept whole, where the message says; a load that finds no room in
// the working area is not stored at all. Picture names that are no UTF-8 still load.

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "editing/editing.h"
#include "output/base64.h"
#include "output/mht_export.h"
#include "reader/fixtures.h"
#include "reader/loopback_server.h"
#include "reader/reader.h"
#include "reader/reader_p.h"
#include "support/bmp_bytes.h"
#include "support/editor_fixture.h"
#include "support/held_in_place.h"
#include "support/small_disk.h"

namespace kelvo::test {
namespace {

// A BMP of `w` x `h` pixels of one grey.
std::string GreyBmp(uint32_t w, uint32_t h) {
    return Bmp24Bytes(w, h, [](std::size_t) { return char(0x80); });
}

std::string Lines64(const std::string& bytes) { return output::Base64Lines(bytes); }

class LeftOut : public EditorFixture {
protected:
    void TearDown() override {
        reader::MachineMemory() = machineMemory;
        output::Finish_MHT_Archive();
        EditorFixture::TearDown();
    }
    // The recovery archive the last run left, brought back by the first activation.
    void Recover(const std::string& archive) {
        writeFile("_output.mht", archive);
        activate();
        output::Finish_MHT_Archive();
    }
    std::string keptAside() const {
        return "\r\n\r\nAll of it, as the page was, is kept as " + path("_output_not_loaded.mht") + ".";
    }
    // What the memory budget asks the machine, as it was before a test gave it a figure.
    const std::function<std::optional<std::int64_t>()> machineMemory = reader::MachineMemory();
};

// A page naming its picture in Windows-1252 (caf%E9.bmp, the file named by that byte, as another
// system wrote it), beside the page and in an archive: the picture is on the page, stored under
// its UTF-8 name.
TEST_F(LeftOut, PicturesNamedInWindows1252LoadUnderTheirUtf8Names) {
    const std::string bmp = GreyBmp(6, 4);
    const std::vector<std::string> blocks = {PictureLine(1, "pics/caf%E9.bmp", 10, 10, 6, 4)};
    const struct {
        const char* road;
        std::string file, bytes;
    } roads[] = {
        {"page", "caf.htm", Page(BodyLine(""), blocks)},
        {"archive", "caf.mht",
         Archive(Page(BodyLine(""), {PictureLine(1, "file://caf%E9.bmp", 10, 10, 6, 4)}),
                 {{"caf%E9.bmp", Lines64(bmp)}})},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        SetUp();
        writeFile("pics/caf\xe9.bmp", bmp);
        writeFile(r.file, r.bytes);
        loadPage(path(r.file), workDir());
        EXPECT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
        ASSERT_EQ(S().PicCount, 1);
        EXPECT_EQ(form().Pic(1).picture().widthPx(), 6);
        EXPECT_EQ(readFile("pictures/1_a_caf\xc3\xa9.bmp"), bmp);
    }
}

// The recovery archive of a page from elsewhere whose 40 picture parts hold no picture, with a
// wallpaper that is none, a damaged part and a PNG that does not decode: one message names them
// (the first twenty), the one picture that is a picture is the one picture on the page (the
// others' elements are kept empty), and the archive is kept whole beside before the page's step
// replaces it.
TEST_F(LeftOut, PartsThatAreNoPicturesAreSaidOnceAndTheArchiveIsKeptWhole) {
    const std::string gif = readFile("transparent.gif");
    std::vector<std::string> blocks = {PictureLine(1, "file://fine.gif"),
                                       PictureLine(2, "file://damaged.gif"),
                                       PictureLine(3, "file://broken.png"),
                                       PictureLine(4, "file://huge.gif")};
    std::vector<Part> parts = {{"fine.gif", Lines64(gif)},
                               {"damaged.gif", "R0lGOD*hAQ\r\n"},
                               {"broken.png", Lines64("\x89PNG\r\n\x1a\n no more")},
                               {"wall.gif", Lines64(std::string("GIF89a\x01\0\x01\0 and no more", 21))},
                               {"huge.gif", Lines64(std::string("GIF89a\xff\xff\xff\xff\0\0\0", 13))}};
    for (int i = 1; i <= 40; ++i) {
        const std::string name = "no" + std::to_string(i) + ".gif";
        blocks.push_back(PictureLine(4 + i, "file://" + name, 10 * i, 10));
        parts.push_back({name, Lines64("not a picture " + std::to_string(i))});
    }
    const std::string archive = Archive(Page(BodyLine("file://wall.gif"), blocks), parts);

    Recover(archive);

    std::string named = "wall.gif\r\ndamaged.gif\r\nbroken.png\r\nhuge.gif (it might be too big)";
    for (int i = 1; i <= 16; ++i) named += "\r\nno" + std::to_string(i) + ".gif";
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "These pictures of the webpage could not be read and were left out:\r\n" + named +
                  "\r\n... and 24 more." + keptAside());
    EXPECT_EQ(readFile("_output_not_loaded.mht"), archive);
    ASSERT_EQ(form().Pic.Indices().size(), 45u);
    EXPECT_FALSE(form().Pic(1).picture().empty());
    for (int i = 2; i <= 44; ++i) EXPECT_TRUE(form().Pic(i).picture().empty()) << i;
    const std::string listed = readFile("snapshots/1/pictures.txt");
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 44) << "the step lists every element:\n"
                                                                  << listed;
    EXPECT_EQ(S().WallpaperFileName, "");
    std::vector<std::string> stored;
    for (const auto& e : std::filesystem::directory_iterator(path("pictures")))
        stored.push_back(e.path().filename().string());
    EXPECT_EQ(stored, std::vector<std::string>{"1_a_fine.gif"});
    EXPECT_NE(readFile("_output.mht"), archive);
    EXPECT_TRUE(exists("_output.mht"));
}

// A picture that cannot be had, whatever the reason, keeps its element: an empty box at its place
// and size, which the step lists and Undo and Redo bring back as it was; the picture after it keeps
// its index. No page or archive written afterwards refers to a picture for the empty box.
TEST_F(LeftOut, APictureThatCannotBeHadKeepsItsElementAndLaterPicturesTheirIndex) {
    const std::string gif = readFile("transparent.gif"), bmp = GreyBmp(7, 5);
    const struct {
        const char* reason;
        std::string reference;
        std::vector<Part> parts;
        std::string said;
    } cases[] = {
        {"missing", "file://lost.gif", {}, "could not be read and were left out:\r\nlost.gif"},
        {"empty",
         "file://empty.gif",
         {{"empty.gif", ""}},
         "could not be read and were left out:\r\nempty.gif"},
        {"no picture",
         "file://no.gif",
         {{"no.gif", Lines64("not a picture")}},
         "could not be read and were left out:\r\nno.gif"},
        {"a PNG that does not decode",
         "file://broken.png",
         {{"broken.png", Lines64("\x89PNG\r\n\x1a\n no more")}},
         "could not be read and were left out:\r\nbroken.png"},
        {"a BMP that ends before its pixels",
         "file://cut.bmp",
         {{"cut.bmp", Lines64(GreyBmp(120, 60).substr(0, 64))}},
         "could not be read and were left out:\r\ncut.bmp"},
        {"a header claiming too much",
         "file://huge.gif",
         {{"huge.gif", Lines64(std::string("GIF89a\xff\xff\xff\xff\0\0\0", 13))}},
         "could not be read and were left out:\r\nhuge.gif (it might be too big)"},
        {"a name that is no plain file name",
         "file://..%2Fout.gif",
         {{"..%2Fout.gif", Lines64(gif)}},
         "not plain file names and were skipped:\r\n..%2Fout.gif"},
        // A name holding an '@' is shown whole: only an address has a login to leave out.
        {"a name with an '@' in it",
         "file://a%2Fme@2x.gif",
         {{"a%2Fme@2x.gif", Lines64(gif)}},
         "not plain file names and were skipped:\r\na%2Fme@2x.gif"},
        {"a Windows path with an '@' in it",
         "file://C:\\Users\\me@corp\\a.gif",
         {},
         "not plain file names and were skipped:\r\nC:\\Users\\me@corp\\a.gif"},
        {"an address with a login",
         "http://me:secret@example.com/a%2Fb.gif",
         {},
         "not plain file names and were skipped:\r\nhttp://example.com/a%2Fb.gif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        SetUp();
        std::vector<Part> parts = c.parts;
        parts.push_back({"first.gif", Lines64(gif)});
        parts.push_back({"third.bmp", Lines64(bmp)});
        Recover(Archive(Page(BodyLine(""), {PictureLine(1, "file://first.gif", 10, 10, 1, 1),
                                            PictureLine(2, c.reference, 40, 20, 30, 40),
                                            PictureLine(3, "file://third.bmp", 90, 10, 7, 5)}),
                        parts));

        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_NE(ui().msgBoxes[0].prompt.find(c.said), std::string::npos) << ui().msgBoxes[0].prompt;
        // As the user sees it, and after Undo and Redo: the empty box between the two pictures.
        const auto expectKept = [&](const char* seen) {
            SCOPED_TRACE(seen);
            ASSERT_EQ(form().Pic.Indices(), (std::vector<int>{0, 1, 2, 3}));
            EXPECT_FALSE(form().Pic(1).picture().empty());
            const platform::PictureBox& kept = form().Pic(2);
            EXPECT_TRUE(kept.Visible());
            EXPECT_TRUE(kept.picture().empty());
            EXPECT_EQ(std::vector<float>({kept.Left(), kept.Top(), kept.Width(), kept.Height()}),
                      std::vector<float>({600, 300, 450, 600}));
            EXPECT_EQ(form().Pic(3).picture().widthPx(), 7);
            EXPECT_EQ(S().PicCount, 3);
        };
        expectKept("loaded");
        form().Undo_Click();
        form().Redo_Click();
        expectKept("after Undo and Redo");
        EXPECT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_NE(readFile("snapshots/1/pictures.txt").find("\r\n2,600,300,450,600\r\n"), std::string::npos)
            << readFile("snapshots/1/pictures.txt");
        std::vector<std::string> stored;
        for (const auto& e : std::filesystem::directory_iterator(path("pictures")))
            stored.push_back(e.path().filename().string());
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, (std::vector<std::string>{"1_a_first.gif", "3_a_third.bmp"}));
        // The page and the recovery archive: the two pictures, no block for the empty box.
        output::Finish_MHT_Archive();
        for (const char* written : {"_output.htm", "_output.mht"}) {
            const std::string page = readFile(written);
            EXPECT_NE(page.find("<div id='picture3a'"), std::string::npos) << written;
            EXPECT_EQ(page.find("picture2a"), std::string::npos) << written;
        }
    }
}

// Whatever the recovery load leaves out, the page that was in the archive is kept whole beside,
// and the load's one message says where.
TEST_F(LeftOut, WhateverTheRecoveryLoadLeavesOutTheArchiveIsKeptWhole) {
    const std::string bmp = GreyBmp(300, 300);
    std::vector<std::string> pictures;
    for (int i = 1; i <= 3; ++i) pictures.push_back(PictureLine(i, "file://p.bmp", 10 * i, 10, 300, 300));
    const struct {
        const char* reason;
        std::function<void()> prepare;
        std::string archive;
    } cases[] = {
        {"memory", [] { reader::MachineMemory() = [] { return std::optional<std::int64_t>(1 << 20); }; },
         Archive(Page(BodyLine(""), pictures), {{"p.bmp", Lines64(bmp)}})},
        {"a link the editor refuses", [] {},
         Archive(Page(BodyLine(""), HotspotBlock(1, "<a href='nodot' target='_blank'>" + Img())), {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        SetUp();
        c.prepare();
        Recover(c.archive);
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_TRUE(ui().msgBoxes[0].prompt.ends_with(keptAside())) << ui().msgBoxes[0].prompt;
        EXPECT_EQ(readFile("_output_not_loaded.mht"), c.archive);
        EXPECT_NE(readFile("_output.mht"), c.archive);
        EXPECT_EQ(S().UndoMax, 1);
        reader::MachineMemory() = machineMemory;
    }
}

// Whatever stands where the archive would be kept (a folder, copies kept before, however many) is
// passed over: the archive is kept under the next free name, and no copy is replaced.
TEST_F(LeftOut, TheArchiveIsKeptUnderAFreeNameAndReplacesNoCopy) {
    const std::string archive =
        Archive(Page(BodyLine(""), HotspotBlock(1, "<a href='nodot' target='_blank'>" + Img())), {});
    const struct {
        const char* standing;
        std::function<void()> put;
        std::string kept;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directories(path("_output_not_loaded.mht/taken")); },
         "_output_not_loaded_2.mht"},
        {"999 copies",
         [&] {
             writeFile("_output_not_loaded.mht", "1");
             for (int n = 2; n <= 999; ++n)
                 writeFile("_output_not_loaded_" + std::to_string(n) + ".mht", std::to_string(n));
         },
         "_output_not_loaded_1000.mht"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standing);
        SetUp();
        c.put();
        Recover(archive);
        ASSERT_EQ(ui().msgBoxes.size(), 1u);
        EXPECT_TRUE(
            ui().msgBoxes[0].prompt.ends_with("All of it, as the page was, is kept as " + path(c.kept) + "."))
            << ui().msgBoxes[0].prompt;
        EXPECT_EQ(readFile(c.kept), archive);
        EXPECT_EQ(S().UndoMax, 1);
        if (exists("_output_not_loaded_999.mht")) {
            EXPECT_EQ(readFile("_output_not_loaded_999.mht"), "999");
        }
    }
}

// Should the archive not go aside (it is a mount point, which no rename moves), the page is not
// loaded and the archive stays as it was, said once; no way out of the editor replaces it.
TEST_F(LeftOut, AnArchiveThatCannotGoAsideIsNotReplaced) {
    const std::string archive =
        Archive(Page(BodyLine(""), HotspotBlock(1, "<a href='nodot' target='_blank'>" + Img())), {});
    writeFile("_output.mht", archive);
    HeldInPlace held(path("_output.mht"));
    if (!held.held()) GTEST_SKIP() << "holding a file in place needs root";

    activate();
    output::Finish_MHT_Archive();

    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "Kelvo could not bring back the page it had left: the working folder " + workDir() +
                  " could not take it (" + std::generic_category().message(EBUSY) +
                  ").\r\n\r\nThat page is still in " + path("_output.mht") +
                  ": copy it elsewhere, since the next change replaces it.\r\n\r\nThe editor goes on with an "
                  "empty page.");
    EXPECT_EQ(S().HotspotCount, 0);
    EXPECT_FALSE(exists("snapshots/1"));
    form().Quit_Click();
    EXPECT_TRUE(ui().ended.has_value());
    EXPECT_EQ(readFile("_output.mht"), archive);
}

// A working area on a small disk, which fills while a page loads.
class LoadOnASmallDisk : public EditorFixture {
protected:
    bool beforeForm1Loads() override {
        disk = MoveOntoSmallDisk(workDir(), {"transparent.gif", "crosshatch16.gif"});
        return true;
    }
    void TearDown() override {
        ForgetDisk();
        EditorFixture::TearDown();
    }
    void ForgetDisk() {
        reader::RebuildProgressShown() = nullptr;
        editing::Renderer() = nullptr;
        output::Finish_MHT_Archive();
        disk.reset();
    }
    std::unique_ptr<SmallDisk> disk;
};

// Wherever a load finds no room (the working pictures, hotspots, texts; the download folder, from
// the page's folder or the web), it is a load that could not be stored: one message, the page the
// editor had (the recovery archive) kept aside whole, the empty page.
TEST_F(LoadOnASmallDisk, WhereverTheLoadFindsNoRoomThePageIsKeptAsideAndSaidOnce) {
    // Room for a step's lists and for a hotspot's record, not for a picture.
    constexpr std::size_t Room = 32 * 1024;
    const std::string bmp = GreyBmp(120, 110);  // 40 KB
    ASSERT_GT(bmp.size(), Room);
    std::vector<std::string> pictures;
    for (int i = 1; i <= 3; ++i) pictures.push_back(PictureLine(i, "file://p" + std::to_string(i) + ".bmp"));
    std::vector<std::string> hotspots;
    for (int i = 1; i <= 3; ++i)
        for (const auto& l :
             HotspotBlock(i, "<a href='www.example.com/" + std::to_string(i) + ".htm'>" + Img()))
            hotspots.push_back(l);
    const std::vector<std::string> text = TextBlock(
        1, {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}", "\\pard text\\par", "}"}, 5, 5, 300, 200);
    LoopbackServer server;
    for (int i = 1; i <= 3; ++i) server.Set("/pics/w" + std::to_string(i) + ".bmp", {.body = bmp});
    std::vector<std::string> webPictures;
    for (int i = 1; i <= 3; ++i)
        webPictures.push_back(PictureLine(i, server.Base() + "/pics/w" + std::to_string(i) + ".bmp"));

    enum class When { RebuildStarts, BeforeTheLoad };
    const struct {
        const char* where;
        std::string chosen;  // a page chosen with Load Webpage; else the recovery archive comes back
        std::string page;
        When fills;
        std::size_t room = Room;
        std::size_t questions = 0;  // the download question
    } cases[] = {
        {"pictures", "",
         Archive(Page(BodyLine(""), pictures),
                 {{"p1.bmp", Lines64(bmp)}, {"p2.bmp", Lines64(bmp)}, {"p3.bmp", Lines64(bmp)}}),
         When::RebuildStarts},
        {"hotspots", "", Archive(Page(BodyLine(""), hotspots), {}), When::RebuildStarts, 0},
        {"RTFs", "", Archive(Page(BodyLine(""), text), {}), When::RebuildStarts},
        {"download, from the page's folder", "chosen.htm",
         Page(BodyLine(""), {PictureLine(1, "pics/p1.bmp"), PictureLine(2, "pics/p2.bmp")}),
         When::BeforeTheLoad},
        {"download, from the web", "chosen.htm", Page(BodyLine(""), webPictures), When::BeforeTheLoad, Room,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        if (&c != &cases[0]) {
            ForgetDisk();
            SetUp();
        }
        editing::Renderer() = [](const std::string&, const std::string&, int, int, int w, int h) {
            return std::optional(platform::Picture::Filled(w, h, 0xFFFFFF));
        };
        // The page the editor had, in the recovery archive a restart leaves.
        const std::string left = Archive(Page(BodyLine(""), {}, Head("left")), {});
        if (c.chosen.empty()) {
            writeFile("_output.mht", c.page);
        } else {
            writeFile("_output.mht", left);
            writeFile(c.chosen, c.page);
            writeFile("pics/p1.bmp", bmp);
            writeFile("pics/p2.bmp", bmp);
            writeFile("do_load.txt", path(c.chosen));
            for (std::size_t q = 0; q < c.questions; ++q) ui().msgBoxAnswers.push_back(platform::vbOK);
        }
        const std::string kept = readFile("_output.mht");
        if (c.fills == When::BeforeTheLoad)
            disk->Fill(c.room);
        else
            reader::RebuildProgressShown() = [this, room = c.room, filled = false](int, int) mutable {
                if (!filled) disk->Fill(room);
                filled = true;
            };

        activate();

        if (ui().msgBoxes.size() != 1 + c.questions) {
            ADD_FAILURE() << ui().msgBoxes.size() << " messages on the " << disk->how();
            for (const auto& m : ui().msgBoxes) ADD_FAILURE() << m.prompt;
            continue;
        }
        const std::string first = c.chosen.empty() ? "Kelvo could not bring back the page it had left"
                                                   : "Kelvo could not load " + path(c.chosen);
        EXPECT_EQ(
            ui().msgBoxes.back().prompt,
            first + ": the working folder " + workDir() + " could not take it (" +
                std::generic_category().message(disk->mounted() ? ENOSPC : EFBIG) + ").\r\n\r\n" +
                (c.chosen.empty() ? "That page" : "The page you left") + " is kept as " +
                path("_output_not_loaded.mht") +
                ": load it with Load Webpage once there is room.\r\n\r\nThe editor goes on with an empty "
                "page.");
        EXPECT_EQ(readFile("_output_not_loaded.mht"), kept);
        EXPECT_EQ(form().Pic.Indices(), std::vector<int>{0});
        EXPECT_EQ(form().Hotspot.Indices(), std::vector<int>{0});
        EXPECT_EQ(form().RTB.Indices(), std::vector<int>{0});
        EXPECT_EQ(S().UndoMax, 0);
        EXPECT_FALSE(exists("snapshots/1"));
    }
}

}  // namespace
}  // namespace kelvo::test

// Pastes while the working area's disk is full: a picture or a hotspot's link that cannot be
// written is not pasted (the user is told, the canvas, the working files and the steps stay as
// they were, a cut waits on); a text is shown and kept, and reaches the files once there is room.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clipboard_fixture.h"
#include "editing/editing.h"
#include "output/mht_export.h"
#include "shared/picture_header.h"
#include "support/small_disk.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

const std::string NotStored =
    "The last change could not be stored as an undo step (is the disk full?). Undo and the recovery copy "
    "of the page stay as they were. The change stays on the canvas and is stored with the next change or "
    "save, once there is room.";

class PasteOnAFullDisk : public test::ClipboardFixture {
protected:
    bool beforeForm1Loads() override {
        disk = test::MoveOntoSmallDisk(workDir(), {"transparent.gif", "crosshatch16.gif"});
        return true;
    }
    // The disk goes before the working area it is mounted on.
    void TearDown() override {
        editing::Renderer() = {};
        disk.reset();
        test::ClipboardFixture::TearDown();
    }

    void pasteOnCanvas(const char* kind) {
        S().ElementKind = kind;
        S().PasteX = 3000;
        S().PasteY = 1500;
        keyOnCanvas(Ctrl);
        keyOnCanvas(V);
    }
    // Every name in a folder of the working area, hidden ones too (a file written beside its
    // target and left behind would show here), sorted.
    std::vector<std::string> entries(const std::string& folder) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(path(folder), ec)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The recovery copy of the last step is written in the background: it lands first, so that
    // only what the test does next meets the full disk.
    void fillTheDisk() {
        output::Finish_MHT_Archive();
        disk->Fill(0);
    }
    std::vector<std::string> prompts() const {
        std::vector<std::string> out;
        for (const auto& m : const_cast<PasteOnAFullDisk*>(this)->ui().msgBoxes) out.push_back(m.prompt);
        return out;
    }
    std::string refused(const std::string& what, const char* folder) const {
        return "The " + what + " could not be written into " + path(folder) +
               " (is the disk full?), so it was not pasted.";
    }

    std::unique_ptr<test::SmallDisk> disk;
};

// Copied or cut, pasted on the canvas under each Save BMPs As choice: refused, and nothing of it
// is shown or written; a cut picture stays on the canvas, blank and marked, with its file, and
// the paste once there is room completes the cut.
TEST_F(PasteOnAFullDisk, APictureThatCannotBeWrittenIsNotPastedOnTheCanvas) {
    const struct {
        const char* name;
        const char* choice;
        int key;  // C or X
    } cases[] = {{"copied, BMP", "BMP", C},
                 {"copied, JPG", "JPG", C},
                 {"copied, PNG", "PNG", C},
                 {"cut, JPG", "JPG", X}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        setSaveBmpsAs(c.choice);
        addPicture(1, 0x0000C0);
        keyOnPic(1, Ctrl);
        keyOnPic(1, c.key);
        const int steps = S().UndoMax;
        const auto files = entries("pictures");
        fillTheDisk();
        ui().msgBoxes.clear();

        pasteOnCanvas("picture");

        EXPECT_EQ(prompts(), std::vector<std::string>{refused("picture", "pictures")}) << disk->how();
        EXPECT_FALSE(form().Pic.exists(2));
        EXPECT_EQ(entries("pictures"), files);
        EXPECT_EQ(S().UndoMax, steps);
        ASSERT_TRUE(form().Pic.exists(1));
        const platform::PictureBox& one = *form().Pic.at(1);
        EXPECT_TRUE(one.Visible());
        EXPECT_EQ(one.Left(), 300.f);
        if (c.key == X) {
            EXPECT_EQ(S().PictureCutPending, 1);
            EXPECT_TRUE(one.picture().empty());
            EXPECT_EQ(one.BackColor(), 0x0000FFu) << "still marked as cut";
        } else {
            EXPECT_EQ(one.picture().pixelBGR(0, 0), 0x0000C0);
        }

        disk->Release();
        ui().msgBoxes.clear();
        pasteOnCanvas("picture");
        EXPECT_EQ(prompts(), std::vector<std::string>{});
        const int made = c.key == X ? 1 : 2;
        ASSERT_TRUE(form().Pic.exists(made));
        EXPECT_EQ(form().Pic.at(made)->Left(), 3000.f);
        EXPECT_EQ(form().Pic.at(made)->picture().pixelBGR(0, 0), 0x0000C0);
        EXPECT_EQ(S().UndoMax, steps + 1);
        const std::string ext = c.choice == std::string("BMP")   ? ".bmp"
                                : c.choice == std::string("JPG") ? ".jpg"
                                                                 : ".png";
        const auto size = ReadPictureHeaderSize(path("pictures/" + std::to_string(made) + "_a_photo" + ext));
        ASSERT_TRUE(size.has_value()) << "the pasted picture's file";
        EXPECT_EQ(size->width, 40);
    }
}

// Pasted into a picture: refused, and the picture keeps what it showed and its file.
TEST_F(PasteOnAFullDisk, APictureThatCannotBeWrittenIsNotPastedIntoAPicture) {
    for (const char* choice : {"BMP", "JPG"}) {
        SCOPED_TRACE(choice);
        TearDown();
        SetUp();
        setSaveBmpsAs(choice);
        addPicture(1, 0x0000C0);
        platform::Clipboard::SetData(platform::Picture::Filled(20, 10, 0xC00000));
        const int steps = S().UndoMax;
        fillTheDisk();
        ui().msgBoxes.clear();

        keyOnPic(1, Ctrl);
        keyOnPic(1, V);

        EXPECT_EQ(prompts(), std::vector<std::string>{refused("picture", "pictures")}) << disk->how();
        const platform::PictureBox& one = *form().Pic.at(1);
        EXPECT_EQ(one.picture().pixelBGR(0, 0), 0x0000C0);
        EXPECT_EQ(one.Width(), 600.f);
        EXPECT_EQ(entries("pictures"), std::vector<std::string>{"1_a_photo.jpg"});
        EXPECT_EQ(readFile("pictures/1_a_photo.jpg"), "jpeg bytes");
        EXPECT_EQ(S().UndoMax, steps);
    }
}

// A copied hotspot whose link cannot be copied is not pasted: no hotspot without its link.
TEST_F(PasteOnAFullDisk, AHotspotWhoseLinkCannotBeWrittenIsNotPasted) {
    const std::string record = "\"same browser\",\"example.org\"\r\n";
    addHotspot(5, record);
    keyOnHotspot(5, Ctrl);
    keyOnHotspot(5, C);
    const int steps = S().UndoMax;
    fillTheDisk();
    ui().msgBoxes.clear();

    pasteOnCanvas("hotspot");

    EXPECT_EQ(prompts(), std::vector<std::string>{refused("hotspot's link", "hotspots")}) << disk->how();
    EXPECT_FALSE(form().Hotspot.exists(1));
    EXPECT_EQ(entries("hotspots"), std::vector<std::string>{"5.txt"});
    EXPECT_EQ(S().UndoMax, steps);

    disk->Release();
    ui().msgBoxes.clear();
    pasteOnCanvas("hotspot");
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    ASSERT_TRUE(form().Hotspot.exists(1));
    EXPECT_TRUE(form().Hotspot.at(1)->Visible());
    EXPECT_EQ(readFile("hotspots/1.txt"), record);
}

// A text is pasted as a commit on a full disk is made: shown from what was pasted, its files kept
// to be written once there is room, the user told; the clipboard still holds the whole text for
// the next paste.
TEST_F(PasteOnAFullDisk, APastedTextIsShownKeptAndWrittenOnceThereIsRoom) {
    std::vector<std::string> drawn;
    editing::Renderer() = [&](const std::string&, const std::string& page, int, int, int w, int h) {
        drawn.push_back(page);
        return std::optional<platform::Picture>(platform::Picture::Filled(w, h, 0xFFFFFF));
    };
    clipboard::TextEditors().Commit = [](int i) { Forms().Form1().RTBReal_DblClick(i); };
    addText(1, "Hello there");
    keyOnText(1, Ctrl);
    keyOnText(1, C);
    std::string rtf = platform::Clipboard::GetText(platform::vbCFRTF);
    while (!rtf.empty() && (rtf.back() == '\n' || rtf.back() == '\r')) rtf.pop_back();
    ASSERT_NE(rtf.find("Hello there"), std::string::npos);
    const int steps = S().UndoMax;
    fillTheDisk();
    ui().msgBoxes.clear();

    pasteOnCanvas("richtextbox");

    EXPECT_EQ(prompts(), std::vector<std::string>{NotStored}) << disk->how();
    ASSERT_TRUE(form().RTB.exists(2));
    EXPECT_TRUE(form().RTB.at(2)->Visible());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NE(drawn[0].find("Hello there"), std::string::npos) << drawn[0];
    EXPECT_EQ(platform::Clipboard::GetText(platform::vbCFRTF), rtf);
    EXPECT_EQ(entries("RTFs"), std::vector<std::string>{"1.rtf"}) << "text 2's files wait, none cut";
    EXPECT_EQ(S().UndoMax, steps);

    disk->Release();
    ui().msgBoxes.clear();
    snapshots::Take_Snapshot();
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_EQ(S().UndoMax, steps + 1);
    const std::string step = "snapshots/" + std::to_string(S().UndoMax) + "/";
    for (const std::string& folder : {std::string(), step}) {
        SCOPED_TRACE(folder);
        EXPECT_NE(readFile(folder + "RTFs/2.rtf").find("Hello there"), std::string::npos);
        EXPECT_NE(readFile(folder + "RTFs/2.htm").find("Hello there"), std::string::npos);
        EXPECT_TRUE(platform::LoadPicture(path(folder + "RTFs/2.bmp")).has_value());
    }
}

}  // namespace
}  // namespace kelvo

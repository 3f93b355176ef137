// A text committed while the working area's disk is full: the user is told, and what the canvas
// shows reaches the working files, the steps, the recovery copy and the saved page once there is
// room; a save that cannot store it says so and leaves the page marked as changed.
#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "editing_fixture.h"
#include "output/mht_export.h"
#include "platform/core/interaction.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* Second = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\pard second words\\par\r\n}\r\n";

const std::string NotStored =
    "The last change could not be stored as an undo step (is the disk full?). Undo and the recovery copy "
    "of the page stay as they were. The change stays on the canvas and is stored with the next change or "
    "save, once there is room.";

class CommitOnAFullDisk : public test::EditingFixture {
protected:
    bool beforeForm1Loads() override {
        // The area moves onto the small disk with the two small pictures the editor needs.
        std::vector<std::pair<std::string, std::string>> kept;
        for (const char* name : {"transparent.gif", "crosshatch16.gif"}) kept.emplace_back(name, readFile(name));
        for (const auto& e : fs::directory_iterator(workDir())) fs::remove_all(e.path());
        disk = std::make_unique<test::SmallDisk>(workDir());
        for (const auto& [name, bytes] : kept) writeFile(name, bytes);
        return true;
    }
    void TearDown() override {
        output::Finish_MHT_Archive();
        disk.reset();
        EditingFixture::TearDown();
    }

    // Text 1 committed with room, then text 2 committed on the full disk.
    void CommitTheSecondTextOnAFullDisk() {
        openText(1, 0, 0, 1800, 600, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\pard first\\par\r\n}\r\n");
        form().RTBReal_DblClick(1);
        ASSERT_EQ(S().UndoMax, 1);
        ui().msgBoxes.clear();
        disk->Fill(0);
        openText(2, 0, 900, 1800, 600, Second);
        form().RTBReal_DblClick(2);
    }

    // How the system names the disk's lack of room.
    std::string NoRoom() const { return std::generic_category().message(disk->mounted() ? ENOSPC : EFBIG); }

    std::vector<std::string> prompts() {
        std::vector<std::string> out;
        for (const auto& m : ui().msgBoxes) out.push_back(m.prompt);
        return out;
    }

    // The HTML between text 2's block opening and its close, as a page holds it.
    static std::string SecondBlock(const std::string& page) {
        const auto open = page.find("<div id='text2a'");
        if (open == std::string::npos) return "(no block)";
        const auto body = page.find("\r\n", open) + 2;
        return page.substr(body, page.find("</div>", body) - body);
    }

    // The text's three files in `folder` (the working area or a step) are whole.
    void ExpectWholeTextFiles(const std::string& folder) {
        SCOPED_TRACE(folder);
        EXPECT_NE(readFile(folder + "RTFs/2.rtf").find("second words"), std::string::npos);
        const std::string htm = readFile(folder + "RTFs/2.htm");
        EXPECT_NE(htm.find("second words"), std::string::npos);
        EXPECT_TRUE(htm.ends_with("</BODY>\r\n</HTML>\r\n"));
        const auto bmp = platform::LoadPicture(path(folder + "RTFs/2.bmp"));
        ASSERT_TRUE(bmp);
        EXPECT_EQ(bmp->widthPx(), calls.back().w);
        EXPECT_EQ(bmp->heightPx(), calls.back().h);
    }

    std::unique_ptr<test::SmallDisk> disk;
    test::TempDir sites;
};

// The user story: the text is shown, the user is told it is not stored; with room again, Save As
// writes a page whose block holds the text, and the files behind it are whole.
TEST_F(CommitOnAFullDisk, TheTextReachesThePageSavedOnceThereIsRoom) {
    CommitTheSecondTextOnAFullDisk();
    EXPECT_EQ(prompts(), std::vector<std::string>{NotStored}) << disk->how();
    EXPECT_TRUE(form().RTB(2).Visible());
    EXPECT_EQ(S().UndoMax, 1);

    disk->Release();
    ui().msgBoxes.clear();
    writeFile("DirInUse_webpage.txt", sites.path() + "\r\n");
    form().SaveAs_Click();
    Forms().Form3().TextSaveWebpageName.setText("page.htm");
    Forms().Form3().CommandWebpageSave_Click();

    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_EQ(S().PageModified, 0);
    std::string page;
    if (auto bytes = ReadWholeFile(sites / "page.htm")) page = *bytes;
    EXPECT_NE(SecondBlock(page).find("second words"), std::string::npos) << page;
    ExpectWholeTextFiles("");
    ExpectWholeTextFiles("snapshots/" + std::to_string(S().UndoIndex) + "/");
}

// With room again, the next change stores the text too: its step, the working page and the
// recovery copy hold it.
TEST_F(CommitOnAFullDisk, TheNextStepStoresTheTextOnceThereIsRoom) {
    CommitTheSecondTextOnAFullDisk();
    disk->Release();
    ui().msgBoxes.clear();
    form().RTB(1).Move(0, 1800, 1800, 600);
    snapshots::Take_Snapshot();
    ASSERT_TRUE(output::Finish_MHT_Archive());

    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_EQ(S().UndoMax, 2);
    ExpectWholeTextFiles("");
    ExpectWholeTextFiles("snapshots/2/");
    EXPECT_NE(SecondBlock(readFile("_output.htm")).find("second words"), std::string::npos);
    EXPECT_NE(readFile("_output.mht").find("second words"), std::string::npos);
}

// A save while the text still cannot be stored is refused with the reason, the page stays marked
// as changed and the page saved before stays as it was; with room, the same save writes the text.
TEST_F(CommitOnAFullDisk, ASaveWhileTheTextCannotBeStoredSaysSoAndKeepsTheOlderPage) {
    CommitTheSecondTextOnAFullDisk();
    S().PageFolder = sites.path();
    S().SavePageName = "page.htm";
    S().SavePagePath = sites / "page.htm";
    S().PicturesFolderName = "pictures";
    const std::string older = "an older page\r\n";
    std::ofstream(sites / "page.htm", std::ios::binary) << older;
    ui().msgBoxes.clear();

    form().Save_Click();
    EXPECT_EQ(prompts(),
              std::vector<std::string>{"The webpage was not saved: the last change could not be stored in the "
                                       "working folder " +
                                       workDir() + " (" + NoRoom() + "). Make room there, then save again."});
    EXPECT_EQ(S().PageModified, 1);
    EXPECT_EQ(ReadWholeFile(sites / "page.htm"), older);

    disk->Release();
    ui().msgBoxes.clear();
    form().Save_Click();
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_EQ(S().PageModified, 0);
    EXPECT_NE(SecondBlock(ReadWholeFile(sites / "page.htm").value_or("")).find("second words"),
              std::string::npos);
}

}  // namespace
}  // namespace kelvo

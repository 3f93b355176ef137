// The step folders on disk: folder removal, element list lines, flat copies that share
// unchanged files with the previous step, the refill of the work folders.
#include <gtest/gtest.h>

#include <memory>

#include "support/temp_dir.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "snapshots/snapshots.h"
#include "snapshots/step_store.h"

namespace kelvo::snapshots {
namespace {

namespace fs = std::filesystem;

class StepStore : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = std::make_unique<test::TempDir>();
        dir_ = temp_->path();
        ASSERT_FALSE(dir_.empty());
        ForgetSharedFiles();
    }
    void TearDown() override {
        temp_.reset();
        ForgetSharedFiles();
    }
    std::unique_ptr<test::TempDir> temp_;
    std::string at(const std::string& name) const { return (fs::path(dir_) / name).string(); }
    void put(const std::string& name, const std::string& bytes) const {
        fs::create_directories(fs::path(at(name)).parent_path());
        std::ofstream(at(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string get(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Copies work/<folder> into step/<folder> as one step would and puts it in place.
    void takeStep(int n, const std::string& folder) {
        const std::string build = at("build"), final = at("snapshots/" + std::to_string(n));
        fs::create_directories(fs::path(build) / folder);
        StepWriter writer(build, final);
        ASSERT_TRUE(writer.CopyFolder(at("work/" + folder), folder));
        fs::create_directories(at("snapshots"));
        fs::rename(build, final);
        writer.Commit();
        lastLinked_ = writer.linkedFiles();
    }
    std::string dir_;
    int lastLinked_ = 0;
};

TEST_F(StepStore, ElementRecordsAreFiveBareNumbersEndedByCrLf) {
    EXPECT_EQ(FormatElementRecord({3, 1200, 480, 2400, 1500}), "3,1200,480,2400,1500\r\n");
    EXPECT_EQ(FormatElementRecord({12, -30, 0, 45, 45.5f}), "12,-30,0,45,45.5\r\n");
}

TEST_F(StepStore, ListLinesOfTheWrongShapeAreSkippedAndCounted) {
    struct Case {
        const char* line;
        bool kept;
    };
    const Case cases[] = {
        {"3,1200,480,2400,1500", true},
        {"9999,0,0,0,0", false},     // above the count of its kind
        {"0,1,2,3,4", false},        // no element 0
        {"3,1200,480,2400", false},  // four items
        {"3,1200,480,2400,1500,7", false},
        {"\"3\",1200,480,2400,1500", false},
        {"3.5,1200,480,2400,1500", false},
        {"3,1200,480,-1,1500", false},  // a negative size
        {"3,1e40,480,2400,1500", false},
        {"", true},  // empty lines are no records and no damage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ElementList list = ParseElementList(std::string(c.line) + "\r\n", 20);
        const bool empty = std::string(c.line).empty();
        EXPECT_EQ(list.records.size(), c.kept && !empty ? 1u : 0u);
        EXPECT_EQ(list.badLines, c.kept ? 0 : 1);
    }
    const ElementList mixed = ParseElementList("1,0,0,10,10\r\njunk\r\n2,15,30,45,60\r\n", 20);
    ASSERT_EQ(mixed.records.size(), 2u);
    EXPECT_EQ(mixed.records[1].index, 2);
    EXPECT_EQ(mixed.records[1].top, 30);
    EXPECT_EQ(mixed.records[1].height, 60);
    EXPECT_EQ(mixed.badLines, 1);
}

TEST_F(StepStore, FolderTreeGoesWholeWithReadOnlyPartsAndManyEntries) {
    put("tree/a.txt", "a");
    put("tree/sub/deeper/b.txt", "b");
    fs::permissions(at("tree/sub/deeper/b.txt"), fs::perms::owner_read);
    fs::permissions(at("tree/sub/deeper"), fs::perms::owner_read | fs::perms::owner_exec);
    // More entries than a 16-bit count holds.
    fs::create_directories(at("tree/many"));
    for (int i = 0; i < 33000; ++i) std::ofstream(at("tree/many/" + std::to_string(i)));
    // A link to a folder outside: removed, never followed.
    put("outside/keep.txt", "keep");
    fs::create_directory_symlink(at("outside"), at("tree/link"));

    EXPECT_TRUE(Delete_Folder_Tree(at("tree")));
    EXPECT_FALSE(fs::exists(at("tree")));
    EXPECT_EQ(get("outside/keep.txt"), "keep");
    EXPECT_TRUE(Delete_Folder_Tree(at("never-there")));
}

TEST_F(StepStore, CopiesVisibleFilesOnlyAndLeavesOutTheNamedOne) {
    put("work/pictures/1_a_x.bmp", "x");
    put("work/pictures/clipboard.bmp", "pasted");
    put("work/pictures/Clipboard.bmp", "kept");
    put("work/pictures/.hidden", "h");
    put("work/pictures/sub/inner.bmp", "i");
    fs::create_directories(at("step/pictures"));
    StepWriter writer(at("step"), at("step"));
    ASSERT_TRUE(writer.CopyFolder(at("work/pictures"), "pictures", {std::string(PastedPictureName)}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(at("step/pictures"))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1_a_x.bmp", "Clipboard.bmp"}));
    EXPECT_EQ(get("step/pictures/Clipboard.bmp"), "kept");
    // A work folder that does not exist copies nothing and is no failure.
    EXPECT_TRUE(writer.CopyFolder(at("work/none"), "pictures"));
}

TEST_F(StepStore, AnUnchangedFileIsSharedAndOlderStepsSurviveEveryWriter) {
    put("work/pictures/1_a_big.bmp", std::string(100000, 'A'));
    put("work/pictures/2_a_other.bmp", "other");
    // Files settle before the first step, so the next step may share them.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    takeStep(1, "pictures");
    takeStep(2, "pictures");
    EXPECT_EQ(lastLinked_, 2) << "nothing changed: both files shared with step 1";
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(at("snapshots/1/pictures/1_a_big.bmp").c_str(), &a), 0);
    ASSERT_EQ(::stat(at("snapshots/2/pictures/1_a_big.bmp").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);

    // A writer rewriting in place (same size), one replacing by rename, one appending.
    std::ofstream(at("work/pictures/1_a_big.bmp"), std::ios::binary | std::ios::trunc)
        << std::string(100000, 'B');
    put("work/pictures/2_a_other.tmp", "renamed");
    fs::rename(at("work/pictures/2_a_other.tmp"), at("work/pictures/2_a_other.bmp"));
    takeStep(3, "pictures");
    std::ofstream(at("work/pictures/2_a_other.bmp"), std::ios::binary | std::ios::app) << "+";
    takeStep(4, "pictures");

    for (int n : {1, 2}) {
        EXPECT_EQ(get("snapshots/" + std::to_string(n) + "/pictures/1_a_big.bmp"), std::string(100000, 'A'));
        EXPECT_EQ(get("snapshots/" + std::to_string(n) + "/pictures/2_a_other.bmp"), "other");
    }
    EXPECT_EQ(get("snapshots/3/pictures/1_a_big.bmp"), std::string(100000, 'B'));
    EXPECT_EQ(get("snapshots/3/pictures/2_a_other.bmp"), "renamed");
    EXPECT_EQ(get("snapshots/4/pictures/2_a_other.bmp"), "renamed+");
}

TEST_F(StepStore, LinkRecordsAreNeverSharedAsThePasteRewritesThem) {
    put("work/hotspots/1.txt", "\"email\",\"a@example.org\"\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    takeStep(1, "hotspots");
    takeStep(2, "hotspots");
    EXPECT_EQ(lastLinked_, 0);
}

TEST_F(StepStore, RefillLeavesAWorkFileThatStillHoldsTheStepsBytes) {
    put("work/pictures/1_a_big.bmp", std::string(100000, 'A'));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    takeStep(1, "pictures");
    takeStep(2, "pictures");
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(at("work/pictures/1_a_big.bmp").c_str(), &before), 0);
    put("work/pictures/2_a_new.bmp", "new");
    ASSERT_TRUE(RefillWorkFolders(at("work"), at("snapshots/1")));
    ASSERT_EQ(::stat(at("work/pictures/1_a_big.bmp").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "unchanged: not copied again";
    EXPECT_FALSE(fs::exists(at("work/pictures/2_a_new.bmp")));
    // Changed in place since: the step's bytes come back.
    std::ofstream(at("work/pictures/1_a_big.bmp"), std::ios::binary | std::ios::trunc) << "changed";
    ASSERT_TRUE(RefillWorkFolders(at("work"), at("snapshots/1")));
    EXPECT_EQ(get("work/pictures/1_a_big.bmp"), std::string(100000, 'A'));
}

TEST_F(StepStore, RefillMakesTheWorkFoldersHoldExactlyTheStep) {
    put("work/RTFs/1.rtf", "new");
    put("work/RTFs/2.rtf", "not in the step");
    put("work/hotspots/1.txt", "link");
    put("snapshots/1/RTFs/1.rtf", "old");
    fs::create_directories(at("snapshots/1/hotspots"));
    ASSERT_TRUE(RefillWorkFolders(at("work"), at("snapshots/1")));
    EXPECT_EQ(get("work/RTFs/1.rtf"), "old");
    EXPECT_FALSE(fs::exists(at("work/RTFs/2.rtf")));
    EXPECT_FALSE(fs::exists(at("work/hotspots/1.txt")));
    // Step 0 has no folders: the work folders end empty.
    fs::create_directories(at("snapshots/0"));
    ASSERT_TRUE(RefillWorkFolders(at("work"), at("snapshots/0")));
    EXPECT_TRUE(fs::is_empty(at("work/RTFs")));
    // A refilled work file is a copy: writing it in place leaves the step alone.
    ASSERT_TRUE(RefillWorkFolders(at("work"), at("snapshots/1")));
    std::ofstream(at("work/RTFs/1.rtf"), std::ios::binary | std::ios::trunc) << "xyz";
    EXPECT_EQ(get("snapshots/1/RTFs/1.rtf"), "old");
}

// A work folder or a step folder that is a link to a folder outside (pictures kept on another
// disk): the link goes, the folder it names keeps every file, and the step's files land in a
// work folder of the program's own.
TEST_F(StepStore, RefillAndRemovalNeverFollowALink) {
    put("outside/mine.jpg", "mine");
    put("snapshots/1/pictures/1_a_x.bmp", "step");
    fs::create_directories(at("work"));
    fs::create_directory_symlink(at("outside"), at("work/pictures"));
    fs::create_directory_symlink(at("outside"), at("snapshots/2"));

    ASSERT_TRUE(RefillWorkFolders(at("work"), at("snapshots/1")));
    EXPECT_FALSE(fs::is_symlink(at("work/pictures")));
    EXPECT_EQ(get("work/pictures/1_a_x.bmp"), "step");
    EXPECT_TRUE(Delete_Folder_Tree(at("snapshots/2")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("snapshots/2"))));
    EXPECT_EQ(get("outside/mine.jpg"), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(at("outside")), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kelvo::snapshots

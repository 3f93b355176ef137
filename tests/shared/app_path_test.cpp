// The working area: where it is, and preparing it.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

class AppPathTest : public testing::Test {
protected:
    void TearDown() override { ResetAppPath(); }
};

TEST_F(AppPathTest, ChosenFromTheEnvironment) {
    EXPECT_EQ(ResolveAppPath("/k/home/", "/xdg", "/home/u"), "/k/home");
    EXPECT_EQ(ResolveAppPath("", "/xdg/", "/home/u"), "/xdg/kelvo");
    EXPECT_EQ(ResolveAppPath(nullptr, nullptr, "/home/u"), "/home/u/.local/share/kelvo");
    EXPECT_EQ(ResolveAppPath(nullptr, "", "/home/u/"), "/home/u/.local/share/kelvo");
}

TEST_F(AppPathTest, RelativeSettingsGiveAnAbsoluteArea) {
    // Picture URLs are built as file:// plus App.Path, so a relative area would point at the
    // wrong file; relative values are taken from the current folder.
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(ResolveAppPath("rel/area/", nullptr, "/home/u"), cwd + "/rel/area");
    EXPECT_EQ(ResolveAppPath(nullptr, "xdg", "/home/u"), cwd + "/xdg/kelvo");
    EXPECT_EQ(ResolveAppPath(nullptr, nullptr, nullptr), cwd + "/.local/share/kelvo");
    SetAppPath("rel");
    EXPECT_EQ(AppPath(), cwd + "/rel");
}

TEST_F(AppPathTest, JoinsNamesAndKeepsBackslashesInNames) {
    SetAppPath("/work/area/");
    EXPECT_EQ(AppPath(), "/work/area");
    EXPECT_EQ(AppPath("RTFs", "3.rtf"), "/work/area/RTFs/3.rtf");
    // A format's fixed path text is mapped by the caller; a listed name stays one leaf.
    EXPECT_EQ(AppPath(ToFsPath("download\\sea view.jpg")), "/work/area/download/sea view.jpg");
    EXPECT_EQ(AppPath(ToFsPath("\\_output.htm")), "/work/area/_output.htm");
    EXPECT_EQ(AppPath("wallpaper", "d\\..\\..\\payload.gif"), "/work/area/wallpaper/d\\..\\..\\payload.gif");
    EXPECT_EQ(AppPath("snapshots", "12", "pictures", "1_a_x.jpg"),
              "/work/area/snapshots/12/pictures/1_a_x.jpg");
}

TEST_F(AppPathTest, PrepareCreatesTheAreaAndCopiesMissingPictures) {
    test::TempDir res, home;
    ASSERT_TRUE(WriteWholeFile(res / "green.bmp", "BM green"));
    ASSERT_TRUE(WriteWholeFile(res / "transparent.gif", "GIF89a t"));
    ASSERT_TRUE(WriteWholeFile(res / "crosshatch16.gif", "GIF89a c"));
    SetAppPath(home / "deep/kelvo");
    ASSERT_TRUE(MkDirAll(home / "deep/kelvo"));
    ASSERT_TRUE(WriteWholeFile(home / "deep/kelvo/green.bmp", "changed"));
    ASSERT_TRUE(WriteWholeFile(home / "deep/kelvo/notes.txt", "user's own"));

    WorkingAreaReport rep = PrepareWorkingArea(res.path());
    EXPECT_TRUE(rep.ok);
    EXPECT_TRUE(rep.problems.empty());
    EXPECT_EQ(ReadWholeFile(AppPath("green.bmp")), "BM green");  // the program's picture, as it ships
    EXPECT_EQ(ReadWholeFile(AppPath("notes.txt")), "user's own");
    EXPECT_EQ(ReadWholeFile(AppPath("crosshatch16.gif")), "GIF89a c");
    EXPECT_EQ(ReadWholeFile(AppPath("transparent.gif")), "GIF89a t");

    SetAppPath(home / "fresh");
    EXPECT_TRUE(PrepareWorkingArea(res.path()).ok);
    EXPECT_TRUE(FileExists(AppPath("green.bmp")));
}

TEST_F(AppPathTest, PrepareReportsWhatFailed) {
    test::TempDir res, home;
    ASSERT_TRUE(WriteWholeFile(res / "green.bmp", "BM"));  // the two GIFs are missing
    SetAppPath(home / "area");
    WorkingAreaReport rep = PrepareWorkingArea(res.path());
    EXPECT_FALSE(rep.ok);
    EXPECT_EQ(rep.problems.size(), 2u);
    EXPECT_TRUE(FileExists(AppPath("green.bmp")));

    ASSERT_TRUE(WriteWholeFile(home / "blocker", "a file where the folder should go"));
    SetAppPath(home / "blocker/area");
    rep = PrepareWorkingArea(res.path());
    EXPECT_FALSE(rep.ok);
    ASSERT_EQ(rep.problems.size(), 1u);
}

// Bytes that differ from place to place, so that a copy cut anywhere or changed in one byte differs.
std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 31 + i / 251 + std::size_t(seed)) & 0xFF);
    return bytes;
}

bool HoldsScratchFiles(const std::string& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().starts_with(".kelvo-")) return true;
    return false;
}

// The first start on a disk too small for the shipped pictures leaves none of them cut; the next
// start with room gives the area each picture as it ships, and so does a start after one was
// changed by hand (cut, changed in its last byte, emptied).
TEST_F(AppPathTest, PrepareGivesTheAreaWholeShippedPicturesAfterAFullDiskAndMendsChangedOnes) {
    test::TempDir res, home;
    const std::vector<std::pair<std::string, std::string>> shipped = {
        {"green.bmp", Pattern(600 * 1024, 1)},
        {"transparent.gif", Pattern(40 * 1024, 2)},
        {"crosshatch16.gif", Pattern(40 * 1024, 3)}};
    for (const auto& [name, bytes] : shipped) ASSERT_TRUE(WriteWholeFile(res / name, bytes));
    const std::string area = home / "area";
    ASSERT_TRUE(MkDirAll(area));
    test::SmallDisk disk(area);
    SetAppPath(area);

    disk.Fill(300 * 1024);
    const WorkingAreaReport full = PrepareWorkingArea(res.path());
    EXPECT_FALSE(full.ok) << disk.how();
    ASSERT_FALSE(full.problems.empty());
    EXPECT_NE(full.problems.front().find("green.bmp"), std::string::npos) << full.problems.front();
    for (const auto& [name, bytes] : shipped) {
        const std::optional<std::string> held = ReadWholeFile(AppPath(name));
        EXPECT_TRUE(!held || *held == bytes) << name << " is cut to " << held->size() << " bytes";
    }
    EXPECT_FALSE(HoldsScratchFiles(area));

    disk.Release();
    const WorkingAreaReport roomy = PrepareWorkingArea(res.path());
    EXPECT_TRUE(roomy.ok);
    for (const auto& [name, bytes] : shipped) EXPECT_TRUE(ReadWholeFile(AppPath(name)) == bytes) << name;

    std::string changed = shipped[1].second;
    changed.back() = char(changed.back() ^ 1);
    ASSERT_TRUE(WriteWholeFile(AppPath("green.bmp"), shipped[0].second.substr(0, 300 * 1024)));
    ASSERT_TRUE(WriteWholeFile(AppPath("transparent.gif"), changed));
    ASSERT_TRUE(WriteWholeFile(AppPath("crosshatch16.gif"), ""));
    EXPECT_TRUE(PrepareWorkingArea(res.path()).ok);
    for (const auto& [name, bytes] : shipped) EXPECT_TRUE(ReadWholeFile(AppPath(name)) == bytes) << name;
    EXPECT_FALSE(HoldsScratchFiles(area));
}

// A run killed while it wrote the recovery archive leaves its scratch file (as large as the
// archive) beside it: the next start removes it, and never a file of a run still going.
TEST_F(AppPathTest, PrepareRemovesTheScratchFilesOfAKilledRun) {
    test::TempDir res, home;
    for (const char* name : {"green.bmp", "transparent.gif", "crosshatch16.gif"})
        ASSERT_TRUE(WriteWholeFile(res / name, "picture"));
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = ".kelvo-" + std::to_string(gone) + "-7.tmp";
    const std::string running = ".kelvo-" + std::to_string(::getpid()) + "-8.tmp";
    const std::string others[] = {".kelvo-x-1.tmp", ".kelvo--1.tmp", "notes.tmp", ".kelvo-12-.tmp"};
    SetAppPath(home.path());
    ASSERT_TRUE(WriteWholeFile(AppPath(dead), "half an archive"));
    ASSERT_TRUE(MkDirAll(AppPath("temp")));
    ASSERT_TRUE(WriteWholeFile(AppPath("temp", dead), "another folder's"));
    for (const std::string& name :
         std::vector<std::string>{running, others[0], others[1], others[2], others[3]})
        ASSERT_TRUE(WriteWholeFile(AppPath(name), "kept"));

    EXPECT_TRUE(PrepareWorkingArea(res.path()).ok);
    EXPECT_FALSE(FileExists(AppPath(dead)));
    EXPECT_TRUE(FileExists(AppPath("temp", dead)));
    EXPECT_TRUE(FileExists(AppPath(running)));
    for (const std::string& name : others) EXPECT_TRUE(FileExists(AppPath(name))) << name;
}

}  // namespace
}  // namespace kelvo

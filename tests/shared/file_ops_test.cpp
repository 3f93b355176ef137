// File operations on a real (temporary) folder: deletes, copies, folders, files written beside
// their target, and links that no writer writes through.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/paths.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using Names = std::vector<std::string>;

TEST(FileOps, KillWildcardDeletesFilesOnly) {
    test::TempDir dir;
    for (const char* n : {"a.txt", "B.TXT", "c.rtf"}) ASSERT_TRUE(WriteWholeFile(dir / n, "x"));
    ASSERT_TRUE(MkDir(dir / "inner"));
    ASSERT_TRUE(WriteWholeFile(dir / "inner/keep.txt", "x"));

    EXPECT_TRUE(Kill(dir / "*.txt"));
    EXPECT_EQ(ListFiles(dir.path()), (Names{"c.rtf"}));
    EXPECT_TRUE(Kill(dir / "*.*"));
    EXPECT_TRUE(ListFiles(dir.path()).empty());
    EXPECT_TRUE(FileExists(dir / "inner/keep.txt"));
    EXPECT_FALSE(Kill(dir / "*.*"));  // nothing left to match
    EXPECT_FALSE(Kill(dir / "gone.txt"));
    EXPECT_FALSE(Kill(dir / "inner"));  // not a file
    EXPECT_TRUE(FolderExists(dir / "inner"));
    EXPECT_TRUE(Kill(dir / "inner/keep.txt"));
    EXPECT_FALSE(FileExists(dir / "inner/keep.txt"));
}

TEST(FileOps, KillFileTakesTheNameAsItStands) {
    test::TempDir dir;
    ASSERT_TRUE(MkDir(dir / "work"));
    ASSERT_TRUE(MkDir(dir / "victims"));
    for (const char* n : {"a.txt", "b.txt"}) ASSERT_TRUE(WriteWholeFile(dir / "victims/" + n, "x"));
    // Names a folder may hold on Linux: a wildcard, a backslash path, a question mark.
    const std::string hostile[] = {"*", "*.*", "..\\victims\\*", "a?.txt"};
    for (const auto& n : hostile) ASSERT_TRUE(WriteWholeFile(JoinPath(dir / "work", n), "h"));
    ASSERT_TRUE(WriteWholeFile(dir / "work/keep.txt", "k"));
    for (const auto& n : hostile) EXPECT_TRUE(KillFile(JoinPath(dir / "work", n))) << n;
    EXPECT_EQ(ListFiles(dir / "work"), (Names{"keep.txt"}));
    EXPECT_EQ(ListFiles(dir / "victims"), (Names{"a.txt", "b.txt"}));
    EXPECT_FALSE(KillFile(dir / "work/*"));   // gone, and no pattern
    EXPECT_FALSE(KillFile(dir / "victims"));  // a folder
}

TEST(FileOps, FilesWrittenBesideReplaceTheTargetWhole) {
    test::TempDir dir;
    const std::string page = dir / "page.htm";
    ASSERT_TRUE(WriteWholeFile(page, "older"));
    std::filesystem::permissions(page, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    EXPECT_TRUE(ReplaceFileBeside(page, "newer"));
    EXPECT_EQ(ReadWholeFile(page), "newer");
    EXPECT_EQ(std::filesystem::status(page).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_TRUE(CopyFileBeside(page, dir / "copy.htm"));
    EXPECT_EQ(ReadWholeFile(dir / "copy.htm"), "newer");
    EXPECT_FALSE(CopyFileBeside(dir / "missing", dir / "copy.htm"));
    EXPECT_FALSE(ReplaceFileBeside(dir / "no/such/folder/page.htm", "x"));
    EXPECT_FALSE(ReplaceFileBeside(dir.path(), "x"));  // a folder is not replaced
    // No scratch file is left behind, hidden or not.
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 2u);
}

TEST(FileOps, AFullDiskLeavesTheOlderFileAndNoPartOfTheNewOne) {
    test::TempDir dir;
    const std::filesystem::path disk = dir / "disk";
    std::filesystem::create_directories(disk);
    test::SmallDisk small(disk);
    const std::string big(64 * 1024, 'n');
    ASSERT_TRUE(WriteWholeFile(dir / "big.bin", big));
    ASSERT_TRUE(WriteWholeFile(disk / "page.htm", "older"));
    ASSERT_TRUE(WriteWholeFile(disk / "pic.gif", "older picture"));
    small.Fill(8192);
    const bool replaced = ReplaceFileBeside(disk / "page.htm", big);
    const bool copied = CopyFileBeside(dir / "big.bin", disk / "pic.gif");
    const bool smallOne = ReplaceFileBeside(disk / "small.htm", "fits");
    small.Release();
    EXPECT_FALSE(replaced) << small.how();
    EXPECT_FALSE(copied) << small.how();
    EXPECT_TRUE(smallOne) << small.how();
    EXPECT_EQ(ReadWholeFile(disk / "page.htm"), "older");
    EXPECT_EQ(ReadWholeFile(disk / "pic.gif"), "older picture");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(disk)) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (Names{"page.htm", "pic.gif", "small.htm"}));
}

TEST(FileOps, FoldersAndCopies) {
    test::TempDir dir;
    EXPECT_TRUE(MkDir(dir / "snapshots"));
    EXPECT_FALSE(MkDir(dir / "snapshots"));  // exists
    EXPECT_FALSE(MkDir(dir / "no/such/parent"));
    EXPECT_TRUE(MkDirAll(dir / "a/b/c"));
    EXPECT_TRUE(MkDirAll(dir / "a/b/c"));  // already there: still fine
    EXPECT_TRUE(FolderExists(dir / "a/b/c"));
    EXPECT_FALSE(FileExists(dir / "a"));

    ASSERT_TRUE(WriteWholeFile(dir / "a/b/c/f.bin", std::string("\0\r\n\xff", 4)));
    EXPECT_FALSE(RmDir(dir / "a/b/c"));  // not empty
    EXPECT_TRUE(FileCopy(dir / "a/b/c/f.bin", dir / "g.bin"));
    EXPECT_EQ(ReadWholeFile(dir / "g.bin"), std::string("\0\r\n\xff", 4));
    ASSERT_TRUE(WriteWholeFile(dir / "h.bin", "old content, longer"));
    EXPECT_TRUE(FileCopy(dir / "g.bin", dir / "h.bin"));  // replaces
    EXPECT_EQ(ReadWholeFile(dir / "h.bin"), std::string("\0\r\n\xff", 4));
    EXPECT_FALSE(FileCopy(dir / "missing", dir / "x"));
    EXPECT_FALSE(FileCopy(dir / "g.bin", dir / "g.bin"));
    EXPECT_EQ(ReadWholeFile(dir / "g.bin")->size(), 4u);  // still whole
    // Byte for byte whatever the size: an empty file, and one of many read-sized pieces.
    std::string large(3'000'017, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = char(i * 131 + i / 4099);
    for (const std::string& bytes : {std::string(), large}) {
        ASSERT_TRUE(WriteWholeFile(dir / "src.bin", bytes));
        EXPECT_TRUE(FileCopy(dir / "src.bin", dir / "h.bin"));
        EXPECT_EQ(ReadWholeFile(dir / "h.bin"), bytes);
    }

    ASSERT_TRUE(WriteWholeFile(dir / "log.txt", "ab"));
    EXPECT_TRUE(WriteWholeFile(dir / "log.txt", ""));
    EXPECT_EQ(ReadWholeFile(dir / "log.txt"), "");
    EXPECT_FALSE(WriteWholeFile(dir / "no/such/file.txt", "x"));
    EXPECT_FALSE(ReadWholeFile(dir / "missing"));

    EXPECT_TRUE(Kill(dir / "a/b/c/f.bin"));
    EXPECT_TRUE(RmDir(dir / "a/b/c"));
    EXPECT_FALSE(RmDir(dir / "a/b/c"));
}

// Every writer of the program's files, aimed at a name where a link was planted: a link to a
// file outside, or a dangling one naming a file outside. The link goes, the new file holds the
// bytes, and nothing outside is written or made.
TEST(FileOps, WritersNeverWriteThroughALink) {
    namespace fs = std::filesystem;
    struct Writer {
        const char* name;
        std::function<bool(const std::string& target, const std::string& source)> write;
    } writers[] = {
        {"WriteWholeFile", [](const std::string& t, const std::string&) { return WriteWholeFile(t, "new"); }},
        {"WriteNewFile", [](const std::string& t, const std::string&) { return WriteNewFile(t, "new"); }},
        {"FileCopy", [](const std::string& t, const std::string& s) { return FileCopy(s, t); }},
        {"ReplaceFileBeside for a working file",
         [](const std::string& t, const std::string&) {
             return ReplaceFileBeside(t, "new", LinkAtTarget::Replace);
         }},
    };
    for (const Writer& w : writers) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (dangling ? ", dangling link" : ", link to a file"));
            test::TempDir area, outside;
            ASSERT_TRUE(WriteWholeFile(area / "source", "new"));
            if (!dangling) {
                ASSERT_TRUE(WriteWholeFile(outside / "decoy", "the user's own"));
            }
            fs::create_symlink(outside / "decoy", area / "target");
            EXPECT_TRUE(w.write(area / "target", area / "source"));
            EXPECT_FALSE(fs::is_symlink(area / "target"));
            EXPECT_EQ(ReadWholeFile(area / "target"), "new");
            const std::optional<std::string> decoy = ReadWholeFile(outside / "decoy");
            EXPECT_EQ(decoy, dangling ? std::nullopt : std::optional<std::string>("the user's own"));
        }
    }
}

// A copy onto a name that shares its file with another name (a hard link) leaves the other
// name's bytes as they were.
TEST(FileOps, FileCopyReplacesAHardLinkedTarget) {
    test::TempDir area;
    ASSERT_TRUE(WriteWholeFile(area / "source", "new"));
    ASSERT_TRUE(WriteWholeFile(area / "kept", "the user's own"));
    std::filesystem::create_hard_link(area / "kept", area / "target");
    EXPECT_TRUE(FileCopy(area / "source", area / "target"));
    EXPECT_EQ(ReadWholeFile(area / "target"), "new");
    EXPECT_EQ(ReadWholeFile(area / "kept"), "the user's own");
}

// Emptying a folder never reaches what a link names: a link in the folder's place or inside it
// goes itself; subfolders and hidden entries stay, as Kill "*.*" leaves them.
TEST(FileOps, EmptyingAFolderRemovesLinksNeverWhatTheyName) {
    namespace fs = std::filesystem;
    test::TempDir area, outside;
    ASSERT_TRUE(WriteWholeFile(outside / "mine.jpg", "mine"));
    ASSERT_TRUE(MkDir(outside / "sub"));

    fs::create_directory_symlink(outside.path(), area / "pictures");
    EXPECT_FALSE(Kill(area / "pictures/*.*"));  // never entered
    EXPECT_TRUE(EmptyFolder(area / "pictures"));
    EXPECT_FALSE(fs::is_symlink(area / "pictures"));
    EXPECT_TRUE(fs::is_empty(area / "pictures"));

    ASSERT_TRUE(WriteWholeFile(area / "pictures/1_a_x.jpg", "x"));
    ASSERT_TRUE(WriteWholeFile(area / "pictures/.hidden", "h"));
    ASSERT_TRUE(MkDir(area / "pictures/inner"));
    fs::create_symlink(outside / "mine.jpg", area / "pictures/to-file.jpg");
    fs::create_symlink(outside / "gone.jpg", area / "pictures/dangling.jpg");
    fs::create_directory_symlink(outside / "sub", area / "pictures/to-folder");
    EXPECT_TRUE(EmptyFolder(area / "pictures"));
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(area / "pictures")) left.insert(e.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{".hidden", "inner"}));

    EXPECT_EQ(ReadWholeFile(outside / "mine.jpg"), "mine");
    EXPECT_TRUE(FolderExists(outside / "sub"));
    EXPECT_TRUE(EmptyFolder(area / "new/download"));  // made when missing
    ASSERT_TRUE(WriteWholeFile(area / "file", "f"));
    EXPECT_FALSE(EmptyFolder(area / "file"));  // a file in its place stays
    EXPECT_EQ(ReadWholeFile(area / "file"), "f");
}

}  // namespace
}  // namespace kelvo

// Folder listings: list order, wildcard patterns, and the files and subfolders of a real folder.

#include <gtest/gtest.h>

#include <algorithm>

#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using Names = std::vector<std::string>;

// The expected order shows the rule: case is ignored, '_' and space come before digits and digits
// before letters. Digits compare one character at a time, not as numbers, so "10.gif" and
// "12_a_y.jpg" come before "2.png", and "1_a_x.jpg" comes before "10.gif" because '_' precedes
// '0'. The byte 0xE9 follows every ASCII letter.
TEST(ListOrder, PunctuationBeforeDigitsBeforeLettersIgnoringCase) {
    Names names = {"b.jpg",   "12_a_y.jpg", "A.jpg",   "1_a_x.jpg", "_x.jpg",       "10.gif",
                   "a b.jpg", "2.png",      "Zed.bmp", "a.jpg",     "\xE9t\xE9.gif"};
    std::sort(names.begin(), names.end(), ListOrderLess);
    // std::sort is not stable, so "A.jpg" can only keep its fixed place ahead of "a.jpg" if the
    // comparison still tells apart names that differ only in case.
    EXPECT_EQ(names, (Names{"_x.jpg", "1_a_x.jpg", "10.gif", "12_a_y.jpg", "2.png", "a b.jpg", "A.jpg",
                            "a.jpg", "b.jpg", "Zed.bmp", "\xE9t\xE9.gif"}));
    EXPECT_EQ(CompareListOrder("x.JPG", "x.JPG"), 0);
    // A name that is a prefix of another sorts first.
    EXPECT_LT(CompareListOrder("abc", "abcd"), 0);
}

// ';' separates the patterns and spaces around each one are dropped. An empty list matches every
// name, "*.*" also matches a name with no dot, '?' stands for exactly one character, and a later
// '*' is retried after an earlier match fails, as "aXbYbZc" shows.
TEST(Wildcards, CaseInsensitivePatternLists) {
    struct Case {
        const char* patterns;
        const char* name;
        bool match;
    } cases[] = {
        {"*.jpg", "PHOTO.JPG", true},
        {"*.jpg;*.gif;*.png;*.bmp", "x.Gif", true},
        {"*.jpg;*.gif;*.png;*.bmp", "x.gif.txt", false},
        {"*.jpg;*.gif", "xjpg", false},
        {"*.*", "noextension", true},
        {"*.*", "a.b", true},
        {"*", "anything", true},
        {"?.rtf", "7.rtf", true},
        {"?.rtf", "17.rtf", false},
        {"*_a_*", "12_a_sun set.jpg", true},
        {"*.htm; *.html ;*.shtml", "Page.HTML", true},
        {"", "any.thing", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.patterns) + " / " + c.name);
        EXPECT_EQ(PatternListMatch(c.patterns, c.name), c.match);
    }
}

TEST(FolderList, FilesAndSubfoldersInListOrder) {
    test::TempDir dir;
    // ".hidden.jpg" matches "*.jpg" but is expected in neither listing, so names starting with a
    // dot are skipped.
    for (const char* n : {"12_a_y.jpg", "1_a_x.jpg", "B.GIF", "notes.txt", ".hidden.jpg"})
        ASSERT_TRUE(WriteWholeFile(dir / n, "x"));
    ASSERT_TRUE(MkDir(dir / "sub B"));
    ASSERT_TRUE(MkDir(dir / "2020"));
    // "pic.jpg" matches the file pattern, yet it shows up only among the subfolders.
    ASSERT_TRUE(MkDir(dir / "pic.jpg"));  // a folder is never listed as a file

    bool ok = false;
    EXPECT_EQ(ListFiles(dir.path(), "*.jpg;*.gif;*.png;*.bmp", &ok),
              (Names{"1_a_x.jpg", "12_a_y.jpg", "B.GIF"}));
    EXPECT_TRUE(ok);
    // With no pattern, every file is listed, "notes.txt" included.
    EXPECT_EQ(ListFiles(dir.path()), (Names{"1_a_x.jpg", "12_a_y.jpg", "B.GIF", "notes.txt"}));
    EXPECT_EQ(ListSubfolders(dir.path()), (Names{"2020", "pic.jpg", "sub B"}));

    // A missing folder gives an empty list with ok set to false, which is how a caller tells it
    // apart from a folder that is merely empty.
    EXPECT_TRUE(ListFiles(dir / "missing", "*.*", &ok).empty());
    EXPECT_FALSE(ok);
    ListSubfolders(dir / "missing", &ok);
    EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace kelvo

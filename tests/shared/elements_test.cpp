// Element kinds and the names of an element's files.

#include <gtest/gtest.h>

#include "shared/elements.h"
#include "shared/paths.h"

namespace kelvo {
namespace {

// An element is valid only with a kind other than None and a nonzero number; a number as large as
// 9999 still passes.
TEST(Elements, ValidElements) {
    EXPECT_TRUE((PageElement{PageElementKind::Hotspot, 9999}.valid()));
    EXPECT_FALSE((PageElement{PageElementKind::Hotspot, 0}.valid()));
    EXPECT_FALSE((PageElement{PageElementKind::None, 3}.valid()));
}

TEST(Elements, FileNames) {
    // The picture name is the index, the tail and the picture's own name joined with nothing added
    // between them.
    EXPECT_EQ(PictureFileName(12, "_a_", "photo.jpg"), "pictures/12_a_photo.jpg");
    EXPECT_EQ(TextRtfFileName(7), "RTFs/7.rtf");
    EXPECT_EQ(HotspotLinkFileName(12), "hotspots/12.txt");
    EXPECT_EQ(SnapshotFolderName(10), "snapshots/10");

    // The index comes from the leading digits, and a name without them gives 0.
    EXPECT_EQ(PictureIndexOfName("12_a_photo.jpg"), 12);
    EXPECT_EQ(PictureIndexOfName("photo.jpg"), 0);
    EXPECT_EQ(PictureNameTail("12_a_photo.jpg"), "_a_photo.jpg");
    EXPECT_EQ(PictureNameTail("clipboard.bmp"), "");
    // Only the index and the "_a_" after it are stripped, so later underscores stay; "2_x.jpg"
    // lacks that marker and comes back whole.
    EXPECT_EQ(PictureOwnName("2_a_sun set.jpg"), "sun set.jpg");
    EXPECT_EQ(PictureOwnName("2_a_my_file.jpg"), "my_file.jpg");
    EXPECT_EQ(PictureOwnName("2_x.jpg"), "2_x.jpg");
    // Picture 1 must not take picture 12's file.
    EXPECT_TRUE(PictureNameHasIndex("1_a_x.jpg", 1));
    EXPECT_FALSE(PictureNameHasIndex("12_a_y.jpg", 1));
    // 1199 twips is just under 80 pixels at 15 twips each, so the partial pixel is dropped; a
    // negative count gives 0.
    EXPECT_EQ(TwipsToPixels(1199), 79);
    EXPECT_EQ(TwipsToPixels(-14), 0);
}

TEST(Paths, FolderLeafAndExtension) {
    EXPECT_EQ(FolderOf("/a/b.htm"), "/a");
    // A file at the root and a bare name both give an empty folder.
    EXPECT_EQ(FolderOf("/b.htm"), "");
    EXPECT_EQ(FolderOf("y.htm"), "");
    // A backslash is a character of a Linux file name, never a separator.
    EXPECT_EQ(FolderOf("/a/b\\..\\c.htm"), "/a");
    EXPECT_EQ(LeafOf("/a/1_a_back\\slash.png"), "1_a_back\\slash.png");
    // The join neither resolves ".." nor treats a backslash as a separator.
    EXPECT_EQ(JoinPath("/a", "d\\..\\..\\x.gif"), "/a/d\\..\\..\\x.gif");
    EXPECT_EQ(LeafOf("/a/b/"), "");
    EXPECT_EQ(ExtensionOf("/a.b/c.JPG"), ".JPG");
    EXPECT_EQ(ExtensionOf("/a.b/c"), "");
    EXPECT_EQ(JoinPath("/", "x"), "/x");
    // An empty part leaves the other part as it is, and "/" gains no second slash.
    EXPECT_EQ(JoinPath("", "x"), "x");
    EXPECT_EQ(JoinPath("/a", ""), "/a");
    // Only ToFsPath turns stored backslashes into slashes; the helpers above keep them as name
    // characters.
    EXPECT_EQ(ToFsPath("download\\x.jpg"), "download/x.jpg");
}

}  // namespace
}  // namespace kelvo

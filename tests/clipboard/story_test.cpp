// A user's story on the headless editor: copy and paste a hotspot with its link, cut a picture
// and paste it elsewhere, undo the paste; the working page shows the copies with their links.

#include <gtest/gtest.h>

#include "clipboard_fixture.h"

namespace kelvo {
namespace {

class ClipboardStory : public test::ClipboardFixture {};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(ClipboardStory, CopyPasteCutPasteAndUndo) {
    Form1& f = form();
    addPicture(1, 0x0000C0);
    addHotspot(1, "\"same browser\",\"example.org\"\r\n");
    snapshots::Take_Snapshot();

    // Copy the hotspot and paste it at 6000, 3000.
    S().ElementKind = "hotspot";
    keyOnHotspot(1, Ctrl);
    keyOnHotspot(1, C);
    S().PasteX = 6000;
    S().PasteY = 3000;
    keyOnCanvas(Ctrl);
    keyOnCanvas(V);
    ASSERT_TRUE(f.Hotspot.exists(2));
    std::string page = readFile("_output.htm");
    EXPECT_EQ(Count(page, "example.org"), 2u) << page;
    EXPECT_NE(page.find("left:400px;top:200px"), std::string::npos);

    // Cut the picture and paste it at 3000, 6000.
    S().ElementKind = "picture";
    keyOnPic(1, Ctrl);
    keyOnPic(1, X);
    S().PasteX = 3000;
    S().PasteY = 6000;
    keyOnCanvas(Ctrl);
    keyOnCanvas(V);
    ASSERT_TRUE(f.Pic.exists(1));
    EXPECT_EQ(f.Pic.at(1)->Top(), 6000.f);
    page = readFile("_output.htm");
    EXPECT_EQ(Count(page, "<div id='picture"), 1u);
    EXPECT_NE(page.find("1_a_photo.jpg"), std::string::npos);
    EXPECT_NE(page.find("left:200px;top:400px"), std::string::npos);

    // Undo puts the picture back where it was, cut (blank) but still listed with its file.
    const int pasted = S().UndoIndex;
    f.Undo_Click();
    EXPECT_EQ(S().UndoIndex, pasted - 1);
    ASSERT_TRUE(f.Pic.exists(1));
    EXPECT_EQ(f.Pic.at(1)->Top(), 300.f);
    EXPECT_TRUE(f.Hotspot.exists(2));
}

}  // namespace
}  // namespace kelvo

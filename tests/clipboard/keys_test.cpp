// The clipboard keys on the headless editor: key sequences on hotspots, text faces, pictures and
// the canvas, with Ctrl armed and not, and what each leaves in elements, files, the clipboard,
// the menus and the snapshots.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "clipboard/clipboard.h"
#include "clipboard_fixture.h"
#include "shared/file_ops.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

// Plays the clipboard keys through the keyOn helpers on hotspots, text faces, pictures and the
// canvas, then checks what each sequence leaves in the shared state, the elements, the files, the
// clipboard formats, the menus and the undo count. The table test rebuilds the same four elements
// for every case, presses its keys in order and compares the outcome with one Expect row. The
// other tests trace a picture cut followed by a copy, the name-tail lookup over a folder, and a
// text cut made while other texts are being edited.
class ClipboardKeys : public test::ClipboardFixture {};

// Where a key lands; Pic2 exists so that a copy on a second picture can end a cut pending on the
// first.
enum class On { Hotspot1, Text1, Pic1, Pic2, Canvas };
// One key press: the element it lands on and a key code from the fixture, such as Ctrl, C, X, V or
// Z.
struct Key {
    On on;
    int code;
};

// The table's brace rows fill these fields in order: armed, the three element flags, the three
// clipboard flags, menus, snapshots, then the pending cut.
struct Expect {
    // Expected CtrlKeyArmed after the last key; in the table it is 1 only for the canvas row,
    // where Ctrl+X and Ctrl+C leave it armed.
    int armed;
    bool hotspot1, text1, pic1Blank;
    bool clipboardPicture, clipboardRtf, clipboardText;
    bool menusEnabled;  // File and Options (a cut disables them)
    // Undo steps added, compared with UndoMax minus its value before the keys.
    int snapshots;
    // Expected PictureCutPending: 1 while a cut picture waits for its paste, 0 once a later copy
    // or key ends the cut.
    int cutPending;
};

struct KeyCase {
    const char* name;
    std::function<void()> clipboardBefore;  // nothing when empty
    std::vector<Key> keys;
    Expect expect;
};

TEST_F(ClipboardKeys, SequencesOnEachKindWithCtrlArmedAndNot) {
    using T = test::ClipboardFixture;
    const auto putText = [] { platform::Clipboard::SetText("plain words"); };
    // Each row holds a name, the clipboard set-up, the keys and the Expect values. For example,
    // row two presses Ctrl, then Z, then X on picture 1, and the cut still happens: the picture is
    // blanked, a picture goes to the clipboard, the menus are disabled, one step is added and the
    // cut is pending.
    const KeyCase cases[] = {
        {"Ctrl on a hotspot arms C on a picture: the picture is copied",
         {},
         {{On::Hotspot1, T::Ctrl}, {On::Pic1, T::C}},
         {0, true, true, false, true, false, false, true, 0, 0}},
        {"Ctrl, another key, then X without Ctrl on a picture: the picture is cut",
         {},
         {{On::Pic1, T::Ctrl}, {On::Pic1, T::Z}, {On::Pic1, T::X}},
         {0, true, true, true, true, false, false, false, 1, 1}},
        {"V, X, C without Ctrl do nothing",
         {},
         {{On::Pic1, T::V}, {On::Pic1, T::X}, {On::Hotspot1, T::X}, {On::Text1, T::X}, {On::Canvas, T::V}},
         {0, true, true, false, false, false, false, true, 0, 0}},
        {"Ctrl+V on a hotspot and on a text face only disarm",
         {},
         {{On::Hotspot1, T::Ctrl}, {On::Hotspot1, T::V}, {On::Text1, T::Ctrl}, {On::Text1, T::V}},
         {0, true, true, false, false, false, false, true, 0, 0}},
        {"Ctrl+X and Ctrl+C on the canvas leave Ctrl armed",
         {},
         {{On::Canvas, T::Ctrl}, {On::Canvas, T::X}, {On::Canvas, T::C}},
         {1, true, true, false, false, false, false, true, 0, 0}},
        {"Ctrl+X on a hotspot takes it off the canvas, without a snapshot",
         {},
         {{On::Hotspot1, T::Ctrl}, {On::Hotspot1, T::X}},
         {0, false, true, false, false, false, false, false, 0, 0}},
        {"Ctrl+C on a hotspot keeps it",
         {},
         {{On::Hotspot1, T::Ctrl}, {On::Hotspot1, T::C}},
         {0, true, true, false, false, false, false, true, 0, 0}},
        {"Ctrl+C on a text face puts its RTF on the clipboard",
         {},
         {{On::Text1, T::Ctrl}, {On::Text1, T::C}},
         {0, true, true, false, false, true, false, true, 0, 0}},
        {"Ctrl+X on a text face cuts the element under the mouse",
         {},
         {{On::Text1, T::Ctrl}, {On::Text1, T::X}},
         {0, true, false, false, false, true, false, false, 0, 0}},
        {"a picture cut while the clipboard holds text takes nothing but is counted",
         putText,
         {{On::Pic1, T::Ctrl}, {On::Pic1, T::X}},
         {0, true, true, false, false, false, true, false, 1, 1}},
        {"a picture copy after a picture cut ends the cut",
         {},
         {{On::Pic1, T::Ctrl}, {On::Pic1, T::X}, {On::Pic2, T::Ctrl}, {On::Pic2, T::C}},
         {0, true, true, true, true, false, false, false, 1, 0}},
        {"a key on a hotspot or text face ends a pending picture cut",
         {},
         {{On::Pic1, T::Ctrl}, {On::Pic1, T::X}, {On::Hotspot1, T::Z}},
         {0, true, true, true, true, false, false, false, 1, 0}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown and then SetUp give each case a fresh working area, so no state from the
        // previous case carries over.
        TearDown();
        SetUp();
        addPicture(1, 0x0000C0);
        addPicture(2, 0xC00000, "logo");
        addHotspot(1, "\"same browser\",\"example.org\"\r\n");
        addText(1, "Hello");
        // Text 1 is made the element under the mouse, which is what Ctrl+X on a text face takes.
        S().HoverElementIndex = 1;
        // Only the text-on-clipboard row sets the clipboard; every other row starts with it empty.
        if (c.clipboardBefore) c.clipboardBefore();
        const int before = S().UndoMax;
        for (const Key& k : c.keys) {
            switch (k.on) {
                case On::Hotspot1:
                    keyOnHotspot(1, k.code);
                    break;
                case On::Text1:
                    keyOnText(1, k.code);
                    break;
                case On::Pic1:
                    keyOnPic(1, k.code);
                    break;
                case On::Pic2:
                    keyOnPic(2, k.code);
                    break;
                case On::Canvas:
                    keyOnCanvas(k.code);
                    break;
            }
        }
        Form1& f = form();
        const Expect& e = c.expect;
        EXPECT_EQ(S().CtrlKeyArmed, e.armed);
        EXPECT_EQ(f.Hotspot.exists(1), e.hotspot1);
        EXPECT_EQ(f.RTB.exists(1), e.text1);
        EXPECT_EQ(f.RTBReal.exists(1), e.text1);
        // No row removes picture 1, so its box must exist before its picture is read.
        ASSERT_TRUE(f.Pic.exists(1));
        EXPECT_EQ(f.Pic.at(1)->picture().empty(), e.pic1Blank);
        EXPECT_EQ(clipboardHasPicture(), e.clipboardPicture);
        EXPECT_EQ(platform::Clipboard::GetFormat(platform::vbCFRTF), e.clipboardRtf);
        // Plain text counts as present when GetText returns a non-empty string.
        EXPECT_EQ(!platform::Clipboard::GetText().empty(), e.clipboardText);
        EXPECT_EQ(f.File.Enabled(), e.menusEnabled);
        EXPECT_EQ(f.Options.Enabled(), e.menusEnabled);
        EXPECT_EQ(S().UndoMax - before, e.snapshots);
        EXPECT_EQ(S().PictureCutPending, e.cutPending);
        // Nothing a key does removes an element's files.
        EXPECT_TRUE(exists("pictures/1_a_photo.jpg"));
        EXPECT_TRUE(exists("hotspots/1.txt"));
    }
}

// Cutting picture 1 records index 1, the file name after the index, the box width and a red back
// color. Copying picture 2 then replaces the tail and clears the red but leaves CutPictureIndex at
// 1. A hotspot cut records its index and width and writes the two clone bitmaps, and a later
// hotspot copy resets the cut index to 0.
TEST_F(ClipboardKeys, CopyAndCutRecordSizeIndicesAndNameTail) {
    addPicture(1, 0x0000C0);
    addPicture(2, 0xC00000, "logo");
    addHotspot(5, "\"same browser\",\"example.org\"\r\n");
    Form1& f = form();

    keyOnPic(1, Ctrl);
    keyOnPic(1, X);
    EXPECT_EQ(S().CutPictureIndex, std::optional<int16_t>(1));
    EXPECT_EQ(S().CopiedPictureNameTail, "_a_photo.jpg");
    EXPECT_EQ(f.Pic.at(1)->BackColor(), 0x0000FFu);  // red marks the cut
    EXPECT_EQ(S().CopiedWidth, 600.f);
    // The clipboard holds the picture as the box showed it.
    EXPECT_EQ(platform::Clipboard::GetData().pixelBGR(0, 0), 0x0000C0);

    keyOnPic(2, Ctrl);
    keyOnPic(2, C);
    EXPECT_EQ(S().CutPictureIndex, std::optional<int16_t>(1));
    EXPECT_EQ(S().CopiedPictureNameTail, "_a_logo.jpg");
    EXPECT_NE(f.Pic.at(1)->BackColor(), 0x0000FFu);

    keyOnHotspot(5, Ctrl);
    keyOnHotspot(5, X);
    EXPECT_EQ(S().CutHotspotIndex, 5);
    EXPECT_EQ(S().CopiedWidth, 900.f);
    EXPECT_TRUE(exists("clone_picture.bmp"));
    EXPECT_TRUE(exists("clone_maskpicture.bmp"));
    addHotspot(6, "x");
    keyOnHotspot(6, Ctrl);
    keyOnHotspot(6, C);
    EXPECT_EQ(S().CutHotspotIndex, 0);
    EXPECT_EQ(S().CopiedHotspotIndex, 6);
}

// Each case gives the folder's files, the index and the expected tail. In these cases only a name
// starting with the index and "_a_" matches; "12_a_y.jpg" and "1_n_b.png" are passed over. A
// folder with files but no match gives an empty tail, and an empty folder returns the third
// argument, "kept".
TEST_F(ClipboardKeys, TheNameTailIsTheFirstInListOrderOrEmpty) {
    struct Case {
        std::vector<const char*> files;
        int index;
        const char* tail;
    };
    const Case cases[] = {
        {{"12_a_y.jpg", "1_a_x.jpg"}, 1, "_a_x.jpg"},
        {{"1_n_b.png", "1_a_a.gif"}, 1, "_a_a.gif"},
        {{"2_a_x.jpg", "notes.txt"}, 1, ""},
        {{"1.jpg", "x_1.jpg"}, 1, ""},
        {{}, 1, "kept"},
    };
    for (const Case& c : cases) {
        // A fresh temporary folder per case, so no earlier case's files are listed.
        test::TempDir dir;
        for (const char* name : c.files) WriteWholeFile(dir.path() + "/" + name, "x");
        EXPECT_EQ(clipboard::Picture_Name_Tail(dir.path(), c.index, "kept"), c.tail);
    }
}

// Texts 1 and 3 are open as editors. Ctrl+X on text 1 is expected to commit both edits as two
// steps, then take text 2, the hovered one, with its RTF going to the clipboard. Face 1 ends
// visible and EditBusy ends at 0.
TEST_F(ClipboardKeys, TextCutCommitsEveryEditAndTakesTheHoveredElement) {
    addText(1, "one");
    addText(2, "two");
    addText(3, "three");
    Form1& f = form();
    // 1 and 3 are being edited.
    for (int n : {1, 3}) {
        f.RTB.at(n)->setVisible(false);
        f.RTBReal.at(n)->setVisible(true);
    }
    // The cut takes the hovered element, not the one the keys land on.
    S().HoverElementIndex = 2;
    const int before = S().UndoMax;
    keyOnText(1, Ctrl);
    keyOnText(1, X);
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(S().UndoMax - before, 2);
    EXPECT_FALSE(f.RTB.exists(2));
    EXPECT_FALSE(f.RTBReal.exists(2));
    EXPECT_TRUE(f.RTB.at(1)->Visible());
    EXPECT_NE(platform::Clipboard::GetText(platform::vbCFRTF).find("two"), std::string::npos);
    EXPECT_EQ(S().EditBusy, 0);
}

}  // namespace
}  // namespace kelvo

// The paste on the canvas (picture, hotspot with its link record, text) and into a picture,
// under each Save BMPs As choice, and the mends: nothing destroyed without a clipboard picture,
// the cut file deleted only while the cut waits, edited texts taken, no free index refused.

#include <gtest/gtest.h>

#include "clipboard_fixture.h"
#include "shared/picture_header.h"

namespace kelvo {
namespace {

// Pastes copied or cut pictures, hotspots and texts through Ctrl then V, on the canvas or on a
// picture, and checks the new or changed element, its files in the working folders, the undo count
// and the clipboard afterwards. pasteOnCanvas writes the kind and the drop point into the shared
// state before pressing the keys. filesOf narrows the picture folder listing to one element's
// files by their "<n>_" prefix. Tests that loop over the Save BMPs As choices tear down and set up
// again for each case, so every choice starts from a fresh working area.
class ClipboardPaste : public test::ClipboardFixture {
protected:
    // The default drop point is 3000, 1500; the kind and the point are set before the two keys are
    // pressed.
    void pasteOnCanvas(const char* kind, float x = 3000, float y = 1500) {
        S().ElementKind = kind;
        S().PasteX = x;
        S().PasteY = y;
        keyOnCanvas(Ctrl);
        keyOnCanvas(V);
    }
    // Keeps the names that start with "<n>_"; for n = 1, "1_a_photo.jpg" is kept and "12_a_x.jpg"
    // is not, because the prefix includes the underscore.
    std::set<std::string> filesOf(int n) const {
        std::set<std::string> out;
        const std::string prefix = std::to_string(n) + "_";
        // rfind from position 0 returns 0 only when the name starts with the prefix.
        for (const std::string& name : pictureFiles())
            if (name.rfind(prefix, 0) == 0) out.insert(name);
        return out;
    }
};

// A copied picture pasted on the canvas becomes picture 2 at the drop point with the copied size,
// 600 by 450. Its only file carries the chosen extension, and the one new step's snapshot holds
// that file.
TEST_F(ClipboardPaste, APictureCopiedAndPastedUnderEachChoice) {
    const struct {
        const char* choice;
        const char* file;
    } cases[] = {{"BMP", "2_a_photo.bmp"},
                 {"JPG", "2_a_photo.jpg"},
                 {"GIF", "2_a_photo.gif"},
                 {"PNG", "2_a_photo.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        TearDown();
        SetUp();
        setSaveBmpsAs(c.choice);
        addPicture(1, 0x0000C0);
        // A leftover file under index 2; filesOf(2) must end up holding only the pasted file.
        writeFile("pictures/2_a_stale.jpg", "an earlier element's file");
        keyOnPic(1, Ctrl);
        keyOnPic(1, C);
        const int before = S().UndoMax;
        pasteOnCanvas("picture");
        Form1& f = form();
        ASSERT_TRUE(f.Pic.exists(2));
        platform::PictureBox& p = *f.Pic.at(2);
        EXPECT_TRUE(p.Visible());
        EXPECT_EQ(p.Left(), 3000.f);
        EXPECT_EQ(p.Top(), 1500.f);
        // This matches the copied box size, the same 40 by 30 pixels times 15 that the Autosize
        // test expects.
        EXPECT_EQ(p.Width(), 600.f);
        EXPECT_EQ(p.Height(), 450.f);
        EXPECT_EQ(p.picture().pixelBGR(0, 0), 0x0000C0);
        EXPECT_EQ(S().CurrentPicIndex, 2);
        EXPECT_EQ(filesOf(2), std::set<std::string>{c.file});
        EXPECT_TRUE(exists("pictures/1_a_photo.jpg"));
        EXPECT_EQ(S().UndoMax - before, 1);
        // The snapshot folder named by the new UndoMax holds the pasted file.
        EXPECT_TRUE(exists("snapshots/" + std::to_string(S().UndoMax) + "/pictures/" + c.file));
    }
}

// With Autosize on, the size comes from the clipboard picture: 40 by 30 pixels times 15 gives 600
// by 450.
TEST_F(ClipboardPaste, APastedPictureTakesTheClipboardSizeWithAutosize) {
    addPicture(1, 0x0000C0);
    keyOnPic(1, Ctrl);
    keyOnPic(1, C);
    form().PictureAutosize.setChecked(true);
    pasteOnCanvas("picture");
    ASSERT_TRUE(form().Pic.exists(2));
    EXPECT_EQ(form().Pic.at(2)->Width(), 40.f * 15);
    EXPECT_EQ(form().Pic.at(2)->Height(), 30.f * 15);
}

// Pastes into picture 1 while picture 2 is the current one. Only picture 1 changes, to the
// 20-pixel-wide clipboard picture, and picture 2's file and pixel and the DirInUse file stay as
// they were.
TEST_F(ClipboardPaste, PasteIntoAPictureUnderEachChoice) {
    for (const char* choice : {"BMP", "JPG", "GIF", "PNG"}) {
        SCOPED_TRACE(choice);
        TearDown();
        SetUp();
        setSaveBmpsAs(choice);
        writeFile("DirInUse_pictures.txt", "/home/someone/photos\r\n");
        addPicture(1, 0x0000C0);
        addPicture(2, 0x00C000, "other");
        form().PictureAutosize.setChecked(true);
        platform::Clipboard::SetData(platform::Picture::Filled(20, 10, 0xC00000));
        S().CurrentPicIndex = 2;  // selected earlier; the key is on picture 1
        keyOnPic(1, Ctrl);
        keyOnPic(1, V);
        Form1& f = form();
        // Blue, as the clipboard picture (a JPEG comes back a shade off).
        const std::int64_t bgr = f.Pic.at(1)->picture().pixelBGR(0, 0);
        // The top byte must be above 0xA0 and the lower two bytes below 0x2020, which allows the
        // small shift a JPEG round trip brings.
        EXPECT_GT(bgr >> 16, 0xA0);
        EXPECT_LT(bgr & 0xFFFF, 0x2020);
        EXPECT_EQ(f.Pic.at(1)->Width(), 20.f * 15);
        const std::set<std::string> files = filesOf(1);
        // BMP keeps the clipboard name; every other choice leaves one file whose name no longer
        // contains "photo".
        if (std::string(choice) == "BMP") {
            EXPECT_EQ(files, std::set<std::string>{"1_a_clipboard.bmp"});
        } else {
            ASSERT_EQ(files.size(), 1u);
            EXPECT_EQ(files.begin()->find("photo"), std::string::npos);
        }
        EXPECT_FALSE(exists("pictures/clipboard.bmp"));
        EXPECT_EQ(readFile("DirInUse_pictures.txt"), "/home/someone/photos\r\n");
        EXPECT_EQ(filesOf(2), std::set<std::string>{"2_a_other.jpg"});
        EXPECT_EQ(f.Pic.at(2)->picture().pixelBGR(0, 0), 0x00C000);
    }
}

// A paste into a picture while the clipboard holds only text enables File again, but leaves the
// picture, its file and the undo count unchanged.
TEST_F(ClipboardPaste, PasteIntoAPictureWhileTheClipboardHoldsTextChangesNothing) {
    addPicture(1, 0x0000C0);
    platform::Clipboard::SetText("words");
    form().File.setEnabled(false);
    const int before = S().UndoMax;
    keyOnPic(1, Ctrl);
    keyOnPic(1, V);
    EXPECT_TRUE(form().File.Enabled());
    EXPECT_EQ(form().Pic.at(1)->picture().pixelBGR(0, 0), 0x0000C0);
    EXPECT_EQ(filesOf(1), std::set<std::string>{"1_a_photo.jpg"});
    EXPECT_EQ(S().UndoMax, before);
}

// Cut 5 while 1 is taken: the first paste takes index 2, the first free one, and its record moves
// from 5.txt to 2.txt. The second paste makes hotspot 3 without a record.
TEST_F(ClipboardPaste, AHotspotCutOrCopiedAndPastedTwiceWithItsLinkRecord) {
    const std::string record = "\"same browser\",\"example.org\"\r\n";
    // Cut 5 while 2 is free: the first paste takes 2 and the record, the second has none.
    addHotspot(1, "one");
    addHotspot(5, record);
    keyOnHotspot(5, Ctrl);
    keyOnHotspot(5, X);
    pasteOnCanvas("hotspot", 4000, 2000);
    Form1& f = form();
    ASSERT_TRUE(f.Hotspot.exists(2));
    EXPECT_TRUE(f.Hotspot.at(2)->Visible());
    EXPECT_EQ(f.Hotspot.at(2)->Left(), 4000.f);
    EXPECT_EQ(f.Hotspot.at(2)->Width(), 900.f);
    EXPECT_FALSE(f.Hotspot.at(2)->Picture().empty());
    EXPECT_EQ(readFile("hotspots/2.txt"), record);
    EXPECT_FALSE(exists("hotspots/5.txt"));
    EXPECT_EQ(readFile("snapshots/" + std::to_string(S().UndoMax) + "/hotspots/2.txt"), record);
    pasteOnCanvas("hotspot");
    ASSERT_TRUE(f.Hotspot.exists(3));
    EXPECT_FALSE(exists("hotspots/3.txt"));
    EXPECT_EQ(readFile("hotspots/2.txt"), record);

    // A copy gives each paste its own copy.
    keyOnHotspot(2, Ctrl);
    keyOnHotspot(2, C);
    pasteOnCanvas("hotspot");
    pasteOnCanvas("hotspot");
    EXPECT_EQ(readFile("hotspots/4.txt"), record);
    EXPECT_EQ(readFile("hotspots/5.txt"), record);
    EXPECT_EQ(readFile("hotspots/2.txt"), record);
}

// After cutting hotspot 1, the first paste takes index 1 again with the record. The second paste
// makes 2 with its own copy, and 1.txt stays with the live hotspot.
TEST_F(ClipboardPaste, ARecordStaysWithTheHotspotThatTookTheCutIndex) {
    const std::string record = "\"email\",\"me@example.org\"\r\n";
    addHotspot(1, record);
    keyOnHotspot(1, Ctrl);
    keyOnHotspot(1, X);
    pasteOnCanvas("hotspot");
    ASSERT_TRUE(form().Hotspot.exists(1));
    EXPECT_EQ(readFile("hotspots/1.txt"), record);
    pasteOnCanvas("hotspot");
    ASSERT_TRUE(form().Hotspot.exists(2));
    EXPECT_EQ(readFile("hotspots/1.txt"), record);  // not moved away from the live hotspot
    EXPECT_EQ(readFile("hotspots/2.txt"), record);
}

// A copied text pasted at 6000, 2400 becomes text 2. It is committed once as one step, becomes the
// current text and disables Edit and RTBox. The clipboard keeps the RTF without trailing line
// ends, so a second paste makes text 3.
TEST_F(ClipboardPaste, ATextElementPastedIsCommittedAndItsRtfStaysOnTheClipboard) {
    addText(1, "Hello there");
    keyOnText(1, Ctrl);
    keyOnText(1, C);
    std::string rtf = platform::Clipboard::GetText(platform::vbCFRTF);
    ASSERT_NE(rtf.find("Hello there"), std::string::npos);
    // The RTF is put back with extra line ends; the loop below strips them from the expected value
    // that the clipboard must hold after the paste.
    platform::Clipboard::SetText(rtf + "\r\n\r\n", platform::vbCFRTF);
    while (rtf.back() == '\n' || rtf.back() == '\r') rtf.pop_back();
    Form1& f = form();
    f.Edit.setEnabled(true);
    const int before = S().UndoMax;
    pasteOnCanvas("richtextbox", 6000, 2400);
    ASSERT_TRUE(f.RTB.exists(2));
    ASSERT_TRUE(f.RTBReal.exists(2));
    EXPECT_EQ(f.RTBReal.at(2)->Text().find("Hello there"), 0u);
    EXPECT_EQ(f.RTB.at(2)->Left(), 6000.f);
    EXPECT_EQ(f.RTB.at(2)->Width(), 1500.f);
    EXPECT_TRUE(f.RTB.at(2)->Visible());
    EXPECT_EQ(f.RTB.at(2)->MaskColor(), 0xFFFFFF);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(S().UndoMax - before, 1);
    EXPECT_EQ(S().CurrentTextIndex, 2);
    EXPECT_FALSE(f.Edit.Enabled());
    EXPECT_FALSE(f.RTBox.Enabled());
    // Beside the commit's capture, without the trailing line ends: the next paste repeats it.
    EXPECT_TRUE(clipboardHasPicture());
    EXPECT_EQ(platform::Clipboard::GetText(platform::vbCFRTF), rtf);
    // A second paste with the same clipboard makes text 3 with the same words.
    pasteOnCanvas("richtextbox");
    ASSERT_TRUE(f.RTB.exists(3));
    EXPECT_EQ(f.RTBReal.at(3)->Text().find("Hello there"), 0u);
}

// Text 1 is open in its editor with words not yet committed. The paste makes text 2 while 1 keeps
// those words and stays in its editor.
TEST_F(ClipboardPaste, ATextBeingEditedIsNotTakenByThePaste) {
    addText(1, "Hello");
    keyOnText(1, Ctrl);
    keyOnText(1, C);
    Form1& f = form();
    f.RTB.at(1)->setVisible(false);
    f.RTBReal.at(1)->setVisible(true);
    f.RTBReal.at(1)->setText("Hello, being edited");
    pasteOnCanvas("richtextbox");
    EXPECT_TRUE(f.RTB.exists(2));
    EXPECT_EQ(f.RTBReal.at(1)->Text().find("Hello, being edited"), 0u);
    EXPECT_TRUE(f.RTBReal.at(1)->Visible());
}

// A picture cut with no picture left on the clipboard, either because text was there or because
// the clipboard was cleared afterwards. The paste then beeps once, keeps picture 1 and its file,
// makes no picture 2 and adds no step.
TEST_F(ClipboardPaste, WithoutAPictureOnTheClipboardTheCutPictureStays) {
    const struct {
        const char* name;
        bool textOnClipboard;
    } cases[] = {{"text on the clipboard at the cut", true}, {"the clipboard emptied after the cut", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        addPicture(1, 0x0000C0);
        if (c.textOnClipboard) platform::Clipboard::SetText("words");
        keyOnPic(1, Ctrl);
        keyOnPic(1, X);
        if (!c.textOnClipboard) platform::Clipboard::Clear();
        const int before = S().UndoMax;
        const int beeps = ui().beeps;
        pasteOnCanvas("picture");
        EXPECT_TRUE(form().Pic.exists(1));
        EXPECT_FALSE(form().Pic.exists(2));
        EXPECT_TRUE(exists("pictures/1_a_photo.jpg"));
        EXPECT_EQ(S().UndoMax, before);
        EXPECT_EQ(ui().beeps, beeps + 1);
    }
}

// Picking up another element freezes the window without the clipboard: the copy is pasted.
TEST_F(ClipboardPaste, APictureCopiedBeforeAnotherIsPickedUpIsStillPasted) {
    // Mouse down on picture 2 starts a gesture and Esc ends it. The earlier copy of picture 1 is
    // then pasted as picture 3, with 1's pixel and name tail.
    Form1& f = form();
    f.Show();
    addPicture(1, 0x0000C0);
    addPicture(2, 0x00C000, "other");
    keyOnPic(1, Ctrl);
    keyOnPic(1, C);
    f.Pic_MouseDown(2, 2, 0, 0, 0);
    ASSERT_EQ(S().GestureActive, 1);
    int esc = 27, shift = 0;
    f.Form_KeyDown(esc, shift);
    ASSERT_EQ(S().GestureActive, 0);
    pasteOnCanvas("picture");
    ASSERT_TRUE(f.Pic.exists(3));
    EXPECT_EQ(f.Pic.at(3)->picture().pixelBGR(0, 0), 0x0000C0);
    EXPECT_EQ(filesOf(3), std::set<std::string>{"3_a_photo.jpg"});
}

// Cut 1 while 3 is taken. The first paste frees index 1 and takes it again, so 1's file is
// rewritten under the same name. The second paste makes 2 and must leave 1's file alone, because
// the cut is already complete.
TEST_F(ClipboardPaste, TheCutFileIsDeletedOnlyByThePasteThatCompletesTheCut) {
    addPicture(1, 0x0000C0);
    addPicture(3, 0x00C000, "keep");
    keyOnPic(1, Ctrl);
    keyOnPic(1, X);
    pasteOnCanvas("picture");  // the cut picture goes; 1 is free again and is taken
    Form1& f = form();
    ASSERT_TRUE(f.Pic.exists(1));
    EXPECT_EQ(f.Pic.at(1)->Left(), 3000.f);
    EXPECT_EQ(filesOf(1), std::set<std::string>{"1_a_photo.jpg"});
    pasteOnCanvas("picture");
    EXPECT_EQ(filesOf(2), std::set<std::string>{"2_a_photo.jpg"});
    EXPECT_EQ(filesOf(1), std::set<std::string>{"1_a_photo.jpg"});  // the live element's file
    EXPECT_EQ(filesOf(3), std::set<std::string>{"3_a_keep.jpg"});
}

// Indices 1 to 9999 are loaded and shown, and PicCount is set to match, so no index is free. The
// paste beeps once, adds no step and leaves PicCount at 9999.
TEST_F(ClipboardPaste, APasteWithEveryIndexTakenBeepsAndMakesNothing) {
    Form1& f = form();
    for (int n = 1; n <= 9999; ++n) {
        f.Pic.Load(n);
        f.Pic.at(n)->setVisible(true);
    }
    S().PicCount = 9999;
    platform::Clipboard::SetData(platform::Picture::Filled(4, 4, 0xC00000));
    const int before = S().UndoMax;
    pasteOnCanvas("picture");
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_EQ(S().UndoMax, before);
    // Either there are no picture files at all, or none under index 0.
    EXPECT_TRUE(pictureFiles().empty() || !pictureFiles().count("0_a_photo.bmp"));
    EXPECT_EQ(S().PicCount, 9999);
}

// A picture larger than the canvas is pasted at its size on both roads and stored whole in each format
// but a PNG: a PNG larger than the canvas could not be shown again, so the paste is refused then.
TEST_F(ClipboardPaste, APictureLargerThanTheCanvasIsPastedAtItsSize) {
    const struct {
        const char* choice;
        const char* ext;  // nullptr: refused
    } cases[] = {{"BMP", ".bmp"}, {"JPG", ".jpg"}, {"GIF", ".gif"}, {"PNG", nullptr}};
    // For each choice, a 3000 by 2000 clipboard picture is pasted once on the canvas and once into
    // picture 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        TearDown();
        SetUp();
        setSaveBmpsAs(c.choice);
        form().PictureAutosize.setChecked(true);
        S().PictureAutosizeMarker = "_a_";
        addPicture(1, 0x0000C0);
        platform::Clipboard::SetData(platform::Picture::Filled(3000, 2000, 0xC00000));
        const int before = S().UndoMax;
        pasteOnCanvas("picture");
        keyOnPic(1, Ctrl);
        keyOnPic(1, V);
        // A null extension marks the PNG case: no picture 2, picture 1 keeps its 40-pixel picture,
        // one beep in all, no step and no files for 2.
        if (!c.ext) {
            EXPECT_FALSE(form().Pic.exists(2));
            EXPECT_EQ(form().Pic(1).picture().widthPx(), 40) << "the picture it had";
            EXPECT_EQ(ui().beeps, 1);
            EXPECT_EQ(S().UndoMax, before);
            EXPECT_TRUE(filesOf(2).empty());
            continue;
        }
        // Picture 2 comes from the canvas paste and picture 1 from the paste into it. Both must
        // hold the full 3000 by 2000 picture with a Width of 45000, and a single file whose header
        // gives the same size.
        for (int n : {2, 1}) {
            SCOPED_TRACE(n == 2 ? "on the canvas" : "into a picture");
            ASSERT_TRUE(form().Pic.exists(n));
            const platform::PictureBox& p = *form().Pic.at(n);
            EXPECT_EQ(p.picture().widthPx(), 3000);
            EXPECT_EQ(p.picture().heightPx(), 2000);
            EXPECT_EQ(p.Width(), 3000.f * 15);
            const std::set<std::string> files = filesOf(n);
            ASSERT_EQ(files.size(), 1u);
            EXPECT_TRUE(files.begin()->ends_with(c.ext)) << *files.begin();
            const auto size = ReadPictureHeaderSize(path("pictures/" + *files.begin()));
            ASSERT_TRUE(size.has_value());
            EXPECT_EQ(size->width, 3000);
            EXPECT_EQ(size->height, 2000);
        }
        // None of the stored cases shows a message box; the first prompt is printed only if the
        // check fails.
        EXPECT_TRUE(ui().msgBoxes.empty()) << ui().msgBoxes[0].prompt;
    }
}

}  // namespace
}  // namespace kelvo

// The Edit menu's Cut, Copy and Paste: keystrokes to the focused text control, the picture
// moved to and from the clipboard, other kinds ignored.

#include <gtest/gtest.h>

#include "clipboard_fixture.h"

namespace kelvo {
namespace {

// Drives the Edit menu's Cut, Copy and Paste handlers directly on the form, with the element kind
// and the current index set by hand in the shared state before each call. SetUp shows the form and
// pumps pending events before any test runs. editText swaps a text's face for its live editor and
// focuses it, which the text tests call before a command so that the command meets a focused
// editor. The picture tests read back the box, the picture files and UndoMax to tell a stored step
// from none.
class EditMenu : public test::ClipboardFixture {
protected:
    // Calls the base SetUp first, then shows the form and pumps, so every test begins with a shown
    // form.
    void SetUp() override {
        ClipboardFixture::SetUp();
        form().Show();
        pump();
    }
    // Hides face n, shows its editor, gives the editor focus and pumps; this is the editing state
    // in which a menu command goes to the editor.
    void editText(int n) {
        Form1& f = form();
        f.RTB.at(n)->setVisible(false);
        f.RTBReal.at(n)->setVisible(true);
        f.RTBReal.at(n)->SetFocus();
        pump();
    }
};

// Copy leaves picture 1 as it was and Cut blanks it while keeping its file; each of the two pastes
// then sets a new picture from the clipboard.
TEST_F(EditMenu, PictureCutCopyAndPasteByTheCurrentPicture) {
    addPicture(1, 0x0000C0);
    S().ElementKind = "picture";
    S().CurrentPicIndex = 1;
    Form1& f = form();
    const int before = S().UndoMax;

    f.Copy_Click();
    EXPECT_EQ(platform::Clipboard::GetData().pixelBGR(0, 0), 0x0000C0);
    EXPECT_FALSE(f.Pic.at(1)->picture().empty());

    f.Cut_Click();
    EXPECT_TRUE(f.Pic.at(1)->picture().empty());
    EXPECT_TRUE(exists("pictures/1_a_photo.jpg"));
    // The cut adds no undo step; only the paste below counts one.
    EXPECT_EQ(S().UndoMax, before);

    // BMP with Picture Autosize: the clipboard picture at its own size, one file.
    setSaveBmpsAs("BMP");
    f.PictureAutosize.setChecked(true);
    platform::Clipboard::SetData(platform::Picture::Filled(20, 10, 0xC00000));
    f.Paste_Click();
    EXPECT_EQ(f.Pic.at(1)->picture().pixelBGR(0, 0), 0xC00000);
    // With Autosize on, the box takes the clipboard picture's width: 20 pixels times 15 gives 300.
    EXPECT_EQ(f.Pic.at(1)->Width(), 20.f * 15);
    EXPECT_EQ(pictureFiles(), std::set<std::string>{"1_a_clipboard.bmp"});
    EXPECT_EQ(S().UndoMax, before + 1);

    // JPG: stored through Select Pic, without a clipboard.bmp left behind.
    setSaveBmpsAs("JPG");
    f.PictureAutosize.setChecked(false);
    platform::Clipboard::SetData(platform::Picture::Filled(30, 30, 0x00C000));
    f.Paste_Click();
    EXPECT_EQ(f.Pic.at(1)->Width(), 20.f * 15);  // the noted size comes back
    EXPECT_FALSE(exists("pictures/clipboard.bmp"));
    EXPECT_FALSE(exists("pictures/1_a_clipboard.bmp"));
    // After the JPG paste replaces the BMP one, a single picture file remains in all.
    EXPECT_EQ(pictureFiles().size(), 1u);
}

// Runs twice: with text on the clipboard, a Cut then a Paste; with an empty clipboard, only a
// Paste. Both times picture 1, its one file and the clipboard text stay as they were.
TEST_F(EditMenu, PictureCommandsWithTextOrNothingOnTheClipboardKeepThePicture) {
    addPicture(1, 0x0000C0);
    S().ElementKind = "picture";
    S().CurrentPicIndex = 1;
    Form1& f = form();
    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "empty");
        platform::Clipboard::Clear();
        if (text) platform::Clipboard::SetText("words");
        if (text) f.Cut_Click();  // on an empty clipboard the cut is a real one
        f.Paste_Click();
        EXPECT_EQ(f.Pic.at(1)->picture().pixelBGR(0, 0), 0x0000C0);
        EXPECT_EQ(pictureFiles(), std::set<std::string>{"1_a_photo.jpg"});
        EXPECT_EQ(platform::Clipboard::GetText(), text ? "words" : "");
    }
}

// Both the kind "label" and the empty kind reach all three commands, and neither the picture nor
// the clipboard picture changes.
TEST_F(EditMenu, OtherKindsAreIgnored) {
    addPicture(1, 0x0000C0);
    S().CurrentPicIndex = 1;
    platform::Clipboard::SetData(platform::Picture::Filled(4, 4, 0xC00000));
    for (const char* kind : {"label", ""}) {
        S().ElementKind = kind;
        form().Cut_Click();
        form().Copy_Click();
        form().Paste_Click();
        EXPECT_EQ(form().Pic.at(1)->picture().pixelBGR(0, 0), 0x0000C0);
        EXPECT_EQ(platform::Clipboard::GetData().pixelBGR(0, 0), 0xC00000);
    }
}

// The selection from 6 with length 4 in "alpha beta" is "beta", which Copy puts on the clipboard
// as plain text while face 1 stays loaded.
TEST_F(EditMenu, TextCommandsReachTheEditorBeingEdited) {
    addText(1, "alpha beta");
    S().ElementKind = "richtextbox";
    S().CurrentTextIndex = 1;
    editText(1);
    Form1& f = form();
    platform::RichTextBox& editor = *f.RTBReal.at(1);
    editor.setSelStart(6);
    editor.setSelLength(4);
    f.Copy_Click();
    EXPECT_EQ(platform::Clipboard::GetText(), "beta");
    EXPECT_TRUE(f.RTB.exists(1));

    // Paste sends nothing while the clipboard has no plain text.
    platform::Clipboard::Clear();
    platform::Clipboard::SetData(platform::Picture::Filled(4, 4, 0));
    editor.setSelStart(0);
    editor.setSelLength(0);
    f.Paste_Click();
    // The text still starts with the original words, so the picture-only clipboard inserted
    // nothing at the caret at 0.
    EXPECT_EQ(editor.Text().find("alpha beta"), 0u);
    platform::Clipboard::SetText("new ");
    f.Paste_Click();
    // With plain text present, the paste inserts "new " at the caret at 0.
    EXPECT_EQ(editor.Text().find("new alpha beta"), 0u);
}

// Copy on a text whose face is shown, with no editor open, disarms Ctrl, puts the text's RTF on
// the clipboard and leaves no plain text there.
TEST_F(EditMenu, TextCopyOnAShownFaceArrivesAsCtrlThenTheLetter) {
    addText(1, "gamma");
    S().ElementKind = "richtextbox";
    S().CurrentTextIndex = 1;
    platform::Clipboard::SetText("before");
    form().Copy_Click();
    EXPECT_EQ(S().CtrlKeyArmed, 0);
    EXPECT_NE(platform::Clipboard::GetText(platform::vbCFRTF).find("gamma"), std::string::npos);
    EXPECT_EQ(platform::Clipboard::GetText(), "");  // cleared first
}

}  // namespace
}  // namespace kelvo

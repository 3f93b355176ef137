// The hotspot link dialog: the record it reads and writes, its checks and messages, and the
// reactions of its options.
#include <gtest/gtest.h>

#include <filesystem>

#include "editing_fixture.h"
#include "shared/elements.h"
#include "shared/state.h"

namespace kelvo {
namespace {

using editing::Checked_Hotspot_Link;

// One row of the per-kind table: the kind chosen in the dialog, the text as typed, and what
// Checked_Hotspot_Link must return for it.
struct LinkCase {
    const char* kind;
    const char* typed;
    std::optional<std::string> stored;  // nullopt: "Bad weblink"
};

TEST(HotspotLink, CheckedAndNormalisedPerKind) {
    const LinkCase cases[] = {
        {"same browser", "  HTTP://Www.Foo.com  ", "www.foo.com"},
        {"different browser", "https://A.b/x", "https://a.b/x"},
        {"popup", "http://x.org/p.htm", "x.org/p.htm"},
        {"email", "http://Me@X.org", "http://me@x.org"},
        {"same browser", "http://", std::nullopt},
        {"same browser", "nodot", std::nullopt},
        {"email", "me.x.org", std::nullopt},
        {"email", "me@xorg", std::nullopt},
        {"same browser", "a\"b.com", std::nullopt},
        {"email", "\"x\"@y.com", std::nullopt},
    };
    // Streaming the typed text names the failing row, since one loop checks every case.
    for (const LinkCase& c : cases) EXPECT_EQ(Checked_Hotspot_Link(c.kind, c.typed), c.stored) << c.typed;
}

// Every record is the quoted kind and link ended by CRLF. Only popup adds the seven flags and four
// strings. The strings go out as given, so "abc" and an empty top pass through, and the one never
// set comes out as "300".
TEST(HotspotLink, RecordBytes) {
    editing::PopupOptions p;
    p.toolbar = 1;
    p.status = 1;
    p.resizable = 1;
    p.left = "10";
    p.top = "";
    p.width = "abc";
    // A non-popup kind drops the popup options even when they are filled in.
    EXPECT_EQ(editing::Hotspot_Link_Record("same browser", "www.foo.com", p),
              "\"same browser\",\"www.foo.com\"\r\n");
    EXPECT_EQ(editing::Hotspot_Link_Record("email", "a@b.c", p), "\"email\",\"a@b.c\"\r\n");
    EXPECT_EQ(editing::Hotspot_Link_Record("popup", "x.org", p),
              "\"popup\",\"x.org\",1,0,0,1,0,0,1,\"10\",\"\",\"abc\",\"300\"\r\n");
}

class LinkDialog : public test::EditingFixture {
protected:
    // A hotspot with an existing but empty same-browser record, made current. The record matters:
    // without one, the dialog offers the example address instead.
    void newHotspot(int i) {
        addHotspot(i, 0, 0, 600, 600);
        writeFile("hotspots/" + std::to_string(i) + ".txt", "\"same browser\",\"\"\r\n");
        S().CurrentHotspotIndex = std::int16_t(i);
    }
    // The prompts of every message box shown so far, oldest first. The const_cast reaches the
    // fixture's non-const ui().
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& m : const_cast<LinkDialog*>(this)->ui().msgBoxes) texts.push_back(m.prompt);
        return texts;
    }
};

// Opening fills the title with the hotspot's number and locks the File menu and control panel
// away. Pressing OK with an empty link only warns and leaves everything open.
TEST_F(LinkDialog, ANewHotspotOpensEmptyAndOkWithoutLinkSaysSo) {
    Form1& f = form();
    newHotspot(12);
    f.Hotspot_DblClick(12);
    EXPECT_TRUE(f.PictureHotspotCallSelectorHolder.Visible());
    EXPECT_EQ(f.LabelHotspotCallBoxTitle.Caption(), "HOTSPOT(12) CALL");
    EXPECT_EQ(f.TextHotspotLink.Text(), "");
    EXPECT_TRUE(f.OptionCallWebPageSameBrowser.Value());
    // This is the height without popup options; choosing popup raises it to 6075.
    EXPECT_EQ(f.PictureHotspotCallSelectorHolder.Height(), 3255);
    EXPECT_FALSE(f.File.Enabled());
    EXPECT_FALSE(f.ControlPanel.Visible());

    f.CommandHotspotCallOK_Click();
    EXPECT_EQ(messages(), std::vector<std::string>{"Link missing"});
    EXPECT_TRUE(f.PictureHotspotCallSelectorHolder.Visible());
    EXPECT_FALSE(f.File.Enabled());
    // No undo step is taken when OK is refused.
    EXPECT_EQ(S().UndoMax, 0);
}

// The rule and the link box agree at the box's edge: a link of 32767 characters the box holds
// whole and the rule takes, blanks around it or not; one character more the box cuts and the rule
// refuses.
TEST_F(LinkDialog, TheRuleRefusesExactlyWhatTheBoxCannotHold) {
    Form1& f = form();
    const std::string fits = "www.example.com/" + std::string(32767 - 16, 'a');
    const std::string past = fits + "a";
    f.TextHotspotLink.setText(fits);
    EXPECT_EQ(f.TextHotspotLink.Text(), fits);
    f.TextHotspotLink.setText(past);
    // The box keeps the first 32767 characters of past.
    EXPECT_EQ(f.TextHotspotLink.Text(), fits);
    EXPECT_EQ(Checked_Hotspot_Link("same browser", fits), fits);
    // Trimmed blanks do not count against the limit.
    EXPECT_EQ(Checked_Hotspot_Link("popup", "  " + fits + "  "), fits);
    EXPECT_EQ(Checked_Hotspot_Link("same browser", past), std::nullopt);
    EXPECT_EQ(Checked_Hotspot_Link("email", "me@" + past), std::nullopt);
}

// No record file exists for hotspot 3. The example is selected whole, so the first keystroke
// replaces it.
TEST_F(LinkDialog, AMissingRecordOffersTheExampleWhollySelected) {
    Form1& f = form();
    addHotspot(3, 0, 0, 600, 600);
    f.Hotspot_DblClick(3);
    EXPECT_EQ(f.TextHotspotLink.Text(), ExampleWebAddress);
    EXPECT_EQ(f.TextHotspotLink.SelStart(), 0);
    EXPECT_EQ(f.TextHotspotLink.SelLength(), int(ExampleWebAddress.size()));
}

// A popup record round-trips: OK writes it, closing leaves the controls as they stand, and
// reopening reloads them from the file.
TEST_F(LinkDialog, APopupRecordIsWrittenAndReadBack) {
    Form1& f = form();
    newHotspot(2);
    f.Hotspot_DblClick(2);
    f.OptionPopup.setValue(true);
    // Choosing popup grows the holder to show the popup options.
    EXPECT_EQ(f.PictureHotspotCallSelectorHolder.Height(), 6075);
    f.TextHotspotLink.setText(" Http://Pop.Example.org ");
    f.CheckToolbar.setValue(1);
    f.CheckResizable.setValue(1);
    f.TextPopupLeft.setText("40");
    f.TextPopupHeight.setText("");
    f.CommandHotspotCallOK_Click();

    // Toolbar and resizable give the 1s among the flags. The emptied height is written empty,
    // while the top and width boxes, not typed into, come out as "0" and "300".
    EXPECT_EQ(readFile("hotspots/2.txt"),
              "\"popup\",\"pop.example.org\",1,0,0,0,0,0,1,\"40\",\"0\",\"300\",\"\"\r\n");
    // The OK step is copied into snapshot 1, so undo has the new record.
    EXPECT_EQ(readFile("snapshots/1/hotspots/2.txt"), readFile("hotspots/2.txt")) << "one step after OK";
    EXPECT_FALSE(f.PictureHotspotCallSelectorHolder.Visible());
    EXPECT_TRUE(f.File.Enabled());
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_EQ(f.TextHotspotLink.Text(), " Http://Pop.Example.org ") << "the box keeps what was typed";

    // These controls are changed after closing, so the checks below can only pass if reopening
    // reads the file.
    f.CheckToolbar.setValue(0);
    f.TextPopupLeft.setText("x");
    f.Hotspot_DblClick(2);
    EXPECT_TRUE(f.OptionPopup.Value());
    EXPECT_EQ(f.PictureHotspotCallSelectorHolder.Height(), 6075);
    EXPECT_EQ(f.TextHotspotLink.Text(), "pop.example.org");
    EXPECT_EQ(f.CheckToolbar.Value(), 1);
    EXPECT_EQ(f.CheckResizable.Value(), 1);
    EXPECT_EQ(f.TextPopupLeft.Text(), "40");
    EXPECT_EQ(f.TextPopupHeight.Text(), "");
}

// OK targets the hotspot the dialog was opened for, not whichever hotspot is current when OK is
// pressed.
TEST_F(LinkDialog, OkWritesTheRecordOfTheHotspotItWasOpenedFor) {
    Form1& f = form();
    newHotspot(5);
    newHotspot(3);
    f.Hotspot_DblClick(3);
    S().CurrentHotspotIndex = 5;  // another hotspot clicked while the dialog is open
    f.TextHotspotLink.setText("www.three.org");
    f.CommandHotspotCallOK_Click();
    EXPECT_EQ(readFile("hotspots/3.txt"), "\"same browser\",\"www.three.org\"\r\n");
    EXPECT_EQ(readFile("hotspots/5.txt"), "\"same browser\",\"\"\r\n");
}

// Each refused OK warns "Bad weblink", keeps the dialog open, and writes nothing. A valid link
// afterwards writes the record and takes exactly one undo step.
TEST_F(LinkDialog, ARefusedLinkKeepsTheDialogOpenAndWritesNothingUntilCorrected) {
    Form1& f = form();
    newHotspot(1);
    f.Hotspot_DblClick(1);
    for (const char* bad : {"nodot", "say\"hi\".com"}) {
        f.TextHotspotLink.setText(bad);
        f.CommandHotspotCallOK_Click();
        EXPECT_TRUE(f.PictureHotspotCallSelectorHolder.Visible()) << bad;
        EXPECT_FALSE(f.ControlPanel.Visible()) << bad;
    }
    EXPECT_EQ(messages(), (std::vector<std::string>{"Bad weblink", "Bad weblink"}));
    EXPECT_EQ(readFile("hotspots/1.txt"), "\"same browser\",\"\"\r\n");
    EXPECT_EQ(S().UndoMax, 0);

    f.OptionSendEmail.setValue(true);
    f.TextHotspotLink.setText("me@x.org");
    f.CommandHotspotCallOK_Click();
    EXPECT_EQ(readFile("hotspots/1.txt"), "\"email\",\"me@x.org\"\r\n");
    EXPECT_EQ(S().UndoMax, 1);
}

// Deleting the hotspots folder makes the write fail. The message names hotspot 4, and no undo step
// is recorded.
TEST_F(LinkDialog, AFailedWriteIsReportedAndTakesNoStep) {
    Form1& f = form();
    newHotspot(4);
    f.Hotspot_DblClick(4);
    f.TextHotspotLink.setText("www.four.org");
    std::filesystem::remove_all(path("hotspots"));
    f.CommandHotspotCallOK_Click();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "The link of hotspot 4 could not be saved.");
    EXPECT_EQ(S().UndoMax, 0);
}

// Cancel closes the dialog and restores the File menu and control panel, but leaves the rich text
// box disabled.
TEST_F(LinkDialog, CancelWritesNothingAndTakesNoStep) {
    Form1& f = form();
    newHotspot(1);
    f.Hotspot_DblClick(1);
    f.TextHotspotLink.setText("www.x.org");
    f.CommandHotspotCallCancel_Click();
    EXPECT_EQ(readFile("hotspots/1.txt"), "\"same browser\",\"\"\r\n");
    EXPECT_EQ(S().UndoMax, 0);
    EXPECT_FALSE(f.PictureHotspotCallSelectorHolder.Visible());
    EXPECT_TRUE(f.File.Enabled());
    EXPECT_TRUE(f.ControlPanel.Visible());
    EXPECT_FALSE(f.RTBox.Enabled());
}

// Hovering over a kind puts that kind's example into a box holding nothing or an example. Choosing
// a kind replaces a typed link of the other sort with the chosen kind's example.
TEST_F(LinkDialog, KindsSwapUnfittingExamplesAndHintsFollowTheMouseOnlyForSameBrowser) {
    Form1& f = form();
    newHotspot(1);
    f.Hotspot_DblClick(1);
    f.OptionSendEmail_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(f.TextHotspotLink.Text(), ExampleMailAddress) << "hint into the empty box";
    f.OptionPopup_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(f.TextHotspotLink.Text(), ExampleWebAddress);

    // An address with "@" does not suit a web kind, so choosing one swaps in the web example.
    f.TextHotspotLink.setText("me@x.org");
    f.OptionCallWebPageDifferentBrowser.setValue(true);
    EXPECT_EQ(f.TextHotspotLink.Text(), ExampleWebAddress);
    f.TextHotspotLink.setText("www.typed.org");
    f.OptionSendEmail.setValue(true);
    EXPECT_EQ(f.TextHotspotLink.Text(), ExampleMailAddress);
    f.TextHotspotLink.setText("");
    // Email is chosen now, so hovering over same browser no longer puts a hint in the empty box.
    f.OptionCallWebPageSameBrowser_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(f.TextHotspotLink.Text(), "") << "no hints once another kind is chosen";
}

// A record of a kind the dialog does not know leaves the dialog as it was: the first time, as
// it was made, with "Call Webpage in Same Browser" chosen.
TEST_F(LinkDialog, ARecordOfAnUnknownKindOpensTheDialogAsItWasMade) {
    Form1& f = form();
    addHotspot(3, 0, 0, 600, 600);
    writeFile("hotspots/3.txt", "\"ftp\",\"ftp.example.com\"\r\n");
    f.Hotspot_DblClick(3);
    EXPECT_EQ(f.LabelHotspotCallBoxTitle.Caption(), "HOTSPOT(3) CALL");
    EXPECT_TRUE(f.OptionCallWebPageSameBrowser.Value());
    EXPECT_FALSE(f.OptionCallWebPageDifferentBrowser.Value());
    EXPECT_FALSE(f.OptionSendEmail.Value());
    EXPECT_FALSE(f.OptionPopup.Value());
    EXPECT_EQ(f.TextHotspotLink.Text(), "");
}

// Opening the dialog hides the font tray, so the two are never shown together.
TEST_F(LinkDialog, OpeningHidesTheFontTray) {
    Form1& f = form();
    newHotspot(1);
    f.PictureFontChooserTray.setVisible(true);
    f.Hotspot_DblClick(1);
    EXPECT_FALSE(f.PictureFontChooserTray.Visible());
}

}  // namespace
}  // namespace kelvo

// The Options menu's commands and the option files they write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "shared/state.h"

namespace kelvo {
namespace {

class Options : public test::EditorFixture {};

// Ends each line with CR LF, as the option files are written; Lines({"a", "b"}) gives
// "a\r\nb\r\n".
std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The save-format file holds six records: one #TRUE#/#FALSE# flag per format in the order JPG,
// GIF, PNG, BMP, then the quality and the progressive flag.
TEST_F(Options, SaveFormatCommandsWriteTheSixRecords) {
    Form1& f = form();
    f.JPG_Click();
    EXPECT_EQ(readFile("bmp_save_options.txt"),
              Lines({"#TRUE#", "#FALSE#", "#FALSE#", "#FALSE#", "50", "0"}));
    EXPECT_TRUE(f.PictureJPGOptions.Visible());

    // The slider's value in force is written although OK was never pressed; PNG closes the box.
    f.sliJPGQuality.setValue(80);
    // Moving the slider updates its label at once.
    EXPECT_EQ(f.labJPGQuality.Caption(), "80");
    f.PNG_Click();
    EXPECT_FALSE(f.PictureJPGOptions.Visible());
    EXPECT_EQ(readFile("bmp_save_options.txt"),
              Lines({"#FALSE#", "#FALSE#", "#TRUE#", "#FALSE#", "80", "0"}));
    EXPECT_EQ(S().JpegQuality, 50) << "only OK confirms the quality";

    f.BMP_Click();
    EXPECT_EQ(readFile("bmp_save_options.txt"),
              Lines({"#FALSE#", "#FALSE#", "#FALSE#", "#TRUE#", "80", "0"}));
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    // The BMP notice is an OK-only box; only the first 30 characters of its text are compared.
    EXPECT_EQ(ui().msgBoxes[0].prompt.substr(0, 30), "The use of BMP pictures for yo");
    EXPECT_EQ(ui().msgBoxes[0].buttons, platform::vbOKOnly);
}

// The first GIF click selects GIF and shows the 256-colour notice. A second click on the already
// ticked GIF returns before writing, so the marker stays and no second box appears.
TEST_F(Options, ACheckedFormatOtherThanJpgDoesNothing) {
    Form1& f = form();
    f.GIF_Click();
    writeFile("bmp_save_options.txt", "marker");
    f.GIF_Click();
    EXPECT_EQ(readFile("bmp_save_options.txt"), "marker");
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "The GIF format is limited to 256 colours. There may be a noticeable colour change from the "
              "original BMP.");
    // JPG has no such test: it reopens the box and rewrites the file.
    f.JPG_Click();
    // OK hides the box, so the next JPG click finds JPG ticked and the box closed. The file goes
    // back to quality 50 because the slider was never moved.
    f.CommandSaveJPG_Click();
    f.JPG_Click();
    EXPECT_TRUE(f.PictureJPGOptions.Visible());
    EXPECT_EQ(readFile("bmp_save_options.txt"),
              Lines({"#TRUE#", "#FALSE#", "#FALSE#", "#FALSE#", "50", "0"}));
}

// OK stores the slider value and the progressive tick in the state and writes them as records five
// and six.
TEST_F(Options, JpgBoxOkStoresQualityAndProgressive) {
    Form1& f = form();
    f.JPG_Click();
    f.sliJPGQuality.setValue(35);
    f.chkProgressive.setValue(1);
    f.CommandSaveJPG_Click();
    EXPECT_FALSE(f.PictureJPGOptions.Visible());
    EXPECT_EQ(S().JpegQuality, 35);
    EXPECT_EQ(S().JpegProgressive, 1);
    EXPECT_EQ(readFile("bmp_save_options.txt"),
              Lines({"#TRUE#", "#FALSE#", "#FALSE#", "#FALSE#", "35", "1"}));
}

// Choosing a style keeps the colour already chosen. marquee.txt holds the flags Dashed, Diagonal,
// Solid, Black, White, Coloured, then the colour in decimal; white is written 16777215.
TEST_F(Options, MarqueeStyleKeepsTheColourAndTheFileFollows) {
    Form1& f = form();
    f.White_Click();
    f.Solid_Click();
    EXPECT_EQ(f.FakeShape.BorderColor(), platform::vbWhite);
    EXPECT_EQ(f.FakeShape.FillColor(), platform::vbWhite);
    EXPECT_EQ(f.FakeShape.FillStyle(), 0);
    EXPECT_EQ(f.FakeShape.BorderStyle(), 3);
    EXPECT_EQ(readFile("marquee.txt"),
              Lines({"#FALSE#", "#FALSE#", "#TRUE#", "#FALSE#", "#TRUE#", "#FALSE#", "16777215"}));
    f.DashedContour_Click();
    // The three styles set FillStyle 1, 5 and 0, while BorderStyle stays 3.
    EXPECT_EQ(f.FakeShape.FillStyle(), 1);
    f.DiagonalHatch_Click();
    EXPECT_EQ(f.FakeShape.FillStyle(), 5);
    EXPECT_TRUE(f.DiagonalHatch.Checked());
    EXPECT_FALSE(f.DashedContour.Checked());
}

TEST_F(Options, ColouredTakesTheDialogColourAndCancelChangesNothing) {
    Form1& f = form();
    f.Black_Click();
    const std::string before = readFile("marquee.txt");

    // With no queued answer, the dialog counts as cancelled.
    f.Coloured_Click();  // no answer queued: the dialog is cancelled
    EXPECT_EQ(readFile("marquee.txt"), before);
    EXPECT_TRUE(f.Black.Checked());
    EXPECT_FALSE(f.Coloured.Checked());
    EXPECT_EQ(f.FakeShape.BorderColor(), platform::vbBlack);

    platform::ScriptedInteraction::DialogAnswer colour;
    colour.color = 0x3366CC;
    ui().dialogAnswers.push_back(colour);
    f.Coloured_Click();
    // The chosen colour goes to both the border and the fill.
    EXPECT_EQ(f.FakeShape.BorderColor(), 0x3366CCu);
    EXPECT_EQ(f.FakeShape.FillColor(), 0x3366CCu);
    EXPECT_EQ(readFile("marquee.txt"), Lines({"#FALSE#", "#TRUE#", "#FALSE#", "#FALSE#", "#FALSE#", "#TRUE#",
                                              std::to_string(0x3366CC)}));
}

// clicks are Form1 handlers, called in order on the live form. beeps is the expected number of
// beeps.
struct SnapCase {
    const char* name;
    std::vector<void (Form1::*)()> clicks;
    std::string file;  // "" when nothing may be written
    int beeps;
};

class SnapToGrid : public Options, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(SnapToGrid, RulesOfTheSixItems) {
    Form1& f = form();
    writeFile("snap_to_grid.txt", "untouched");
    for (auto click : GetParam().clicks) (f.*click)();
    // An empty expected file means the marker written beforehand must still be there.
    EXPECT_EQ(readFile("snap_to_grid.txt"), GetParam().file.empty() ? "untouched" : GetParam().file);
    EXPECT_EQ(ui().beeps, GetParam().beeps);
}

// The file holds six 0/1 lines: Draw, Move, Re-Size, Paste, All, None. Unticking one switch clears
// All, unticking all four sets None, and ticking Move back makes all four ticked, so All is set
// again. All while already all ticked beeps and writes nothing, and a second None beeps.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapToGrid,
    ::testing::Values(
        SnapCase{"UncheckMove", {&Form1::SnapToGridMove_Click}, "1\r\n0\r\n1\r\n1\r\n0\r\n0\r\n", 0},
        SnapCase{"UncheckAllFour",
                 {&Form1::SnapToGridDraw_Click, &Form1::SnapToGridMove_Click, &Form1::SnapToGridResize_Click,
                  &Form1::SnapToGridPaste_Click},
                 "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n",
                 0},
        SnapCase{"OneAfterNone",
                 {&Form1::SnapToGridNone_Click, &Form1::SnapToGridPaste_Click},
                 "0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n",
                 0},
        SnapCase{"FourthSwitchChecksAll",
                 {&Form1::SnapToGridMove_Click, &Form1::SnapToGridMove_Click},
                 "1\r\n1\r\n1\r\n1\r\n1\r\n0\r\n",
                 0},
        SnapCase{"AllWhileChecked", {&Form1::SnapToGridAll_Click}, "", 1},
        SnapCase{"NoneTwice",
                 {&Form1::SnapToGridNone_Click, &Form1::SnapToGridNone_Click},
                 "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n",
                 1},
        SnapCase{"AllAfterNone",
                 {&Form1::SnapToGridNone_Click, &Form1::SnapToGridAll_Click},
                 "1\r\n1\r\n1\r\n1\r\n1\r\n0\r\n",
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each click flips the tick and rewrites confirm_deletes.txt as 0 or 1. Picture Autosize instead
// switches the state's marker between _n_ and _a_.
TEST_F(Options, ConfirmDeletesAndPictureAutosizeToggle) {
    Form1& f = form();
    f.ConfirmDeletes_Click();
    EXPECT_EQ(readFile("confirm_deletes.txt"), "0\r\n");
    f.ConfirmDeletes_Click();
    EXPECT_TRUE(f.ConfirmDeletes.Checked());
    EXPECT_EQ(readFile("confirm_deletes.txt"), "1\r\n");

    f.PictureAutosize_Click();
    EXPECT_FALSE(f.PictureAutosize.Checked());
    EXPECT_EQ(S().PictureAutosizeMarker, "_n_");
    f.PictureAutosize_Click();
    EXPECT_EQ(S().PictureAutosizeMarker, "_a_");
}

// text is what is typed, accepted tells whether OK takes it, value is the stored index afterwards,
// and file is the expected max_control_index.txt.
struct MaxIndexCase {
    const char* name;
    const char* text;
    bool accepted;
    int32_t value;
    const char* file;
};

class MaxControlIndex : public Options, public ::testing::WithParamInterface<MaxIndexCase> {};

// The holder opens at Top 480. The value is set to 7 before OK, so a rejected entry shows as an
// unchanged 7, no file, one message box and the holder left open.
TEST_P(MaxControlIndex, DialogOk) {
    Form1& f = form();
    f.MaxControlIndex_Click();
    EXPECT_TRUE(f.PictureMaxControlIndexHolder.Visible());
    EXPECT_EQ(f.PictureMaxControlIndexHolder.Top(), 480);
    S().MaxControlIndexValue = 7;
    f.TextMaxControlIndex.setText(GetParam().text);
    f.CommandMaxControlIndexOK_Click();
    EXPECT_EQ(f.PictureMaxControlIndexHolder.Visible(), !GetParam().accepted);
    EXPECT_EQ(S().MaxControlIndexValue, GetParam().value);
    EXPECT_EQ(readFile("max_control_index.txt"), GetParam().file);
    EXPECT_EQ(ui().msgBoxes.size(), GetParam().accepted ? 0u : 1u);
}

// The leading number of the text is taken, and empty counts as 0. The file holds the number as
// printed, with a leading blank unless negative and a trailing blank, while the stored value is
// rounded: 3.7 gives 4, and 2.5 gives 2. 999.5 rounds to 1000, which is over 999 and rejected like
// 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaxControlIndex,
    ::testing::Values(MaxIndexCase{"Design", "100", true, 100, " 100 \r\n"},
                      MaxIndexCase{"LeadingNumber", "12abc", true, 12, " 12 \r\n"},
                      MaxIndexCase{"Empty", "", true, 0, " 0 \r\n"},
                      MaxIndexCase{"Largest", "999", true, 999, " 999 \r\n"},
                      MaxIndexCase{"Negative", "-4", true, -4, "-4 \r\n"},
                      // The index is a whole number: a fraction rounds as VB stores it, halves to even.
                      MaxIndexCase{"FractionRoundsUp", "3.7", true, 4, " 3.7 \r\n"},
                      MaxIndexCase{"HalfToEven", "2.5", true, 2, " 2.5 \r\n"},
                      MaxIndexCase{"TooLarge", "1000", false, 7, ""},
                      MaxIndexCase{"FractionAbove", "999.5", false, 7, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvo

// The shipped user guide and the About picture, as a user meets them after start-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/resources.h"
#include "platform/vb.h"
#include "shared/file_ops.h"
#include "shared/paths.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class HelpFile : public test::EditorFixture {};

TEST_F(HelpFile, StartUpInstallsTheGuideAndContentsOpensIt) {
    ASSERT_TRUE(exists("help/kelvo_help.html"));
    const std::string guide = readFile("help/kelvo_help.html");
    EXPECT_EQ(guide, ReadWholeFile(JoinPath(ShippedResourceDir(), "help", "kelvo_help.html")));
    EXPECT_EQ(guide.rfind("<!DOCTYPE html>", 0), 0u);
    for (const char* topic : {"drawing", "text", "pictures", "hotspots", "undo", "saving", "loading"})
        EXPECT_NE(guide.find("<h2 id=\"" + std::string(topic) + "\">"), std::string::npos) << topic;

    form().Internet_Click();
    ASSERT_EQ(ui().opened.size(), 1u);
    EXPECT_EQ(ui().opened[0], path("help/kelvo_help.html"));
}

TEST_F(HelpFile, AnOpenerThatFailsIsToldWithTheGuidesFileAndTheReason) {
    ui().openFailure = "No program on this desktop opens it (xdg-open ended with status 3).";
    form().Internet_Click();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "The guide could not be opened: " + path("help/kelvo_help.html") +
                  "\r\nNo program on this desktop opens it (xdg-open ended with status 3).");
    EXPECT_EQ(ui().msgBoxes[0].buttons & 0x70, platform::vbExclamation);

    ui().openFailure.clear();
    form().Internet_Click();
    EXPECT_EQ(ui().msgBoxes.size(), 1u) << "an opened guide says nothing";
    EXPECT_EQ(ui().opened.size(), 2u);
}

// What newcomers looked for in the guide and did not find: each text in its section.
TEST_F(HelpFile, TheGuideTellsHowToMoveAPickedUpElementAndHowToMakeAFolder) {
    const std::string guide = readFile("help/kelvo_help.html");
    struct Case {
        const char* section;
        const char* text;
    };
    const Case cases[] = {
        {"moving", "with the <em>right</em> mouse button to pick it up"},
        {"moving", "drag inside the outline with the left button to move the element"},
        {"moving", "drag an edge of the outline with the left button to resize it"},
        {"pictures", "To make a new folder, click the folder list with the <em>right</em> mouse button"},
        {"saving", "a right click on the folder list makes a new one"},
    };
    for (const Case& c : cases) {
        const size_t start = guide.find("<h2 id=\"" + std::string(c.section) + "\">");
        ASSERT_NE(start, std::string::npos) << c.section;
        const std::string section = guide.substr(start, guide.find("<h2", start + 1) - start);
        // The guide's lines wrap anywhere: compare with single blanks.
        std::string flat;
        for (char ch : section)
            if (ch != '\n' || (!flat.empty() && flat.back() != ' ')) flat += ch == '\n' ? ' ' : ch;
        EXPECT_NE(flat.find(c.text), std::string::npos) << c.section << ": " << c.text;
    }
}

class HelpFileOfTheUser : public test::EditorFixture {
protected:
    bool beforeForm1Loads() override {
        writeFile("help/kelvo_help.html", "<html>my own notes</html>");
        return true;
    }
};

TEST_F(HelpFileOfTheUser, AGuideAlreadyThereIsKept) {
    EXPECT_EQ(readFile("help/kelvo_help.html"), "<html>my own notes</html>");
}

// The About picture's columns that hold white ink between two rows, as runs of neighbouring
// columns: one run per letter of a line of text.
int InkRuns(const platform::Picture& p, int top, int bottom) {
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < p.widthPx(); ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y) ink = p.pixelBGR(x, y) == 0xFFFFFF;
        if (ink && !inRun) ++runs;
        inRun = ink;
    }
    return runs;
}

TEST_F(HelpFile, TheAboutPictureNamesTheProgramAboveItsVersionLabel) {
    const platform::Picture& about = form().PictureAbout.picture();
    ASSERT_EQ(about.widthPx(), 320);
    ASSERT_EQ(about.heightPx(), 200);
    EXPECT_EQ(InkRuns(about, 20, 82), 5);                 // K e l v o
    EXPECT_EQ(InkRuns(about, 88, 108), 13);               // Web page editor: one run per letter, blanks apart
    EXPECT_EQ(InkRuns(about, 112, 132), 12);              // Version 1.302 ("1." touch: one run)
    EXPECT_EQ(InkRuns(about, 134, about.heightPx()), 0);  // the version label's place stays plain
}

}  // namespace
}  // namespace kelvo

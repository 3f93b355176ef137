#include <gtest/gtest.h>

#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

class ExportClick : public EditorFixture {};

TEST_F(ExportClick, QuietModeWritesTheRecoveryArchiveWithoutADialog) {
    S().ExportQuietly = 1;
    S().ExportTargetPath = path("_output.mht");
    form().Export_Click();
    EXPECT_TRUE(ui().dialogs.empty());
    EXPECT_EQ(S().ExportQuietly, 0);
    const std::string archive = readFile("_output.mht");
    EXPECT_EQ(archive.rfind("<!--Made using zentrow Corvantis-->\r\n", 0), 0u);
    EXPECT_TRUE(archive.ends_with("\r\n------=_NextPart_message--\r\n"));
}

TEST_F(ExportClick, MenuAsksForTheTargetAndRemembersItsFolder) {
    const std::string folder = path("archives");
    writeFile("archives/.keep", "");
    form().setCaption("/site/home.htm ");
    ui().dialogAnswers.push_back({.confirm = true, .fileName = folder + "/home.mht"});
    form().Export_Click();
    ASSERT_EQ(ui().dialogs.size(), 1u);
    EXPECT_EQ(ui().dialogs[0].kind, platform::DialogKind::Save);
    EXPECT_TRUE(exists("archives/home.mht"));
    EXPECT_EQ(readFile("DirInUse_mht.txt"), folder + "\r\n");
    EXPECT_EQ(form().CommonDialog1.FileName, folder + "/home.mht");
}

TEST_F(ExportClick, AFailedExportIsReportedFromTheMenuAndNotFromTheQuietRun) {
    const std::string target = path("no such folder/home.mht");
    ui().dialogAnswers.push_back({.confirm = true, .fileName = target});
    form().Export_Click();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_NE(ui().msgBoxes[0].prompt.find(target), std::string::npos);

    // The recovery export says nothing when it fails.
    S().ExportQuietly = 1;
    S().ExportTargetPath = path("no such folder/_output.mht");
    form().Export_Click();
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(S().ExportQuietly, 0);
}

}  // namespace
}  // namespace kelvo::test

// File > Export as MHT...: the dialog, the folder it remembers, the suggested name and the message
// of a failed export; and the recovery archive, which needs none of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "output/mht_export.h"
#include "page/export_command.h"
#include "snapshots/snapshots.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

// Uses EditorFixture's working folder, its main form, and its record of dialogs and message boxes.
class ExportClick : public EditorFixture {};

// The recovery archive takes no dialog. Its text must start with the writer's comment line and end
// with the closing multipart boundary.
TEST_F(ExportClick, TheRecoveryArchiveIsWrittenWithoutADialog) {
    snapshots::Write_Recovery_Archive();
    ASSERT_TRUE(output::Finish_MHT_Archive());
    EXPECT_TRUE(ui().dialogs.empty());
    const std::string archive = readFile("_output.mht");
    EXPECT_EQ(archive.rfind("<!--Made using zentrow Corvantis-->\r\n", 0), 0u);
    EXPECT_TRUE(archive.ends_with("\r\n------=_NextPart_message--\r\n"));
}

// The folder of the chosen file is stored with CRLF in DirInUse_mht.txt, and the dialog keeps the
// full chosen name.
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

// The first dialog opens in the remembered folder, with the suggested name and no extension. A
// caption naming the working _output.mht suggests "new_archive" instead. Both exports must match
// an archive written directly.
TEST_F(ExportClick, TheDialogStartsInTheRememberedFolderWithTheSuggestedName) {
    const std::string folder = path("archives");
    writeFile("archives/.keep", "");
    writeFile("DirInUse_mht.txt", folder + "\r\n");
    ASSERT_TRUE(output::Write_MHT_Archive(path("direct.mht")));

    ui().dialogAnswers.push_back({.confirm = true, .fileName = folder + "/mine.mht"});
    ASSERT_TRUE(page::Export_MHT(form().CommonDialog1, "/site/home.htm "));
    ui().dialogAnswers.push_back({.confirm = true, .fileName = folder + "/page.mht"});
    ASSERT_TRUE(page::Export_MHT(form().CommonDialog1, "/work/_output.mht "));

    ASSERT_EQ(ui().dialogs.size(), 2u);
    const auto& asked = ui().dialogs[0].in;
    EXPECT_EQ(asked.InitDir, folder);
    EXPECT_EQ(asked.Flags, 2);
    EXPECT_EQ(asked.Filter, "Internet Explorer Archive (*.mht)|*.mht");
    EXPECT_TRUE(asked.CancelError);
    EXPECT_EQ(asked.FileName, folder + "/home");
    EXPECT_EQ(ui().dialogs[1].in.FileName, folder + "/new_archive") << "a page brought back from the recovery archive";
    // The archive the writer makes of this page, under the name the user chose.
    EXPECT_EQ(readFile("archives/mine.mht"), readFile("direct.mht"));
    EXPECT_EQ(readFile("archives/page.mht"), readFile("direct.mht"));
    EXPECT_EQ(readFile("DirInUse_mht.txt"), folder + "\r\n");
}

// With no folder remembered, the suggestion is an empty folder, then "/", then the whole caption
// name.
TEST_F(ExportClick, APageSavedWithoutAnExtensionIsSuggestedByItsWholeName) {
    form().setCaption("/site/mypage ");
    ui().dialogAnswers.push_back({.confirm = false});
    form().Export_Click();
    ASSERT_EQ(ui().dialogs.size(), 1u);
    EXPECT_EQ(ui().dialogs[0].in.FileName, "/mypage") << "no folder remembered yet";
}

// The untitled caption suggests an empty name, so the dialog keeps its earlier FileName. Cancel
// must write neither the page nor the archive, leave the remembered folder as it was, and show no
// message.
TEST_F(ExportClick, CancelWritesNothingAndTheDialogKeepsItsNameForTheUntitledPage) {
    writeFile("DirInUse_mht.txt", "/elsewhere\r\n");
    std::filesystem::remove(path("_output.htm"));
    form().CommonDialog1.FileName = "/kept/name.mht";
    ui().dialogAnswers.push_back({.confirm = false});
    EXPECT_FALSE(page::Export_MHT(form().CommonDialog1, " Kelvo - Page Untitled"));
    ASSERT_EQ(ui().dialogs.size(), 1u);
    EXPECT_EQ(ui().dialogs[0].in.FileName, "/kept/name.mht");
    EXPECT_FALSE(exists("_output.htm")) << "the page writer did not run";
    EXPECT_FALSE(exists("/kept/name.mht"));
    EXPECT_EQ(readFile("DirInUse_mht.txt"), "/elsewhere\r\n");
    EXPECT_TRUE(ui().msgBoxes.empty());
}

// A folder already at _output.mht makes the recovery archive fail. That failure must add no
// message, unlike the menu export, whose message names the target.
TEST_F(ExportClick, AFailedExportIsReportedFromTheMenuAndNotFromTheRecoveryArchive) {
    const std::string target = path("no such folder/home.mht");
    ui().dialogAnswers.push_back({.confirm = true, .fileName = target});
    form().Export_Click();
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_NE(ui().msgBoxes[0].prompt.find(target), std::string::npos);

    // The recovery archive says nothing when it fails: the next step tells it.
    std::filesystem::create_directories(path("_output.mht"));  // no archive can replace a folder
    snapshots::Write_Recovery_Archive();
    EXPECT_FALSE(output::Finish_MHT_Archive());
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
}

// The trailing space of a caption is dropped. Only the text after the last dot is cut as the
// extension, so "my.page.htm" gives "my.page".
TEST(ArchiveSuggestion, NameFromTheWindowCaption) {
    const std::pair<const char*, const char*> cases[] = {
        {" Kelvo - Page Untitled", ""},
        {"/site/home.htm ", "home"},
        {"/work/_output.mht ", "new_archive"},
        // Only an extension that is there is cut.
        {"page.html", "page"},
        {"/site/mypage ", "mypage"},
        {"/site/v2/my.page.htm ", "my.page"},
    };
    for (auto [caption, name] : cases) EXPECT_EQ(page::SuggestedArchiveName(caption), name) << caption;
}

}  // namespace
}  // namespace kelvo::test

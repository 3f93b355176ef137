// The page commands pressed while a text is being edited (the browser engine stood in for): what
// was typed is in the page they write, and it is what their question about saving is about.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "editing/editing_fixture.h"
#include "forms/forms.h"
#include "platform/vb.h"
#include "shared/state.h"
#include "support/temp_dir.h"
#include "support/user_input.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;
namespace pf = kelvo::platform;

constexpr const char* OldText = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\pard Old words\\par}";
constexpr const char* Typed = "typed words";
constexpr const char* ExitQuestion = "Save webpage before exit?";
constexpr const char* NewQuestion = "Save webpage before starting a new one?";

// Where the page stands when its text is opened again.
enum class Page {
    FirstText,  // a new page: the text is its first change, no step yet
    Unsaved,    // the text is a step; the page was never saved
    Saved,      // the text is a step, saved as index.htm
};

struct Case {
    const char* name;
    Page page;
    void (Form1::*press)();
    std::vector<int> answers;
    std::vector<std::string> questions;  // the message boxes shown, in order
    const char* written;                 // the file the command writes, in the site's folder
    bool ends;
    pf::Menu Form1::*menu = nullptr;  // where the user chooses it; none: the panel's Save button
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PageCommandWhileEditing : public EditingFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        ShowForInput(form());
    }
    Form3& tray() { return Forms().Form3(); }
    std::string site() const { return sites_ / "web"; }

    void prepare(Page page) {
        fs::create_directories(site());
        writeFile("DirInUse_webpage.txt", site() + "\r\n");
        // A picture beside the text: the save target then names a picture folder, and a page saved
        // once is saved again in place.
        writeFile("pictures/2_a_sun.bmp", "a picture's bytes");
        addPicture(2, 4000, 600, 900, 900);
        platform::RichTextBox& box = openText(1, 600, 600, 3000, 1200, OldText);
        if (page != Page::FirstText) {
            form().RTBReal_DblClick(1);
            ASSERT_EQ(S().UndoMax, 1);
        }
        if (page == Page::Saved) {
            form().SaveAs_Click();
            saveInTray();
            ASSERT_EQ(S().PageModified, 0);
            ASSERT_NE(Read(site() + "/index.htm").find("Old words"), std::string::npos);
        }
        if (page != Page::FirstText) form().RTB_DblClick(1);
        ASSERT_EQ(form().Text_Element_State(1), Form1::TextElementState::Editing);
        box.setSelStart(int(box.Text().size()));
        box.setSelText(std::string(" ") + Typed);
    }
    // The command as the user gives it: through the menu bar, or the panel's Save button.
    void choose(pf::Menu& item) {
        for (pf::Menu* m = &item; m; m = m->Parent()) m->setEnabled(true);
        ChooseMenu(item);
    }
    void userPress(const Case& c) {
        if (c.menu) return choose(form().*c.menu);
        form().CommandSave.setEnabled(true);
        Click(form().CommandSave);
    }
    void saveInTray() {
        tray().TextSaveWebpageName.setText("index.htm");
        tray().CommandWebpageSave_Click();
    }
    std::vector<std::string> prompts() {
        std::vector<std::string> shown;
        for (const auto& m : ui().msgBoxes) shown.push_back(m.prompt);
        return shown;
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TempDir sites_;
};

TEST_P(PageCommandWhileEditing, WritesWhatWasTyped) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(c.page));
    ui().msgBoxes.clear();
    ui().msgBoxAnswers.assign(c.answers.begin(), c.answers.end());
    ui().dialogAnswers.push_back({.confirm = true, .fileName = site() + "/" + c.written});

    (form().*c.press)();
    if (tray().Visible()) saveInTray();

    EXPECT_EQ(prompts(), c.questions);
    const std::string page = Read(site() + "/" + c.written);
    EXPECT_NE(page.find(Typed), std::string::npos) << page;
    EXPECT_EQ(ui().ended.has_value(), c.ends);
    if (!c.ends) {
        EXPECT_NE(form().Text_Element_State(1), Form1::TextElementState::Editing);
    }
}

// A command clicked while the commit of the typing draws its face (the drawing dispatches events)
// is refused with a beep, as a greyed menu: run inside the commit, before the typing is a step,
// Exit and New ended the program and Save wrote the page without it. Clicked again once the
// commit is done, it does what it does.
TEST_P(PageCommandWhileEditing, ClickedWhileTheCommitDrawsItsFaceIsRefusedThenWorks) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(c.page));
    ui().msgBoxes.clear();
    const int32_t steps = S().UndoMax;
    const int beeps = ui().beeps;
    int pressed = 0;
    duringRender = [&] {
        if (pressed++ == 0) userPress(c);
    };
    form().RTBReal_DblClick(1);
    duringRender = nullptr;

    ASSERT_EQ(pressed, 1);
    EXPECT_EQ(prompts(), std::vector<std::string>{});
    EXPECT_FALSE(ui().ended.has_value());
    EXPECT_FALSE(tray().Visible());
    EXPECT_EQ(ui().beeps, beeps + 1);
    EXPECT_EQ(S().UndoMax, steps + 1) << "the typing is one step";
    EXPECT_EQ(Read(site() + "/" + c.written).find(Typed), std::string::npos);

    ui().msgBoxAnswers.assign(c.answers.begin(), c.answers.end());
    ui().dialogAnswers.push_back({.confirm = true, .fileName = site() + "/" + c.written});
    (form().*c.press)();
    if (tray().Visible()) saveInTray();
    EXPECT_EQ(prompts(), c.questions);
    EXPECT_NE(Read(site() + "/" + c.written).find(Typed), std::string::npos);
    EXPECT_EQ(ui().ended.has_value(), c.ends);
}

const Case Cases[] = {
    {"Exit on a new page",
     Page::FirstText,
     &Form1::Quit_Click,
     {platform::vbYes},
     {ExitQuestion},
     "index.htm",
     true,
     &Form1::Quit},
    {"Exit on a page never saved",
     Page::Unsaved,
     &Form1::Quit_Click,
     {platform::vbYes},
     {ExitQuestion},
     "index.htm",
     true,
     &Form1::Quit},
    {"Exit on a page saved before",
     Page::Saved,
     &Form1::Quit_Click,
     {platform::vbYes},
     {ExitQuestion},
     "index.htm",
     true,
     &Form1::Quit},
    {"Save", Page::Saved, &Form1::Save_Click, {}, {}, "index.htm", false, &Form1::Save},
    {"Save As", Page::Unsaved, &Form1::SaveAs_Click, {}, {}, "index.htm", false, &Form1::SaveAs},
    {"the panel's Save", Page::FirstText, &Form1::CommandSave_Click, {}, {}, "index.htm", false},
    {"New", Page::Saved, &Form1::New_Click, {platform::vbYes}, {NewQuestion}, "index.htm", true, &Form1::New},
    {"Load Webpage",
     Page::Saved,
     &Form1::LoadWebpage_Click,
     {platform::vbYes},
     {NewQuestion},
     "index.htm",
     true,
     &Form1::LoadWebpage},
    {"Export as MHT", Page::Unsaved, &Form1::Export_Click, {}, {}, "index.mht", false, &Form1::Export},
};

INSTANTIATE_TEST_SUITE_P(EachCommand, PageCommandWhileEditing, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// Undo clicked while the commit of the typing draws its face is refused: it would take the page
// back under the commit, which would then store its step over the step undone to. Once the commit
// is done, Undo takes the typing back.
TEST_F(PageCommandWhileEditing, UndoClickedWhileTheCommitDrawsItsFaceIsRefused) {
    ASSERT_NO_FATAL_FAILURE(prepare(Page::Unsaved));
    const int beeps = ui().beeps;
    int pressed = 0;
    duringRender = [&] {
        if (pressed++ == 0) choose(form().Undo);
    };
    form().RTBReal_DblClick(1);
    duringRender = nullptr;

    ASSERT_EQ(pressed, 1);
    EXPECT_EQ(ui().beeps, beeps + 1);
    EXPECT_EQ(S().UndoMax, 2);
    EXPECT_EQ(S().UndoIndex, 2);
    ASSERT_TRUE(form().RTB.exists(1));
    EXPECT_TRUE(form().RTB(1).Visible());
    EXPECT_NE(form().RTBReal(1).Text().find(Typed), std::string::npos);

    form().Undo_Click();
    EXPECT_EQ(S().UndoIndex, 1);
    ASSERT_TRUE(form().RTBReal.exists(1));
    EXPECT_EQ(form().RTBReal(1).Text().find(Typed), std::string::npos);
    EXPECT_NE(form().RTBReal(1).Text().find("Old words"), std::string::npos);
}

// A typed text that cannot be stored as a step (here no step folder can be made) is told, and
// Exit stays with it rather than end or save the page without it.
TEST_F(PageCommandWhileEditing, ExitStaysWhenTheTypingCannotBeStored) {
    ASSERT_NO_FATAL_FAILURE(prepare(Page::Unsaved));
    ui().msgBoxes.clear();
    fs::rename(path("snapshots"), path("snapshots.kept"));
    writeFile("snapshots", "");

    form().Quit_Click();

    EXPECT_FALSE(ui().ended.has_value());
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_NE(ui().msgBoxes[0].prompt.find("could not be stored as an undo step"), std::string::npos);
    EXPECT_FALSE(tray().Visible());
    EXPECT_EQ(S().UndoMax, 1);
}

}  // namespace
}  // namespace kelvo::test

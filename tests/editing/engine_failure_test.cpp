// Texts loaded while the browser engine cannot draw: its page process ends at once, or never
// answers. The failure is found once; every text keeps its content, and the user is told once
// that text boxes are shown without their text. Each case runs in a process of its own (the
// engine starts once per process), with the engine's switches set before it starts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "editing/editing.h"
#include "reader/fixtures.h"
#include "shared/state.h"
#include "support/editor_fixture.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

constexpr int Texts = 3;
const char* const Told =
    "The browser engine cannot draw pages in this run, so text boxes are shown without their text. Their "
    "text is kept and saved with the page; start Kelvo again to see it drawn.";

struct BrokenEngine {
    const char* what;
    const char* pageProcess;  // the program the engine's page processes are started through
};

const BrokenEngine kBroken[] = {
    {"page process that ends at once", "#!/bin/sh\nexit 1\n"},
    // Held past the first drawing's wait, with nothing of the test's output.
    {"page process that never answers", "#!/bin/sh\nexec sleep 15 </dev/null >/dev/null 2>&1\n"},
};

class FacesWithoutEngine : public test::EditorFixture, public ::testing::WithParamInterface<BrokenEngine> {};

TEST_P(FacesWithoutEngine, TheLoadKeepsEveryTextAndSaysSoOnce) {
    test::TempDir dir;
    const std::string prefix = dir / "page_process";
    std::ofstream(prefix) << GetParam().pageProcess;
    ASSERT_EQ(chmod(prefix.c_str(), 0755), 0);
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    setenv("QTWEBENGINE_CHROMIUM_FLAGS",
           ((flags ? std::string(flags) + " " : "") + "--renderer-cmd-prefix=" + prefix).c_str(), 1);

    std::vector<std::string> blocks;
    for (int i = 1; i <= Texts; ++i)
        for (const std::string& line : test::TextBlock(i,
                                                       {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}",
                                                        "\\pard text " + std::to_string(i) + "\\par", "}"},
                                                       10, 10 + 60 * i, 160, 40))
            blocks.push_back(line);
    const std::string page = dir / "page.htm";
    std::ofstream(page, std::ios::binary) << test::Page(test::BodyLine(""), blocks);
    loadPage(page, dir.path());

    ASSERT_EQ(S().TextCount, Texts);
    for (int i = 1; i <= Texts; ++i) {
        ASSERT_TRUE(form().RTB.exists(i)) << i;
        EXPECT_TRUE(form().RTB(i).Visible()) << i;
        EXPECT_EQ(form().RTBReal(i).Text(), "text " + std::to_string(i)) << i;
        EXPECT_NE(readFile("RTFs/" + std::to_string(i) + ".rtf").find("text " + std::to_string(i)),
                  std::string::npos)
            << i;
    }
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt, Told);
    EXPECT_EQ(ui().msgBoxes[0].buttons, platform::vbOKOnly | platform::vbExclamation);

    // A later commit draws nothing and tells nothing again.
    form().RTB_DblClick(1);
    form().RTBReal(1).setText("changed");
    form().RTBReal_DblClick(1);
    EXPECT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_NE(readFile("RTFs/1.rtf").find("changed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engine, FacesWithoutEngine, ::testing::ValuesIn(kBroken), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

}  // namespace
}  // namespace kelvo

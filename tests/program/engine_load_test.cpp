// The editor starts without the browser engine's libraries: they are large, and loading them
// would hold back the first window. The engine comes in when a page is first shown or drawn.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

bool EngineMapped() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("libQt6WebEngineCore") != std::string::npos;
}

class EngineLoad : public EditorFixture {};

TEST_F(EngineLoad, TheEditorComesUpWithoutTheBrowserEngine) {
    activate();
    pump();
    EXPECT_FALSE(EngineMapped());
}

}  // namespace
}  // namespace kelvo::test

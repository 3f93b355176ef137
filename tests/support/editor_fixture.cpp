#include "support/editor_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "forms/resources.h"
#include "platform/clipboard.h"
#include "platform/events.h"
#include "program/installations.h"
#include "shared/app_path.h"
#include "shared/state.h"

namespace kelvo::test {

namespace fs = std::filesystem;

void EditorFixture::SetUp() {
    platform::EnsureApplication();
    program::InstallHandlers();
    tempDir_ = std::make_unique<TempDir>();
    workDir_ = tempDir_->path();
    ASSERT_FALSE(workDir_.empty());
    if (const char* home = std::getenv("KELVO_HOME")) {
        hadHome_ = true;
        oldHome_ = home;
    }
    setenv("KELVO_HOME", workDir_.c_str(), 1);
    ResetAppPath();
    SetAppPath(workDir_);
    S().reset();
    ui_ = std::make_unique<platform::ScopedScriptedInteraction>();
    platform::setEventWaitLimit(20);
    platform::setDisplayPauseScale(0);
    platform::Clipboard::Clear();
    const WorkingAreaReport report = PrepareWorkingArea(ShippedResourceDir());
    ASSERT_TRUE(report.ok);
    if (beforeForm1Loads()) form();
}

void EditorFixture::TearDown() {
    ReleaseAllForms();
    platform::DoEventsNoWait();
    ui_.reset();
    ResetAppPath();
    if (hadHome_)
        setenv("KELVO_HOME", oldHome_.c_str(), 1);
    else
        unsetenv("KELVO_HOME");
    tempDir_.reset();
    S().reset();
}

std::string EditorFixture::path(const std::string& name) const {
    return (fs::path(workDir_) / name).string();
}

bool EditorFixture::exists(const std::string& name) const { return fs::exists(path(name)); }

std::string EditorFixture::readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void EditorFixture::writeFile(const std::string& name, const std::string& bytes) const {
    const fs::path p = path(name);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void EditorFixture::activate() { form().Form_Activate(); }

void EditorFixture::pump() { platform::DoEventsNoWait(); }

}  // namespace kelvo::test

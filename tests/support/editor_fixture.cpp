/*
 * Sets up and tears down the fixture and reads and writes its files. SetUp makes a new
 * HeadlessEditor and loads Form1 unless beforeForm1Loads returns false. TearDown destroys the
 * editor, which removes the working area, so names resolved by path() refer to files only between
 * the two.
 */
#include "support/editor_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/events.h"
#include "reader/reader.h"
#include "shared/state.h"

namespace kelvo::test {

namespace fs = std::filesystem;

void EditorFixture::SetUp() {
    editor_.reset();  // a test may set up again: the old editor goes first
    editor_ = std::make_unique<HeadlessEditor>();
    // On failure ASSERT_TRUE returns from SetUp, so Form1 is not loaded.
    ASSERT_TRUE(editor_->ok()) << editor_->problem();
    if (beforeForm1Loads()) form();
}

void EditorFixture::TearDown() { editor_.reset(); }

std::string EditorFixture::path(const std::string& name) const {
    return (fs::path(workDir()) / name).string();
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

// Path and folder are set before Load_Webpage reads them, and PageLoadPending stays 1 until the
// save defaults have been taken from the loaded page.
void EditorFixture::loadPage(const std::string& file, const std::string& folder) {
    State& s = S();
    s.LoadPagePath = file;
    s.LoadPageFolder = folder;
    s.PageLoadPending = 1;
    reader::Load_Webpage();
    s.PageModified = 1;
    reader::Set_Save_Defaults_From_Loaded_Page();
    s.PageLoadPending = 0;
}

}  // namespace kelvo::test

// Start-up and activation over hostile option files, clipboard files and header texts: the
// input is split at NUL bytes into the files the editor reads when it starts, and the header
// panel's texts it writes back. Nothing may crash, hang or write outside the working area.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "forms/forms.h"
#include "forms/resources.h"
#include "page/header_info.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "program/installations.h"
#include "shared/app_path.h"
#include "shared/state.h"

namespace fs = std::filesystem;
using namespace kelvo;

// The font library keeps its configuration cache for the life of the process and frees it never:
// reported at exit whatever the input, it is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

const char* const kFiles[] = {
    "bmp_save_options.txt",  "snap_to_grid.txt",   "confirm_deletes.txt",    "marquee.txt",
    "max_control_index.txt", "clipboard_text.txt", "clipboard_richtext.rtf", "clipboard_picture.clp",
    "DirInUse_load.txt"};

std::vector<std::string> Split(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back().push_back(char(data[i]));
    }
    return parts;
}

const std::string& WorkDir() {
    static const std::string dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "kelvo_startup_fuzz_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::EnsureApplication();
    static platform::ScopedScriptedInteraction ui;
    platform::setEventWaitLimit(5);
    platform::setDisplayPauseScale(0);
    program::InstallHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = Split(data, size);
    fs::remove_all(WorkDir());
    fs::create_directories(WorkDir());
    SetAppPath(WorkDir());
    S().reset();
    PrepareWorkingArea(ShippedResourceDir());
    for (size_t i = 0; i < std::size(kFiles) && i < parts.size(); ++i)
        std::ofstream(fs::path(WorkDir()) / kFiles[i], std::ios::binary) << parts[i];

    Form1& f = Forms().Form1();
    f.Form_Activate();
    const size_t header = std::size(kFiles);
    if (parts.size() > header) f.TextPageTitle.setText(parts[header]);
    if (parts.size() > header + 1) f.TextPageDescription.setText(parts[header + 1]);
    if (parts.size() > header + 2) f.TextKeywords.setText(parts[header + 2]);
    page::Save_Header_Info();
    app::Restore_Clipboard_From_Files();
    ReleaseAllForms();
    platform::DoEventsNoWait();
    return 0;
}

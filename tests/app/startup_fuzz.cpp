// Start-up and activation over hostile option files, clipboard files and header texts: the
// input is split at NUL bytes into the files the editor reads when it starts, and the header
// panel's texts it writes back. Nothing may crash, hang or write outside the working area.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "app/shell.h"
#include "forms/forms.h"
#include "forms/resources.h"
#include "page/header_info.h"
#include "platform/core/events.h"
#include "platform/core/first_paint.h"
#include "platform/core/form.h"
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

// The shipped pictures' files as they stand: a step that replaced or changed one shows here.
std::string ShippedStamp() {
    std::string stamp;
    for (std::string_view name : ShippedPictures) {
        struct stat st {};
        if (::lstat(AppPath(std::string(name)).c_str(), &st) == 0)
            stamp += std::to_string(st.st_ino) + ' ' + std::to_string(st.st_size) + ' ' +
                     std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec);
        stamp += '|';
    }
    return stamp;
}

// The working area as the start-up finds it. The shipped pictures stay from one input to the
// next, which none of them changes: copying their 7.7 MB in afresh, or comparing them with the
// shipped files, was most of an input's time. The start-up's step that puts them in place runs
// again whenever one is not as it left it, and the first two inputs start from an empty area
// (the fuzzer does not count the code its first run, an empty input, reaches).
void FreshWorkingArea() {
    static std::string shipped;
    static int emptyStarts = 2;
    const bool empty = emptyStarts > 0 && emptyStarts-- > 0;
    std::vector<fs::path> gone;
    std::error_code ec;
    fs::create_directories(WorkDir(), ec);
    for (const auto& e : fs::directory_iterator(WorkDir(), ec))
        if (empty || std::find(std::begin(ShippedPictures), std::end(ShippedPictures),
                               e.path().filename().string()) == std::end(ShippedPictures))
            gone.push_back(e.path());
    for (const fs::path& p : gone) fs::remove_all(p, ec);
    SetAppPath(WorkDir());
    if (ShippedStamp() == shipped) return;
    PrepareWorkingArea(ShippedResourceDir());
    shipped = ShippedStamp();
}

platform::ScriptedInteraction& User() {
    static platform::ScopedScriptedInteraction user;
    return *user;
}

// What the editor showed the user is forgotten once an input is done: kept, the records grew
// with every input, and an input that grew them ended with more allocated than freed, and with a
// whole leak scan.
void ForgetWhatWasShown() {
    User().msgBoxes = {};
    User().dialogs = {};
    User().screenPointers = {};
}

// A window painted once, as the editor's is: the jobs a picture box queues behind the first
// paint then run at the end of each input (the last of them once its box is gone) instead of
// piling up, one more each input, which had every input end with more allocated than freed and
// so with a whole leak scan.
void PaintOnce() {
    bool painted = false;
    platform::AfterFirstPaint([&painted] { painted = true; });
    platform::Form window;
    window.Show();
    for (int i = 0; i < 500 && !painted; ++i) platform::DoEvents();
    if (!painted) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::EnsureApplication();
    User();
    platform::setEventWaitLimit(5);
    platform::setDisplayPauseScale(0);
    program::InstallHandlers();
    PaintOnce();
    platform::setIdleWaitMs(0);  // the dispatch that ends an input never sleeps
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = Split(data, size);
    FreshWorkingArea();
    S().reset();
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
    platform::DoEvents();
    ForgetWhatWasShown();
    return 0;
}

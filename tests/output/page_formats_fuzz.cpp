// Damaged working areas: the input is cut at NUL bytes into the element lists, a link
// record, a text element's files and the header files of one snapshot; the page writer, the
// saved page and the MHT export must each end with a page of what they could read.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "output/mht_export.h"
#include "output/saved_page.h"
#include "platform/interaction.h"
#include "shared/app_path.h"
#include "shared/state.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
    static const fs::path root = [] {
        char pattern[] = "/tmp/kelvo-output-fuzz-XXXXXX";
        return fs::path(mkdtemp(pattern));
    }();
    return root;
}

void Put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        kelvo::platform::setInteraction(std::make_unique<kelvo::platform::ScriptedInteraction>());
        return true;
    }();
    (void)quiet;
    const fs::path app = Root() / "app";
    std::error_code ec;
    fs::remove_all(app, ec);
    kelvo::SetAppPath(app.string());
    kelvo::S().reset();
    kelvo::S().UndoIndex = 1;

    const char* names[] = {"snapshots/1/pictures.txt", "snapshots/1/texts.txt",
                           "snapshots/1/hotspots.txt", "snapshots/1/hotspots/1.txt",
                           "snapshots/1/RTFs/1.htm",   "snapshots/1/RTFs/1.rtf",
                           "header/title.txt",         "header/scrollbar.txt"};
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    for (const char* name : names) {
        const auto end = input.find('\0', at);
        Put(app / name, input.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    Put(app / "snapshots/1/pictures/1_a_p (1).gif", "GIF89a");
    Put(app / "transparent.gif", "GIF89a");

    kelvo::output::Write_MHT_Archive((app / "out.mht").string());
    kelvo::S().PageFolder = (Root() / "site").string();
    kelvo::S().SavePagePath = (Root() / "site" / "index.htm").string();
    kelvo::S().PicturesFolderName = "pictures";
    fs::create_directories(Root() / "site" / "pictures");
    kelvo::output::Write_Upload_Page();
    return 0;
}

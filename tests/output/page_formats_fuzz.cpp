// Damaged working areas with hostile file names: the input's first byte picks the snapshot on
// show (0 to 7), the rest is cut at NUL bytes into the element lists, a link record, a text
// element's files, the header files, and the names of a picture, the wallpaper and a file
// left in temp (names may hold '\', '*', "..", quotes, '&', control characters). The page
// writer, the saved page and the MHT export must each end with a page of what they could read,
// and nothing outside the working area and the page's folder may change.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>

#include "output/mht_export.h"
#include "output/saved_page.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/state.h"

namespace fs = std::filesystem;

namespace {

// The run's own area; a run that ends (its time or run count spent) leaves none behind, a crash
// keeps it.
struct Area {
    fs::path root;
    Area() {
        std::string pattern = (fs::temp_directory_path() / "kelvo-output-fuzz-XXXXXX").string();
        root = mkdtemp(pattern.data());
    }
    ~Area() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const fs::path& Root() {
    static const Area area;
    return area.root;
}

void Put(const fs::path& p, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file name the fuzzer chose, when a folder can hold it (one leaf, not too long).
bool UsableLeaf(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.size() < 200 &&
           name.find('/') == std::string::npos;
}

// Everything under the root but the working area and the page's folder: files that must stay.
std::set<std::string> Outside() {
    std::set<std::string> seen;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Root(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), Root(), ec).string();
        if (rel == "app" || rel == "site" || rel.starts_with("app/") || rel.starts_with("site/")) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        seen.insert(rel);
    }
    return seen;
}

kelvo::platform::ScriptedInteraction& User() {
    static kelvo::platform::ScriptedInteraction* const user = [] {
        auto scripted = std::make_unique<kelvo::platform::ScriptedInteraction>();
        kelvo::platform::ScriptedInteraction* const kept = scripted.get();
        kelvo::platform::setInteraction(std::move(scripted));
        return kept;
    }();
    return *user;
}

// What the writers showed the user is forgotten once an input is done: kept, the records grew
// with every input, and each input that showed a message ended with more allocated than freed,
// and with a whole leak scan.
void ForgetWhatWasShown() {
    User().msgBoxes = {};
    User().screenPointers = {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::set<std::string> outside = [] {
        User();
        // Decoys a name like "d\..\..\victims\*" or "..\outside.gif" would reach if it became a
        // path or a pattern.
        Put(Root() / "victims/a.gif", "victim");
        Put(Root() / "victims/b.txt", "victim");
        Put(Root() / "outside.gif", "GIF89a outside");
        Put(Root() / "app-outside.gif", "GIF89a outside");
        return Outside();
    }();
    if (size == 0) return 0;
    const fs::path app = Root() / "app";
    const fs::path site = Root() / "site";
    std::error_code ec;
    fs::remove_all(app, ec);
    fs::remove_all(site, ec);
    kelvo::SetAppPath(app.string());
    kelvo::S().reset();
    const int k = data[0] % 8;
    kelvo::S().UndoIndex = static_cast<int16_t>(k);
    const std::string snap = "snapshots/" + std::to_string(k) + "/";

    const std::string names[] = {snap + "pictures.txt",   snap + "texts.txt",       snap + "hotspots.txt",
                                 snap + "hotspots/1.txt", snap + "hotspots/12.txt", snap + "RTFs/3.htm",
                                 snap + "RTFs/3.rtf",     "header/title.txt",       "header/scrollbar.txt"};
    std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t at = 0;
    std::string pieces[3];  // the picture's, the wallpaper's and the temp file's names
    std::size_t piece = 0;
    for (std::size_t i = 0; at != std::string::npos && i < std::size(names) + 3; ++i) {
        const auto end = input.find('\0', at);
        const std::string part = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (i < std::size(names))
            Put(app / names[i], part);
        else
            pieces[piece++] = part;
        at = end == std::string::npos ? end : end + 1;
    }
    Put(app / snap / "pictures/1_a_p (1).gif", "GIF89a");
    Put(app / snap / "pictures/12_n_q&amp;.gif", "GIF89a");
    if (UsableLeaf(pieces[0])) Put(app / snap / "pictures" / pieces[0], "GIF89a fuzz");
    if (UsableLeaf(pieces[1])) Put(app / snap / "wallpaper" / pieces[1], "GIF89a wall");
    if (UsableLeaf(pieces[2])) Put(app / "temp" / pieces[2], "left from an earlier export");
    if (UsableLeaf(pieces[2])) Put(app / "wallpaper" / pieces[2], "left from an earlier page");
    Put(app / "transparent.gif", "GIF89a");

    kelvo::output::Write_MHT_Archive((app / "out.mht").string());
    kelvo::S().PageFolder = site.string();
    kelvo::S().SavePagePath = (site / "index.htm").string();
    kelvo::S().PicturesFolderName = (data[0] & 8) ? "http://x.org/my%20pics/" : "my pics";
    kelvo::S().UseUploadFolder = (data[0] & 8) ? 1 : 0;
    kelvo::output::Write_Upload_Page();

    if (Outside() != outside) abort();  // a name reached outside its folder
    ForgetWhatWasShown();
    return 0;
}

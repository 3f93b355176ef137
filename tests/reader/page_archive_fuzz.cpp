// Fuzzes the page and archive reader: the compatibility checks, the picture source decision and
// copies, archive unpacking, the redirection and the element lists, on one input taken as a
// page (.htm) or as an archive (.mht). Nothing may be written outside the working area's
// download folder and its own list files.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/line_reader.h"
#include "shared/state.h"

namespace {

namespace fs = std::filesystem;

struct Area {
    std::string root, work, pages;
    Area() {
        std::string tmpl = (fs::temp_directory_path() / "kelvo_reader_fuzz_XXXXXX").string();
        root = mkdtemp(tmpl.data());
        work = root + "/a/work";
        pages = root + "/a/pages";
        fs::create_directories(work);
        fs::create_directories(pages + "/pictures");
        fs::create_directories(pages + "/for upload");
        kelvo::WriteWholeFile(pages + "/pictures/a.jpg", "A");
        kelvo::WriteWholeFile(pages + "/for upload/a.jpg", "U");
        kelvo::WriteWholeFile(root + "/a/victim.jpg", "V");
        kelvo::SetAppPath(work);
    }
    // A run that ends (its time or run count spent) leaves no area behind; a crash keeps it.
    ~Area() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Every file outside download and the reader's own working files is one the area began with.
void CheckNothingEscaped(const Area& a) {
    for (const auto& e : fs::recursive_directory_iterator(a.root)) {
        if (!e.is_regular_file()) continue;
        const std::string p = e.path().string();
        const std::string name = e.path().filename().string();
        if (p.starts_with(a.work + "/download/")) {
            if (e.path().parent_path() != fs::path(a.work + "/download")) std::abort();
            continue;
        }
        if (e.path().parent_path() == fs::path(a.work)) continue;  // _output.htm, the lists
        if (p == a.pages + "/page.htm" || p == a.pages + "/page.mht") continue;
        if (p == a.pages + "/pictures/a.jpg" || p == a.pages + "/for upload/a.jpg" ||
            p == a.root + "/a/victim.jpg")
            continue;
        std::abort();
    }
    if (kelvo::ReadWholeFile(a.root + "/a/victim.jpg").value_or("") != "V") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Area area;
    using namespace kelvo;
    using namespace kelvo::reader;
    if (size == 0) return 0;
    const bool archive = data[0] & 1;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string file = area.pages + (archive ? "/page.mht" : "/page.htm");
    WriteWholeFile(file, bytes);
    S().reset();
    S().LoadPagePath = file;
    S().LoadPageFolder = area.pages;
    S().PageLoadPending = 1;

    const bool compatible = Page_Check(file) && (!archive || Archive_Check(file));
    (void)compatible;  // the later steps must hold on pages the check would refuse as well
    if (archive) {
        Extract_MHT_Pictures();
        Extract_HTML_From_MHT();
    } else {
        Fetch_Pictures_From_Source();
        Picture_Download_List();
        WriteWholeFile(AppPath("_output.htm"), bytes);
    }
    std::string page;
    if (auto working = ReadWholeFile(AppPath("_output.htm")))
        for (const auto& line : SplitLines(*working)) page += RedirectLine(line) + "\r\n";
    WriteWholeFile(AppPath("_output.htm"), page);
    List_Pictures_From_HTM();
    List_Texts_From_HTM();
    List_Hotspots_From_HTM();
    for (const auto& line : SplitLines(bytes)) {
        HtmlUnescape(line);
        ScriptUnescape(line);
        if (auto leaf = LeafFromPage(line); leaf && leaf->find('/') != std::string::npos) std::abort();
    }
    CheckNothingEscaped(area);
    // Forgotten as a load ends: kept, the names given in download and the problems noted carried
    // into the next input (which then read the page otherwise), and grew with them, so that each
    // input ended with more allocated than freed, and with a whole leak scan.
    ForgetDownloadNames();
    ForgetLoadProblems();
    ForgetNotWritten();
    return 0;
}

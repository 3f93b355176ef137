// The load driver: check, fetch the pictures, hand the page to the rebuild.

#include <filesystem>

#include "platform/interaction.h"
#include "reader/reader.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::reader {

void Copy_Webpage_To_Output_HTM() { FileCopy(S().LoadPagePath, AppPath("_output.htm")); }

namespace {

// The steps of a load; true when the page was rebuilt.
bool LoadSteps(const std::string& path) {
    const FileKind kind = KindOf(path);
    if (!Page_Check(path) || (kind == FileKind::Archive && !Archive_Check(path))) {
        Show_Not_Compatible();
        return false;
    }
    MkDirAll(AppPath("download"));
    EmptyDownloadFolder();

    if (kind == FileKind::Archive) {
        Extract_MHT_Pictures();
        Extract_HTML_From_MHT();
        Redirect_Picture_Paths_To_Download();
        return true;
    }
    switch (Fetch_Pictures_From_Source()) {
        case SourceOutcome::NotCompatible:
            Show_Not_Compatible();
            return false;
        case SourceOutcome::ProbeFailed:
            if (Ask_And_Download_Pictures() == DownloadOutcome::Abandoned) return false;
            break;
        case SourceOutcome::NoReference:
        case SourceOutcome::Copied:
            break;
    }
    if (kind != FileKind::Page) return false;
    Copy_Webpage_To_Output_HTM();
    Redirect_Picture_Paths_To_Download();
    return true;
}

}  // namespace

bool Load_Webpage() {
    State& s = S();
    if (s.PageLoadPending == 0) return false;
    std::error_code ec;
    std::filesystem::remove(AppPath("picture_download_list.txt"), ec);
    ForgetLoadProblems();
    const bool rebuilt = LoadSteps(s.LoadPagePath);
    SayLoadProblems();
    return rebuilt;
}

}  // namespace kelvo::reader

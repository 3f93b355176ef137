// The load driver: check, fetch the pictures, hand the page to the rebuild; a page that cannot
// be written into the working area leaves the empty page.

#include <filesystem>

#include "platform/core/interaction.h"
#include "reader/reader.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo::reader {

namespace {

constexpr LoadOutcome Left{LoadEnd::Left, 0};

LoadOutcome Rebuilt(int error) {
    return error ? LoadOutcome{LoadEnd::NotStored, error} : LoadOutcome{LoadEnd::Loaded, 0};
}

// The steps of a load.
LoadOutcome LoadSteps(const std::string& path) {
    const FileKind kind = KindOf(path);
    if (!Page_Check(path) || (kind == FileKind::Archive && !Archive_Check(path))) {
        Show_Not_Compatible();
        return Left;
    }
    MkDirAll(AppPath("download"));
    EmptyDownloadFolder();

    if (kind == FileKind::Archive) {
        Extract_MHT_Pictures();
        Extract_HTML_From_MHT();
        return Rebuilt(Redirect_Picture_Paths_To_Download());
    }
    switch (Fetch_Pictures_From_Source()) {
        case SourceOutcome::NotCompatible:
            Show_Not_Compatible();
            return Left;
        case SourceOutcome::ProbeFailed:
            if (Ask_And_Download_Pictures() == DownloadOutcome::Abandoned) return Left;
            break;
        case SourceOutcome::NoReference:
        case SourceOutcome::Copied:
            break;
    }
    if (kind != FileKind::Page) return Left;
    Copy_Webpage_To_Output_HTM();
    return Rebuilt(Redirect_Picture_Paths_To_Download());
}

}  // namespace

void Copy_Webpage_To_Output_HTM() {
    if (!FileCopy(S().LoadPagePath, AppPath("_output.htm"))) NoteNotWritten();
}

LoadOutcome Load_Webpage() {
    State& s = S();
    if (s.PageLoadPending == 0) return Left;
    std::error_code ec;
    std::filesystem::remove(AppPath("picture_download_list.txt"), ec);
    ForgetLoadProblems();
    ForgetNotWritten();
    const PageHeader header = Current_Page_Header();
    const LoadOutcome outcome = LoadSteps(s.LoadPagePath);
    if (outcome.end != LoadEnd::NotStored) {
        SayLoadProblems();
        return outcome;
    }
    // Nothing of a page that is not loaded stays: what was noted of it, its elements, files
    // and header.
    ForgetLoadProblems();
    snapshots::Show_Empty_Page();
    Put_Back_Page_Header(header);
    return outcome;
}

}  // namespace kelvo::reader

// The load driver: check, fetch the pictures, hand the page to the rebuild; a page that cannot
// be written into the working area leaves the empty page.

#include <filesystem>
#include <system_error>

#include "app/shell.h"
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
    const SourceOutcome source = Fetch_Pictures_From_Source();
    if (source == SourceOutcome::NotCompatible) {
        Show_Not_Compatible();
        return Left;
    }
    // A picture of a page that found no room in download: the page cannot be loaded whole, nor
    // its pictures downloaded.
    const bool page = kind == FileKind::Page;
    if (const int error = NotWrittenError(); page && error) return Rebuilt(error);
    if (source == SourceOutcome::ProbeFailed) {
        if (Ask_And_Download_Pictures() == DownloadOutcome::Abandoned) return Left;
        if (const int error = NotWrittenError(); page && error) return Rebuilt(error);
    }
    if (!page) return Left;
    Copy_Webpage_To_Output_HTM();
    return Rebuilt(Redirect_Picture_Paths_To_Download());
}

}  // namespace

int KeepSourceWhole() {
    const std::string& source = S().LoadPagePath;
    std::error_code ec;
    if (!std::filesystem::equivalent(source, AppPath("_output.mht"), ec)) {
        NoteSourceKept("All of it is still in " + source +
                       ", which the load leaves as it is: save under another name to keep that file whole.");
        return 0;
    }
    std::string aside;
    if (const std::error_code moved = app::Keep_Recovery_Archive_Aside(aside)) return moved.value();
    NoteSourceKept("All of it, as the page was, is kept as " + aside + ".");
    return 0;
}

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

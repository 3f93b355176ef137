// The load driver: check, fetch the pictures, hand the page to the rebuild; a page that cannot
// be written into the working area leaves the empty page.

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/shell.h"
#include "platform/core/interaction.h"
#include "reader/reader.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/file_names.h"
#include "shared/file_ops.h"
#include "shared/paths.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo::reader {

namespace {

const LoadOutcome Left{LoadEnd::Left, 0};

LoadOutcome Rebuilt(int error) {
    return error ? LoadOutcome{LoadEnd::NotStored, error} : LoadOutcome{LoadEnd::Loaded, 0};
}

// The steps of a load.
LoadOutcome LoadSteps(const std::string& path) {
    const FileKind kind = KindOf(path);
    if (!Page_Check(Page_Read()) || (kind == FileKind::Archive && !Archive_Check(Page_Read()))) {
        Show_Not_Compatible();
        return Left;
    }
    if (kind == FileKind::Archive) {
        Extract_MHT_Pictures();
        Extract_HTML_From_MHT();
        app::Empty_Last_Run();
        return Rebuilt(Redirect_Picture_Paths_To_Download());
    }
    // The picture source decision empties download itself, once it knows which of its files the
    // page reads.
    const SourceOutcome source = Fetch_Pictures_From_Source();
    if (source == SourceOutcome::NoReference || source == SourceOutcome::NotCompatible) {
        MkDirAll(AppPath("download"));
        EmptyDownloadFolder();
    }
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
    if (!Copy_Webpage_To_Output_HTM()) {
        if (const int error = NotWrittenError()) return Rebuilt(error);
        // The page is gone or cannot be read any more: nothing of it is loaded, and that is said.
        platform::MsgBox("The webpage " + path + " could not be read, and nothing of it was loaded.",
                         platform::vbOKOnly | platform::vbExclamation);
        return Left;
    }
    app::Empty_Last_Run();
    return Rebuilt(Redirect_Picture_Paths_To_Download());
}

// The working files a load writes before it has read all of its page (Copy_Webpage_To_Output_HTM,
// the redirection): chosen as the page to load, one is moved aside first and read there.
constexpr std::string_view WrittenByTheLoad[] = {"_output.htm", "_output5.htm"};

// Where the page read was moved aside for this load; empty when it was read where it lies.
struct Aside {
    std::string path;
    bool told = false;  // the load's message says where it is kept
};

Aside& MovedAside() {
    static Aside aside;
    return aside;
}

bool WrittenByLoad(const std::string& source) {
    std::error_code ec;
    for (std::string_view name : WrittenByTheLoad)
        if (std::filesystem::equivalent(source, AppPath(name), ec)) return true;
    return false;
}

// Moves the working file chosen as the page aside, under a name no other kept copy has: the load
// can then write its working page without touching the page it reads. 0, or the error of a move
// that failed (nothing may then be written).
int MoveWorkingFileAside(const std::string& source) {
    std::error_code ec;
    const auto aside = MoveAside(source, AppPath(), "_output_not_loaded" + ExtensionOf(source), ec);
    if (!aside) return ec.value() ? ec.value() : EIO;
    MovedAside() = {*aside, false};
    Read_Page_From(*aside);
    return 0;
}

// After the load: the page moved aside goes back when nothing was written in its place; it is
// kept where it is when the load's message or its failure names it; and it goes when its page is
// loaded whole, the working page now holding it as the editor writes it.
void SettleWorkingFileAside(const std::string& source, LoadEnd end) {
    const Aside aside = MovedAside();
    MovedAside() = {};
    Read_Page_From("");
    if (aside.path.empty()) return;
    std::error_code ec;
    if (end == LoadEnd::Left) {
        RenameWithoutReplacing(aside.path, source, ec);
    } else if (end == LoadEnd::Loaded && !aside.told) {
        std::filesystem::remove(aside.path, ec);
    }
}

}  // namespace

int KeepSourceWhole() {
    const std::string& source = S().LoadPagePath;
    if (Aside& aside = MovedAside(); !aside.path.empty()) {
        aside.told = true;
        NoteSourceKept("All of it, as the page was, is kept as " + aside.path + ".");
        return 0;
    }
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

bool Copy_Webpage_To_Output_HTM() {
    errno = 0;
    if (FileCopy(Page_Read(), AppPath("_output.htm"))) return true;
    NoteNotWritten();
    return false;
}

LoadOutcome Load_Webpage() {
    State& s = S();
    if (s.PageLoadPending == 0) return Left;
    std::error_code ec;
    std::filesystem::remove(AppPath("picture_download_list.txt"), ec);
    ForgetLoadProblems();
    ForgetNotWritten();
    ForgetDownloadNames();
    MovedAside() = {};
    Read_Page_From("");
    ForgetReadWhereTheyLie();
    const PageHeader header = Current_Page_Header();
    const std::string source = s.LoadPagePath;
    LoadOutcome outcome;
    if (WrittenByLoad(source)) {
        if (const int error = MoveWorkingFileAside(source)) outcome = {LoadEnd::NotStored, error};
    }
    // The file read is the user's wherever it lies, download included.
    ReadWhereItLies(Page_Read());
    if (outcome.error == 0) outcome = LoadSteps(source);
    if (outcome.end == LoadEnd::NotStored) outcome.keptAs = MovedAside().path;
    SettleWorkingFileAside(source, outcome.end);
    ForgetDownloadNames();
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

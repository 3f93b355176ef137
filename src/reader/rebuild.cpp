// The picture references of the working page pointed into download, and the rebuild of the
// canvas from it: header, lists, elements, layer order, the one snapshot, caption and Save.

#include <chrono>

#include "canvas/procedures.h"
#include "forms/forms.h"
#include "platform/core/events.h"
#include "platform/core/form.h"
#include "platform/core/interaction.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo::reader {

int Redirect_Picture_Paths_To_Download() {
    const std::string working = AppPath("_output.htm");
    const std::string before = AppPath("_output5.htm");
    FileCopy(working, before);
    PageLines f(before);
    std::string line, page;
    bool content = false;
    while (f.NextAny(line, content)) {
        page += content ? line : RedirectLine(line);
        page += "\r\n";
    }
    if (!WriteFileWhole(working, page)) NoteNotWritten();
    if (const int error = NotWrittenError()) return error;
    return Rebuild_Page_From_Output_HTM();
}

namespace {

// How often a long rebuild lets the window system in (the caption and pointer shown, the
// window drawn when uncovered); the user's input waits for the end.
constexpr auto ProgressDispatchInterval = std::chrono::milliseconds(100);

std::chrono::steady_clock::time_point& LastProgressDispatch() {
    static std::chrono::steady_clock::time_point last;
    return last;
}

}  // namespace

std::function<void(int, int)>& RebuildProgressShown() {
    static std::function<void(int, int)> observer;
    return observer;
}

RebuildProgress::RebuildProgress(int total) : total_(total) {
    if (total_ <= 0) return;
    Form1& f = Forms().Form1();
    caption_ = f.Caption();
    f.setDrawingHeld(true);
    pointerAside_ = std::make_unique<platform::PointerSetAside>(f);
    LastProgressDispatch() = std::chrono::steady_clock::now();
    Show();
}

RebuildProgress::~RebuildProgress() {
    if (total_ <= 0) return;
    Form1& f = Forms().Form1();
    f.setDrawingHeld(false);
    pointerAside_.reset();
    f.setCaption(caption_);
}

void RebuildProgress::Step() {
    if (total_ <= 0) return;
    ++done_;
    Show();
    KeepUp();
}

void RebuildProgress::KeepUp() {
    if (total_ <= 0) return;
    if (std::chrono::steady_clock::now() - LastProgressDispatch() >= ProgressDispatchInterval) {
        platform::DoEventsExceptInput();
        LastProgressDispatch() = std::chrono::steady_clock::now();
    }
}

void RebuildProgress::FacesDrawn(std::size_t drawn, std::size_t texts) {
    if (total_ <= 0) return;
    Forms().Form1().setCaption(S().LoadPagePath + " - drawing text " + std::to_string(drawn) + " of " +
                               std::to_string(texts));
    if (RebuildProgressShown()) RebuildProgressShown()(done_, total_);
}

void RebuildProgress::Show() {
    Forms().Form1().setCaption(S().LoadPagePath + " - loading element " + std::to_string(done_) + " of " +
                               std::to_string(total_));
    if (platform::Screen::MousePointer() != platform::vbHourglass)
        platform::Screen::setMousePointer(platform::vbHourglass);
    if (RebuildProgressShown()) RebuildProgressShown()(done_, total_);
}

int Rebuild_Page_From_Output_HTM() {
    State& s = S();
    Read_Page_Header();
    const int total = List_Pictures_From_HTM() + List_Texts_From_HTM() + List_Hotspots_From_HTM();
    StartMemoryBudget();
    {
        RebuildProgress progress(total);
        Rebuild_Pictures_From_List(progress);
        Rebuild_Texts_From_List(progress);
        Rebuild_Hotspots_From_List(progress);
        canvas::Normalise_Layer_Order();
    }
    s.PageLoadPending = 0;
    // A picture that found no room is not on the page: the page is not stored as loaded. (A text
    // or a link that found none is written again by the step, which fails while it cannot be.)
    if (const int error = NotWrittenError()) return error;
    if (LoadProblemsNoted())
        if (const int error = KeepSourceWhole()) return error;
    if (const int error = snapshots::Take_Loaded_Page_Snapshot()) return error;
    Form1& f = Forms().Form1();
    f.setCaption(s.LoadPagePath + " ");
    f.Save.setEnabled(true);
    f.CommandSave.setEnabled(true);
    return 0;
}

}  // namespace kelvo::reader

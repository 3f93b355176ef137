// The main window's activation: header files, the optional background and template pictures,
// the canvas layout, the option menus from their files, the grid, and a page load when the
// recovery archive or the restart marker asks for one.

#include <unistd.h>

#include <optional>
#include <string>

#include "app/shell.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "page/header_info.h"
#include "page/wallpaper.h"
#include "platform/core/events.h"
#include "reader/reader.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/line_reader.h"
#include "shared/paths.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo {

namespace {

const char* const kOpenFilter =
    "All zentrow webpages (*.htm;*.html;*.mht)|*.htm;*.html;*.mht|"
    "zentrow htm webpages (*.htm)|*.htm|zentrow html webpages (*.html)|*.html|"
    "zentrow mht archives (*.mht)|*.mht|All files (*.*)|*.*";

std::string ExeName() { return std::string(AppEXEName); }

// snap_to_grid.txt: six lines, "1" checks; anything short of six lines gives the defaults.
void ApplySnapToGridFile(Form1& f) {
    platform::Menu* items[] = {&f.SnapToGridDraw,  &f.SnapToGridMove, &f.SnapToGridResize,
                               &f.SnapToGridPaste, &f.SnapToGridAll,  &f.SnapToGridNone};
    auto r = LineReader::Open(AppPath("snap_to_grid.txt"));
    std::string lines[6];
    bool ok = bool(r);
    for (int i = 0; ok && i < 6; ++i) ok = r->Next(lines[i]);
    for (int i = 0; i < 6; ++i) items[i]->setChecked(ok ? lines[i] == "1" : i < 5);
}

// confirm_deletes.txt: one line, "1" checks; anything else unchecks.
void ApplyConfirmDeletesFile(Form1& f) {
    std::string line;
    auto r = LineReader::Open(AppPath("confirm_deletes.txt"));
    const bool read = r && r->Next(line);
    f.ConfirmDeletes.setChecked(read && line == "1");
}

// marquee.txt: seven items read as text, the six checks replayed through the marquee
// handlers. Only a missing or short file gives the defaults; the colour item counts only for
// Coloured, and one that is not a colour number leaves the outline's colour as it is.
void ApplyMarqueeFile(Form1& f) {
    std::string items[7];
    auto r = RecordReader::Open(AppPath("marquee.txt"));
    bool ok = bool(r);
    for (int i = 0; ok && i < 7; ++i) ok = r->ReadString(items[i]);
    if (!ok) {
        f.DiagonalHatch_Click();
        f.Black_Click();
        return;
    }
    struct Row {
        platform::Menu* menu;
        void (Form1::*replay)();
    };
    const Row rows[] = {{&f.DashedContour, &Form1::DashedContour_Click},
                        {&f.DiagonalHatch, &Form1::DiagonalHatch_Click},
                        {&f.Solid, &Form1::Solid_Click},
                        {&f.Black, &Form1::Black_Click},
                        {&f.White, &Form1::White_Click}};
    for (int i = 0; i < 5; ++i) {
        // The row by reference first: GCC's sanitizer build miscompiles the call through rows[i].
        const Row& row = rows[i];
        if (items[i] == "#TRUE#") {
            row.menu->setChecked(true);
            (f.*row.replay)();
        } else {
            row.menu->setChecked(false);
        }
    }
    // A damaged file may tick no style, or a colour beside Coloured: exactly one of each stays,
    // the defaults where the file names none.
    if (!f.DashedContour.Checked() && !f.DiagonalHatch.Checked() && !f.Solid.Checked())
        f.DiagonalHatch_Click();
    if (items[5] != "#TRUE#" && !f.Black.Checked() && !f.White.Checked()) f.Black_Click();
    if (items[5] == "#TRUE#") {
        f.Black.setChecked(false);
        f.White.setChecked(false);
        f.Coloured.setChecked(true);
        double colour = 0;
        if (RecordReader(items[6]).ReadDouble(colour) && !items[6].empty() && colour >= 0 &&
            colour <= 0xFFFFFF) {
            f.FakeShape.setBorderColor(static_cast<platform::Color>(CLng(colour)));
            f.FakeShape.setFillColor(static_cast<platform::Color>(CLng(colour)));
        }
        // The replays above rewrote the file before the colour was back; store the whole
        // choice again so that a chosen colour survives the next activation and a restart.
        app::Save_Marquee_Options();
    } else {
        f.Coloured.setChecked(false);
    }
}

// Reads the page at LoadPagePath through the page reader and takes its save settings. A page
// that could not be stored leaves the empty page, unchanged, and no save settings of its own.
// The load's text commits keep the palette hidden; it ends shown and in front, as a rebuild
// from an undo step ends, whichever road asked for the load.
reader::LoadEnd RunPageLoad() {
    State& s = S();
    s.LoadPageFolder = FolderOf(s.LoadPagePath);
    WriteWholeFile(AppPath("DirInUse_load.txt"), PrintLine(s.LoadPageFolder));
    const reader::LoadOutcome outcome = reader::Load_Webpage();
    if (outcome.end == reader::LoadEnd::NotStored) {
        app::Page_Not_Stored(s.LoadPagePath, outcome.error, outcome.keptAs);
    } else {
        s.PageModified = 1;
        reader::Set_Save_Defaults_From_Loaded_Page();
    }
    s.PageLoadPending = 0;
    Form1& f = Forms().Form1();
    f.ControlPanel.setVisible(true);
    f.ControlPanel.ZOrder(0);
    return outcome.end;
}

// The restart marker of Load Webpage: the page it names, or, when it names none, the one chosen
// in the open dialog.
reader::LoadEnd AnswerLoadMarker(Form1& f) {
    State& s = S();
    s.PageLoadPending = 1;
    std::string chosen = ReadWholeFile(AppPath("do_load.txt")).value_or("");
    Kill(AppPath("do_load.txt"));
    if (chosen.empty()) {
        std::optional<std::string> asked = app::Choose_Page_To_Load(f);
        if (!asked) {
            s.PageLoadPending = 0;
            return reader::LoadEnd::Left;
        }
        chosen = std::move(*asked);
    }
    s.LoadPagePath = chosen;
    return RunPageLoad();
}

// Marked by the recovery question (Recovery_Archive_May_Load): a run that ends during this load
// leaves the mark, and the next start asks before loading again.
void LoadRecoveryArchive() {
    State& s = S();
    s.LoadPagePath = AppPath("_output.mht");
    s.PageLoadPending = 1;
    RunPageLoad();
}

}  // namespace

namespace app {

std::optional<std::string> Choose_Page_To_Load(Form1& f) {
    std::string folder;
    auto r = LineReader::Open(AppPath("DirInUse_load.txt"));
    if (r && r->Next(folder)) f.CommonDialog1.InitDir = folder;
    f.CommonDialog1.Filter = kOpenFilter;
    f.CommonDialog1.CancelError = true;
    if (!f.CommonDialog1.ShowOpen()) return std::nullopt;
    platform::EventWait(1000);
    // Back in the working area, wherever the dialog left the current folder.
    [[maybe_unused]] const bool back = chdir(AppPath().c_str()) == 0;
    return f.CommonDialog1.FileName;
}

}  // namespace app

void Form1::Form_Activate() {
    State& s = S();
    if (s.PageLoadPending == 1 || s.PageLoadRequested == 1) return;

    page::Save_Header_Info();
    platform::DoEventsNoWait();

    if (FileExists(AppPath(ExeName() + "_background.htm"))) page::Load_Background_Wallpaper();

    const int32_t lastTemplate = s.MaxControlIndexValue;
    for (int32_t i = 0; i <= lastTemplate; ++i) {
        platform::PictureBox* pic = Pic.at(i);
        if (!pic) continue;
        const std::string stem = ExeName() + "_" + std::to_string(i);
        if (auto p = platform::LoadPicture(AppPath(stem + ".gif")))
            pic->setPicture(*p);
        else if (auto q = platform::LoadPicture(AppPath(stem + ".jpg")))
            pic->setPicture(*q);
    }

    canvas::Layout_Scroll_Bars();
    HScroll1.setVisible(true);
    VScroll1.setVisible(true);
    PictureLittleCover.setVisible(true);

    ApplySnapToGridFile(*this);
    ApplyConfirmDeletesFile(*this);
    ApplyMarqueeFile(*this);

    canvas::Draw_Grid();
    PictureGrid.setVisible(true);
    ZOrder(0);

    // Load Webpage leaves the recovery archive of the page it left: a load that is refused or
    // given up brings that page back, and only a page loaded replaces the archive (one that
    // could not be stored has put it aside).
    const bool firstActivation = s.StartupDone == 0;
    const bool mayRecover = firstActivation && app::Recovery_Archive_May_Load();
    // The mark guards the recovery load alone: a run that ends while the chosen page loads must
    // not have the next start blame, and put aside, the page left.
    const bool loadAsked = FileExists(AppPath("do_load.txt"));
    if (mayRecover && loadAsked) app::Recovery_Load_Ended();
    const bool answered = loadAsked && AnswerLoadMarker(*this) != reader::LoadEnd::Left;
    app::Empty_Last_Run();
    const bool recovered = mayRecover && !answered && FileExists(AppPath("_output.mht"));
    if (recovered) {
        if (loadAsked) app::Recovery_Load_Starts();
        LoadRecoveryArchive();
    }
    if (mayRecover) app::Recovery_Load_Ended();
    // The window system may have given the window its final size while the open dialog or the
    // load held the first activation: lay the canvas out again for the size it has now.
    if (answered || recovered) canvas::Layout_Scroll_Bars();

    s.PageLoadPending = 0;
    s.StartupDone = 1;
    platform::DoEventsNoWait();
    platform::Screen::setMousePointer(platform::vbDefault);
}

}  // namespace kelvo

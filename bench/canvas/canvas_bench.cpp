// A saved page of 500 elements (pictures with their picture files, texts with their rich text and
// rendered faces, hotspots with their link records, as a user's page holds them), loaded by the
// page reader into the editor as the program prepares it, its window shown. Times the editor's
// own work per pointer move while an element is carried (press, 20 moves, release on the frozen
// overlay) and counts the paints each move causes, beside Qt's own rubber band following the
// same 20 moves in a shown window; then block shifts of 250 elements (their drop, where the shift
// runs, and the whole gesture). Each move includes one dispatch of the window system's events
// (where the paints happen), on both sides; each drop includes the pass of the program's main
// loop that follows it (a dispatch, then the menus brought in step). The drop (which takes a
// snapshot) and the snapshot alone are timed apart. Each gesture starts at a user's pace: the
// recovery archive of the step before is on disk. An element that is not picked up or not
// moved, a page that does not load whole, a shift that leaves the elements below the line, or
// any message box, fails the benchmark.
// Usage: canvas_bench [--quick]

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QRubberBand>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench.h"
#include "app/shell.h"
#include "bench_editor.h"
#include "content/rtf_to_html.h"
#include "editing/editing.h"
#include "output/mht_export.h"
#include "output/saved_page.h"
#include "platform/core/events.h"
#include "platform/pictures/picture_writers.h"
#include "reader/reader.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

using kelvo::Form1;
using namespace kelvo::bench;
namespace fs = std::filesystem;

namespace {

constexpr int kMoves = 20;

// Counts the paint events every widget of the application receives, or `only` receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject* only = qApp) : watched_(only) { watched_->installEventFilter(this); }
    ~PaintCounter() override { watched_->removeEventFilter(this); }
    long paints = 0;

private:
    QObject* watched_;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Runs events until a paint came after `before` paints: a shown window is drawn once the window
// system has exposed it, which takes a round trip on a display server (several under a window
// manager). Fails after 5 seconds.
void WaitUntilPainted(PaintCounter& counter, long before, const std::string& what) {
    const auto start = Clock::now();
    while (counter.paints == before) {
        if (SecondsSince(start) > 5) Fail(what + " was never drawn");
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Per pointer move: the median time (ms) and the mean number of paints.
struct PerMove {
    double ms = 0, paints = 0;
};

template <typename Move>
PerMove Moves(PaintCounter& counter, Move&& move) {
    std::vector<double> times;
    const long before = counter.paints;
    for (int k = 1; k <= kMoves; ++k) times.push_back(1000 * Seconds([&] { move(k); }));
    return {Median(times), double(counter.paints - before) / kMoves};
}

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A JPEG of 40 x 40 pixels of noise: a picture element of 600 x 600 twips.
void WriteNoiseJpeg(std::mt19937& random, const fs::path& file) {
    std::vector<std::uint32_t> argb(40 * 40);
    for (std::uint32_t& p : argb) p = 0xFF000000u | (random() & 0xFFFFFFu);
    if (kelvo::platform::WriteJpeg(kelvo::platform::Picture::FromArgb(40, 40, argb.data()), file.string(), 85,
                                   false) != kelvo::platform::WriteResult::Ok)
        Fail("could not write " + file.string());
}

// A few formatted words, as a user types them, with the face page the commit writes for them.
void WriteText(const fs::path& app, int i) {
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs20 Text " +
        std::to_string(i) + " with \\b bold\\b0  words\\par\r\n}\r\n";
    Write(app / "RTFs" / (std::to_string(i) + ".rtf"), rtf);
    Write(app / "RTFs" / (std::to_string(i) + ".htm"),
          kelvo::editing::Text_Box_Page(
              kelvo::content::RTF_To_HTML(rtf, std::string(kelvo::content::kTextElementOptions))));
}

// Pictures, texts and hotspots in the proportion 6:3:1 over the canvas, 20 to a row, each with
// its files, saved as <site>/page.htm with its picture folder by an editor of its own.
void SavePage(const fs::path& site, int elements) {
    BenchEditor maker;
    Form1& f = maker.form();
    const fs::path app = maker.workDir();
    kelvo::State& s = kelvo::S();
    const int pictures = elements * 6 / 10, texts = elements * 3 / 10, hotspots = elements - pictures - texts;
    std::mt19937 random(7);
    int n = 0;
    auto place = [&](kelvo::platform::Control& c) {
        const int row = n / 20, col = n % 20;
        c.Move(float(120 + col * 720), float(600 + row * 1440), 600, 600);
        c.setVisible(true);
        ++n;
    };
    for (int i = 1; i <= pictures; ++i) {
        WriteNoiseJpeg(random,
                       app / "pictures" / (std::to_string(i) + "_a_photo " + std::to_string(i) + ".jpg"));
        f.Pic.Load(i);
        place(f.Pic(i));
    }
    for (int i = 1; i <= texts; ++i) {
        WriteText(app, i);
        f.RTB.Load(i);
        place(f.RTB(i));
    }
    for (int i = 1; i <= hotspots; ++i) {
        Write(app / "hotspots" / (std::to_string(i) + ".txt"),
              "\"same browser\",\"www.example.org/page" + std::to_string(i) + ".htm\"\r\n");
        f.Hotspot.Load(i);
        place(f.Hotspot(i));
    }
    s.PicCount = int16_t(pictures);
    s.TextCount = int16_t(texts);
    s.HotspotCount = int16_t(hotspots);
    kelvo::snapshots::Take_Snapshot();
    s.PageFolder = site.string();
    s.SavePageName = "page.htm";
    s.SavePagePath = (site / "page.htm").string();
    s.PicturesFolderName = "pictures";
    if (!kelvo::output::Write_Upload_Page()) Fail("could not save the page");
    maker.CheckNoMessageBoxes("while the page was made and saved");
}

// The saved page loaded as Load Webpage loads it once the page is chosen.
void LoadPage(BenchEditor& editor, const fs::path& site, int elements) {
    kelvo::State& s = kelvo::S();
    s.LoadPagePath = (site / "page.htm").string();
    s.LoadPageFolder = site.string();
    s.PageLoadPending = 1;
    const kelvo::reader::LoadOutcome loaded = kelvo::reader::Load_Webpage();
    s.PageLoadPending = 0;
    kelvo::platform::DoEventsNoWait();
    editor.CheckNoMessageBoxes("while the page was loaded");
    Form1& f = editor.form();
    const int shown = Shown(f.Pic, s.PicCount) + Shown(f.RTB, s.TextCount) + Shown(f.Hotspot, s.HotspotCount);
    if (loaded.end != kelvo::reader::LoadEnd::Loaded || shown != elements)
        Fail("the saved page loaded " + std::to_string(shown) + " of its " + std::to_string(elements) +
             " elements");
}

struct Carry {
    double pickUp = 0, drop = 0, whole = 0;
    PerMove move;
};

// Right press on picture i, a press inside the outline, 20 moves, release, then the drop.
Carry CarryPicture(BenchEditor& editor, PaintCounter& counter, int i, int shift) {
    Form1& f = editor.form();
    Carry c;
    if (!kelvo::output::Finish_MHT_Archive()) Fail("the recovery archive was not written");
    const auto start = Clock::now();
    const float x = f.Pic(i).Left() + 300, y = f.Pic(i).Top() + 300;
    c.pickUp = 1000 * Seconds([&] { f.Pic_MouseDown(i, 2, shift, 300, 300); });
    if (kelvo::S().GestureActive != 1) Fail("picture " + std::to_string(i) + " was not picked up");
    const float sy = y + float(f.VScroll1.Value() + 1) * 15;  // overlay coordinates of the outline
    f.PictureFake_MouseMove(0, 0, x, sy);
    f.PictureFake_MouseDown(1, 0, x, sy);
    c.move = Moves(counter, [&](int k) {
        f.PictureFake_MouseMove(1, 0, x + float(k * 24), sy + float(k * 24));
        kelvo::platform::DoEventsNoWait();
    });
    f.PictureFake_MouseUp(1, 0, x + kMoves * 24, sy + kMoves * 24);
    f.PictureFake_MouseMove(0, 0, 14000, 9000);
    c.drop = 1000 * Seconds([&] {
                 f.PictureFake_MouseDown(1, 0, 14000, 9000);
                 f.PictureFake_MouseUp(1, 0, 14000, 9000);
                 kelvo::app::Main_Loop_Pass();
             });
    c.whole = 1000 * SecondsSince(start);
    editor.CheckNoMessageBoxes("while carrying picture " + std::to_string(i));
    if (f.Pic(i).Left() != x - 300 + kMoves * 24) Fail("picture " + std::to_string(i) + " was not moved");
    return c;
}

// Qt's own rubber band following the same 20 moves in a shown window of the canvas's size.
PerMove RubberBand(PaintCounter& counter) {
    QWidget window;
    window.resize(1024, 700);
    QRubberBand band(QRubberBand::Rectangle, &window);
    band.setGeometry(20, 20, 40, 40);
    // Under a window manager the window is mapped into its frame some round trips after show(),
    // while the editor's own paints go on: until the band itself has been drawn, its moves paint
    // nothing.
    PaintCounter bandPaints(&band);
    window.show();
    band.show();
    WaitUntilPainted(bandPaints, 0, "the rubber band");
    QApplication::processEvents();
    return Moves(counter, [&](int k) {
        band.setGeometry(20 + k * 24 / 15, 20 + k * 24 / 15, 40, 40);
        QApplication::processEvents();
    });
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = TakeQuickFlag(argc, argv);
    const int elements = quick ? 60 : 500, rounds = quick ? 1 : 5;
    const fs::path site = MakeTempFolder("kelvo-canvas-bench-");
    SavePage(site, elements);
    BenchEditor editor;
    Form1& f = editor.form();
    PaintCounter counter;
    f.Show();  // as the program's start-up shows it; its activation runs
    WaitUntilPainted(counter, 0, "the editor's window");
    LoadPage(editor, site, elements);
    fs::remove_all(site);
    for (kelvo::platform::Menu* m : {&f.SnapToGridMove, &f.SnapToGridResize}) m->setChecked(false);
    kelvo::app::Main_Loop_Pass();

    std::vector<double> pickUps, perMoves, paints, drops;
    for (int round = 0; round < rounds; ++round) {
        const Carry c = CarryPicture(editor, counter, 1 + round, 0);
        pickUps.push_back(c.pickUp);
        perMoves.push_back(c.move.ms);
        paints.push_back(c.move.paints);
        drops.push_back(c.drop);
    }
    const PerMove band = RubberBand(counter);
    if (Median(paints) <= 0) Fail("carrying caused no paints: the editor's window was not drawn");
    if (band.paints <= 0) Fail("the rubber band caused no paints");

    std::vector<double> snapshots;
    for (int round = 0; round < (quick ? 1 : 3); ++round) {
        if (!kelvo::output::Finish_MHT_Archive()) Fail("the recovery archive was not written");
        snapshots.push_back(1000 * Seconds([] { kelvo::snapshots::Take_Snapshot(); }));
        editor.CheckNoMessageBoxes("during a snapshot");
    }

    // Block shifts: Shift + right press on a picture in the middle; half the page lies at or below
    // it, the last hotspot among them. Each shift moves that half further.
    const kelvo::platform::Control& below = f.Hotspot(kelvo::S().HotspotCount);
    std::vector<double> shiftMoves, shiftPaints, shiftDrops, shiftWholes;
    for (int round = 0; round < (quick ? 1 : 3); ++round) {
        const float belowLeft = below.Left();
        const Carry shift = CarryPicture(editor, counter, elements / 2 + 1, 1);
        if (below.Left() != belowLeft + kMoves * 24) Fail("the block shift left the elements below the line");
        shiftMoves.push_back(shift.move.ms);
        shiftPaints.push_back(shift.move.paints);
        shiftDrops.push_back(shift.drop);
        shiftWholes.push_back(shift.whole);
    }
    const std::string shifted = "block shift of " + std::to_string(elements / 2);

    std::printf(
        "saved page: %d elements (6 pictures : 3 texts : 1 hotspot) loaded, window shown; medians of %d "
        "carries, %zu block shifts\n",
        elements, rounds, shiftWholes.size());
    std::printf("%-44s %9.3f ms\n", "pick-up (capture of the window)", Median(pickUps));
    std::printf("%-44s %9.3f ms %6.1f paints\n", "editor, per pointer move while carrying", Median(perMoves),
                Median(paints));
    std::printf("%-44s %9.3f ms %6.1f paints\n", "Qt rubber band, per pointer move", band.ms, band.paints);
    std::printf("%-44s %9.3f ms\n", "drop, snapshot included, drawn", Median(drops));
    std::printf("%-44s %9.3f ms\n", "snapshot alone", Median(snapshots));
    std::printf("%-44s %9.3f ms %6.1f paints\n", (shifted + ": per pointer move").c_str(), Median(shiftMoves),
                Median(shiftPaints));
    std::printf("%-44s %9.3f ms\n", (shifted + ": the drop (the shift)").c_str(), Median(shiftDrops));
    std::printf("%-44s %9.3f ms\n", (shifted + ": whole gesture").c_str(), Median(shiftWholes));
    PrintRatio("pointer move while carrying vs Qt rubber band", Median(perMoves), band.ms);
    PrintRatio("paints per pointer move vs Qt rubber band", Median(paints), band.paints);
    return 0;
}

// Pages loaded into a fresh editor prepared as the program prepares it.
// - A saved page of 200 elements and 100 MB of pictures, and its archive: times reading (the
//   check, the page copy, the picture folder copies), decoding the archive's pictures and
//   rebuilding the canvas (the elements, their texts rendered, and the step), next to the
//   standard library copying the page and its picture folder in this process (`cp -r` of the
//   folder, which adds a process start, printed beside) and coreutils base64 decoding the same
//   pictures' base64 text: in the archive's CR LF lines (`base64 -d -i`, its slow path, which
//   passes over each CR) and in LF lines (`base64 -d`).
// - Pages at scale, each loaded in a fresh process: overlapping hotspots, texts, small pictures
//   (a BMP and a PNG in turn), and hotspots, pictures and texts each as large as the canvas; the
//   load's time and the peak memory of the editor's processes together (the page drawer and the
//   browser engine's processes under it) and of the editor.
// - Growth: archives of 1,000, 4,000 and 8,000 overlapping hotspots, and of as many texts, each
//   loaded in a fresh process, as the recovery archive is at start; the time at the largest
//   count against the smallest one's scaled up by the count, as the ratio line (about 1 when a
//   load's time grows linearly with its elements).
// - The pointer: archives of 4,000 and 8,000 overlapping hotspots, each loaded in a fresh process
//   on a virtual X server of the benchmark's own (Xvfb), with the pointer resting over the canvas
//   where the hotspots land and with it elsewhere (off the editor's window), as the recovery
//   archive is at start; the time with the pointer over the canvas against the time with it
//   elsewhere, as the ratio line (about 1 when where the pointer rests costs nothing). Without
//   Xvfb it is said and not measured.
// A load that does not rebuild every element, or any message box, fails the benchmark.
// Usage: load_bench [--quick] [--growth | --pointer]   (--growth, --pointer: those loads alone)
//        load_bench --load <page> <pictures> <texts> <hotspots>   (one load, in a fresh process)
//        load_bench --pointer-load <display> <archive> <hotspots> over|elsewhere   (the same, on X)

#include <png.h>

#include <QCursor>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "bench_editor.h"
#include "forms/resources.h"
#include "private_display.h"
#include "output/base64.h"
#include "output/mht_export.h"
#include "output/saved_page.h"
#include "platform/core/events.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"
#include "support/bmp_bytes.h"

namespace fs = std::filesystem;
using namespace kelvo::bench;

namespace {

struct Page {
    int pictures = 0, texts = 0, hotspots = 0;
    int side = 0;          // of the pictures: 591 x 591 x 3 bytes is 1 MB
    bool stacked = false;  // every element over the others in one corner of the canvas
    bool somePng = false;  // every other picture a PNG
    // Every element as large as the canvas, at its top-left corner; the pictures too.
    bool canvasSized = false;
};
constexpr Page kMixed{100, 80, 20, 591}, kMixedQuick{4, 3, 2, 100};

struct ScaleCase {
    const char* what;
    Page page, quick;
};
const ScaleCase kScale[] = {
    {"overlapping hotspots", {.hotspots = 1000, .stacked = true}, {.hotspots = 250, .stacked = true}},
    {"texts", {.texts = 1000, .stacked = true}, {.texts = 10, .stacked = true}},
    {"small pictures",
     {.pictures = 5000, .side = 24, .stacked = true, .somePng = true},
     {.pictures = 1000, .side = 24, .stacked = true, .somePng = true}},
    {"canvas-sized hotspots", {.hotspots = 80, .canvasSized = true}, {.hotspots = 8, .canvasSized = true}},
    {"canvas-sized pictures", {.pictures = 8, .canvasSized = true}, {.pictures = 2, .canvasSized = true}},
    {"canvas-sized texts", {.texts = 8, .canvasSized = true}, {.texts = 2, .canvasSized = true}},
};

// The loads timed with the pointer over the canvas and elsewhere.
const std::vector<int> kPointerCounts{4000, 8000}, kPointerCountsQuick{200};

// The loads whose time should grow linearly with the count of their elements.
struct GrowthCase {
    const char* what;
    int Page::*count;
};
const GrowthCase kGrowth[] = {{"hotspots", &Page::hotspots}, {"texts", &Page::texts}};
const std::vector<int> kGrowthCounts{1000, 4000, 8000}, kGrowthCountsQuick{100, 200, 400};

// The canvas, in pixels (Form1's PictureGrid).
constexpr int kCanvasW = 1024, kCanvasH = 2500;

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A 24-bit BMP of noise, which no codec makes smaller.
std::string NoiseBmp(std::mt19937& random, int width, int height) {
    return kelvo::test::Bmp24Bytes(uint32_t(width), uint32_t(height),
                                   [&random](std::size_t) { return char(random()); });
}

// A PNG of noise, written by libpng.
std::string NoisePng(std::mt19937& random, int side) {
    std::vector<uint8_t> rgb(size_t(side) * side * 3);
    for (uint8_t& v : rgb) v = uint8_t(random());
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(side);
    img.height = uint32_t(side);
    img.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgb.data(), 0, nullptr)) Fail("libpng: no size");
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgb.data(), 0, nullptr)) Fail("libpng failed");
    out.resize(size);
    return out;
}

// The working area emptied and prepared again, and Form1 loaded afresh and shown, as at a new
// start: a load draws what it places.
void FreshEditor(const fs::path& app) {
    kelvo::ReleaseAllForms();
    kelvo::platform::DoEventsNoWait();
    for (const auto& e : fs::directory_iterator(app)) fs::remove_all(e.path());
    kelvo::S().reset();
    kelvo::PrepareWorkingArea(kelvo::ShippedResourceDir());
    kelvo::Forms().Form1().Show();
    kelvo::platform::DoEventsNoWait();
}

// Where element i goes: in a row along the canvas, or stacked with the others in a corner,
// each 4 pixels right of and below the one before, 25 to a diagonal.
void Place(kelvo::platform::Control& c, const Page& page, int i, float rowLeft, float rowTop, float w,
           float h) {
    if (page.canvasSized) {
        c.Move(0, 0, kCanvasW * 15.0f, kCanvasH * 15.0f);
        c.setVisible(true);
        return;
    }
    const float left = page.stacked ? float(600 + 60 * (i % 25) + 15 * (i / 25 % 8)) : rowLeft;
    const float top = page.stacked ? float(600 + 60 * (i % 25)) : rowTop;
    c.Move(left, top, w, h);
    c.setVisible(true);
}

void PlacePage(kelvo::Form1& f, const fs::path& app, const Page& page) {
    std::mt19937 random(7);
    kelvo::State& s = kelvo::S();
    for (int i = 1; i <= page.pictures; ++i) {
        const bool png = page.somePng && i % 2 == 0;
        const std::string name = std::to_string(i) + "_a_photo" + std::to_string(i) + (png ? ".png" : ".bmp");
        const int w = page.canvasSized ? kCanvasW : page.side, h = page.canvasSized ? kCanvasH : page.side;
        Write(app / "pictures" / name, png ? NoisePng(random, page.side) : NoiseBmp(random, w, h));
        f.Pic.Load(i);
        Place(f.Pic(i), page, i, float(150 * i), 300, 1500, 1500);
    }
    for (int i = 1; i <= page.texts; ++i) {
        Write(app / "RTFs" / (std::to_string(i) + ".rtf"),
              "{\\rtf1\\ansi text " + std::to_string(i) + "\\par\r\n}\r\n");
        Write(app / "RTFs" / (std::to_string(i) + ".htm"),
              "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n<BODY>\r\ntext\r\n</BODY>\r\n");
        f.RTB.Load(i);
        Place(f.RTB(i), page, i, float(150 * i), 3000, 2400, 900);
    }
    for (int i = 1; i <= page.hotspots; ++i) {
        Write(app / "hotspots" / (std::to_string(i) + ".txt"), "\"same browser\",\"www.example.org\"\r\n");
        f.Hotspot.Load(i);
        Place(f.Hotspot(i), page, i, float(300 * i), 6000, 1500, 1500);
    }
    s.PicCount = int16_t(page.pictures);
    s.TextCount = int16_t(page.texts);
    s.HotspotCount = int16_t(page.hotspots);
    kelvo::snapshots::Take_Snapshot();
}

// The page made in a fresh editor and saved as <folder>/page.htm with its picture folder; with
// `archive`, also as <folder>/page.mht.
void SavePage(BenchEditor& editor, const Page& page, const fs::path& folder, bool archive) {
    FreshEditor(editor.workDir());
    PlacePage(editor.form(), editor.workDir(), page);
    editor.CheckNoMessageBoxes("while the page was made");
    kelvo::State& s = kelvo::S();
    fs::create_directories(folder);
    s.PageFolder = folder.string();
    s.SavePageName = "page.htm";
    s.SavePagePath = (folder / "page.htm").string();
    s.PicturesFolderName = "pictures";
    if (!kelvo::output::Write_Upload_Page() ||
        (archive && !kelvo::output::Write_MHT_Archive((folder / "page.mht").string())))
        Fail("could not write the page and its archive");
    if (page.pictures > 0 && !fs::is_directory(folder / "pictures"))
        Fail("the saved page has no picture folder");
}

struct Phases {
    double reading = 0, decoding = 0, rebuilding = 0;
    double total() const { return reading + decoding + rebuilding; }
};

// `beforeTimed` runs once the editor is shown, before the load's clock starts.
Phases LoadPage(BenchEditor& editor, const fs::path& file, const Page& page,
                const std::function<void()>& beforeTimed = {}) {
    using namespace kelvo::reader;
    FreshEditor(editor.workDir());
    if (beforeTimed) beforeTimed();
    kelvo::State& s = kelvo::S();
    s.LoadPagePath = file.string();
    s.LoadPageFolder = file.parent_path().string();
    s.PageLoadPending = 1;
    SettleDisk();  // the working area just emptied, and whatever was written before
    Phases p;
    const bool archive = file.extension() == ".mht";
    p.reading = Seconds([&] {
        Page_Check(s.LoadPagePath);
        if (archive) {
            Archive_Check(s.LoadPagePath);
            Extract_HTML_From_MHT();
        } else {
            Fetch_Pictures_From_Source();
            Copy_Webpage_To_Output_HTM();
        }
    });
    if (archive) p.decoding = Seconds([] { Extract_MHT_Pictures(); });
    p.rebuilding = Seconds([] { Redirect_Picture_Paths_To_Download(); });
    const std::string what = "loading " + file.filename().string();
    editor.CheckNoMessageBoxes("while " + what);
    kelvo::Form1& f = editor.form();
    if (Shown(f.Pic, s.PicCount) != page.pictures || Shown(f.RTB, s.TextCount) != page.texts ||
        Shown(f.Hotspot, s.HotspotCount) != page.hotspots)
        Fail(what + " rebuilt " + std::to_string(Shown(f.Pic, s.PicCount)) + " pictures, " +
             std::to_string(Shown(f.RTB, s.TextCount)) + " texts and " +
             std::to_string(Shown(f.Hotspot, s.HotspotCount)) + " hotspots");
    if (s.UndoMax < 1) Fail(what + " took no step");
    return p;
}

// The child of a scale case: one load in this fresh process, reported with its peak memory.
int LoadInThisProcess(char** argv) {
    const Page page{
        .pictures = std::atoi(argv[1]), .texts = std::atoi(argv[2]), .hotspots = std::atoi(argv[3])};
    BenchEditor editor;
    ReportColdSeconds(LoadPage(editor, argv[0], page).total());
    return 0;
}

// Runs the events until `done` holds, for at most 10 s; fails the benchmark with `what` then.
void WaitUntil(const std::function<bool()>& done, const std::string& what) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > until) Fail(what);
        kelvo::platform::DoEventsNoWait();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The pointer put where it rests during the load, and the window told of it: over the canvas
// where the stacked elements land, or off the editor's window.
void RestPointer(kelvo::Form1& f, bool overCanvas) {
    QMainWindow* window = f.window();
    WaitUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); },
              "the editor's window did not show");
    QWidget* canvas = f.PictureGrid.widget();
    if (overCanvas) {
        QCursor::setPos(canvas->mapToGlobal(QPoint(100, 100)));
        WaitUntil([canvas] { return canvas->underMouse(); }, "the pointer did not come over the canvas");
        return;
    }
    const QRect screen = window->screen()->geometry();
    const QPoint away = screen.bottomRight() - QPoint(2, 2);
    if (window->frameGeometry().contains(away)) Fail("the editor's window covers the screen");
    QCursor::setPos(away);
    WaitUntil([window] { return !window->underMouse(); }, "the pointer did not leave the editor's window");
    // What the window system sent of the move is in before the load starts.
    for (int i = 0; i < 10; ++i) {
        kelvo::platform::DoEventsNoWait();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The child of a pointer case: one load of stacked hotspots on the display given.
int PointerLoadInThisProcess(char** argv) {
    setenv("DISPLAY", argv[0], 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const Page page{.hotspots = std::atoi(argv[2]), .stacked = true};
    const bool over = std::string(argv[3]) == "over";
    BenchEditor editor;
    ReportColdSeconds(LoadPage(editor, argv[1], page, [&] { RestPointer(editor.form(), over); }).total());
    return 0;
}

// The files a saved page's reading copies (the page and its picture folder), copied by the
// standard library in this process, timed: the peer without a process start.
double CopyInProcess(const fs::path& site, const fs::path& to) {
    const double t = Seconds([&] {
        fs::create_directories(to);
        fs::copy_file(site / "page.htm", to / "page.htm");
        fs::copy(site / "pictures", to / "pictures", fs::copy_options::recursive);
    });
    if (fs::file_size(to / "page.htm") != fs::file_size(site / "page.htm")) Fail("the page was not copied whole");
    return t;
}

void MixedPage(BenchEditor& editor, const fs::path& root, bool quick) {
    const Page& page = quick ? kMixedQuick : kMixed;
    const int rounds = quick ? 1 : 3;
    const fs::path out = root / "site";
    SavePage(editor, page, out, true);

    // The tools doing the same work: copying the picture folder, decoding the pictures' base64
    // text, in one file for one process: the same bytes in the archive's CR LF lines, which -i
    // lets through, and in LF lines, which base64 -d takes on its fast path.
    std::string all;
    for (const auto& e : fs::directory_iterator(out / "pictures")) {
        std::ifstream in(e.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
    }
    std::string lines = kelvo::output::Base64Lines(all);
    Write(root / "parts.b64", lines);
    std::erase(lines, '\r');
    Write(root / "parts-lf.b64", lines);
    lines.clear();

    // Each side in turn, each on a settled disk (LoadPage settles it too): none pays for what the
    // one before wrote.
    Phases saved{1e9, 1e9, 1e9}, archive{1e9, 1e9, 1e9};
    double copy = 1e9, cp = 1e9, b64 = 1e9, b64lf = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const Phases a = LoadPage(editor, out / "page.htm", page);
        if (a.total() < saved.total()) saved = a;
        fs::remove_all(root / "copy");
        SettleDisk();
        copy = std::min(copy, CopyInProcess(out, root / "copy"));
        const Phases b = LoadPage(editor, out / "page.mht", page);
        if (b.total() < archive.total()) archive = b;
        fs::remove_all(root / "cp-r");
        SettleDisk();
        cp = std::min(cp, RunToolOrFail({"cp", "-r", out / "pictures", root / "cp-r"}));
        SettleDisk();
        b64 = std::min(b64, RunToolOrFail({"base64", "-d", "-i", root / "parts.b64"}, root / "parts.bin"));
        if (fs::file_size(root / "parts.bin") != all.size()) Fail("base64 -d -i decoded a different size");
        SettleDisk();
        b64lf = std::min(b64lf, RunToolOrFail({"base64", "-d", root / "parts-lf.b64"}, root / "parts.bin"));
        if (fs::file_size(root / "parts.bin") != all.size()) Fail("base64 -d decoded a different size");
    }

    std::printf(
        "page: %d pictures (%.1f MB), %d texts, %d hotspots; archive %.1f MB; best of %d, each side in turn "
        "on a settled disk\n",
        page.pictures, double(all.size()) / (1 << 20), page.texts, page.hotspots,
        double(fs::file_size(out / "page.mht")) / (1 << 20), rounds);
    std::printf("%-40s %9s %9s %9s %9s\n", "", "reading", "decoding", "rebuild", "total");
    std::printf("%-40s %8.3fs %8.3fs %8.3fs %8.3fs\n", "saved page + picture folder", saved.reading,
                saved.decoding, saved.rebuilding, saved.total());
    std::printf("%-40s %8.3fs %8.3fs %8.3fs %8.3fs\n", "archive", archive.reading, archive.decoding,
                archive.rebuilding, archive.total());
    std::printf("%-40s %8.3fs\n", "std::filesystem copy, page + pictures", copy);
    std::printf("%-40s %8.3fs\n", "cp -r of the pictures (a process start)", cp);
    std::printf("%-40s %8.3fs\n", "coreutils base64 -d -i, CR LF lines", b64);
    std::printf("%-40s %8.3fs\n", "coreutils base64 -d, LF lines", b64lf);
    std::printf("archive load / saved page load: %.2f\n", archive.total() / saved.total());
    PrintRatio("archive decoding vs base64 -d -i of CR LF lines", archive.decoding, b64);
    PrintRatio("archive decoding vs base64 -d of LF lines", archive.decoding, b64lf);
    PrintRatio("saved page reading vs std::filesystem copy of the page and its picture folder", saved.reading,
               copy);
}

void PagesAtScale(BenchEditor& editor, const fs::path& root, bool quick) {
    std::printf("\npages at scale, each loaded in a fresh process. Memory: the peak of the PSS summed over the\n"
                "editor and every process under it (page drawer, browser engine), sampled every 20 ms, with\n"
                "their count; the editor's own peak PSS; the editor's own peak resident size (shared pages whole):\n");
    for (const ScaleCase& c : kScale) {
        const Page& page = quick ? c.quick : c.page;
        const fs::path folder = root / ("scale-" + std::to_string(&c - kScale));
        fs::remove_all(folder);
        SavePage(editor, page, folder, false);
        const ColdRun run =
            RunColdChild({"--load", (folder / "page.htm").string(), std::to_string(page.pictures),
                          std::to_string(page.texts), std::to_string(page.hotspots)},
                         true);
        const int count = page.pictures + page.texts + page.hotspots;
        std::printf("%5d %-22s %7.3fs load; peak PSS: %2d processes %5ld MB, the editor %5ld MB; editor RSS %5ld MB\n",
                    count, c.what, run.seconds, run.treePeak.processes, run.treePeak.pssKb / 1024,
                    run.peakPssKb / 1024, run.peakKb / 1024);
        std::fflush(stdout);
    }
}

// Each growth case's archive at every count, loaded in a fresh process; the time at the largest
// count against the smallest's times the counts' ratio.
void Growth(BenchEditor& editor, const fs::path& root, bool quick) {
    std::printf(
        "\ngrowth: archives of overlapping elements, each loaded in a fresh process (to the step stored):\n");
    const std::vector<int>& counts = quick ? kGrowthCountsQuick : kGrowthCounts;
    for (const GrowthCase& c : kGrowth) {
        std::vector<double> seconds;
        for (const int count : counts) {
            Page page{.stacked = true};
            page.*c.count = count;
            const fs::path folder = root / ("growth-" + std::string(c.what) + "-" + std::to_string(count));
            SavePage(editor, page, folder, true);
            const ColdRun run =
                RunColdChild({"--load", (folder / "page.mht").string(), std::to_string(page.pictures),
                              std::to_string(page.texts), std::to_string(page.hotspots)});
            fs::remove_all(folder);
            seconds.push_back(run.seconds);
            std::printf("%5d %-9s %8.3fs load, %6.2f ms an element\n", count, c.what, run.seconds,
                        1000 * run.seconds / count);
            std::fflush(stdout);
        }
        const int first = counts.front(), last = counts.back();
        PrintRatio(
            "load growth " + std::string(c.what) + " " + std::to_string(last) + "/" + std::to_string(first),
            seconds.back(), seconds.front() * last / first);
    }
}

// Archives of stacked hotspots, each loaded in a fresh process on the benchmark's own X server
// with the pointer over the canvas and elsewhere, each side in turn; the best of each side.
void PointerRest(BenchEditor& editor, const fs::path& root, bool quick) {
    const std::unique_ptr<PrivateDisplay> display = PrivateDisplay::Start();
    if (!display) {
        std::printf(
            "\npointer: no Xvfb here, so the load with the pointer over the canvas is not measured\n");
        return;
    }
    const int rounds = quick ? 1 : 3;
    std::printf(
        "\npointer: archives of overlapping hotspots, each loaded in a fresh process on an Xvfb of the\n"
        "benchmark's own (to the step stored), the pointer resting over the canvas where they land\n"
        "or off the editor's window; best of %d, each side in turn:\n",
        rounds);
    for (const int count : quick ? kPointerCountsQuick : kPointerCounts) {
        const Page page{.hotspots = count, .stacked = true};
        const fs::path folder = root / ("pointer-" + std::to_string(count));
        SavePage(editor, page, folder, true);
        double over = 1e30, elsewhere = 1e30;
        const auto run = [&](const char* where) {
            return RunColdChild({"--pointer-load", display->name(), (folder / "page.mht").string(),
                                 std::to_string(count), where})
                .seconds;
        };
        for (int round = 0; round < rounds; ++round) {
            over = std::min(over, run("over"));
            elsewhere = std::min(elsewhere, run("elsewhere"));
        }
        fs::remove_all(folder);
        std::printf("%5d hotspots %8.3fs load with the pointer over the canvas, %8.3fs with it elsewhere\n",
                    count, over, elsewhere);
        PrintRatio("load pointer over canvas/elsewhere " + std::to_string(count) + " hotspots", over,
                   elsewhere);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = TakeQuickFlag(argc, argv);
    if (argc == 6 && std::string(argv[1]) == "--load") return LoadInThisProcess(argv + 2);
    if (argc == 6 && std::string(argv[1]) == "--pointer-load") return PointerLoadInThisProcess(argv + 2);
    const std::string alone = argc == 2 ? argv[1] : "";
    BenchEditor editor;
    const fs::path root = MakeTempFolder("kelvo-load-bench-");
    if (alone.empty()) {
        MixedPage(editor, root, quick);
        PagesAtScale(editor, root, quick);
    }
    if (alone.empty() || alone == "--growth") Growth(editor, root, quick);
    if (alone.empty() || alone == "--pointer") PointerRest(editor, root, quick);
    fs::remove_all(root);
    return 0;
}

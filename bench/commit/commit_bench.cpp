// Commits a text element of 1, 10 and 100 paragraphs in the editor as the program prepares it:
// the first commit of the session (the browser engine starts on first use), then commits with
// the engine warm (the median). A commit is timed whole, with its undo step and the recovery
// export, as the user waits for them. Beside it, headless Chromium on the same page, driven over
// its DevTools pipe: from its start to the first screenshot (cold), then loading and
// screenshotting the page again (warm).
// The first commit as the user meets it is also measured in a fresh process that starts as the
// program does: the window shown, the engine started behind its first paint, a pause while the
// user draws a box and types (5 s), then the commit; and beside it, in another such process, the
// commits after the first (the median), so that both sides of the ratio start alike.
// A commit that stores no step or renders no text, or any message box, fails the benchmark.
// Usage: commit_bench [--quick]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "bench_editor.h"
#include "chromium_pipe.h"
#include "editing/editing.h"
#include "platform/events.h"
#include "platform/picture.h"
#include "platform/first_paint.h"
#include "shared/state.h"

namespace fs = std::filesystem;
using namespace kelvo::bench;

namespace {

constexpr float kWidth = 6000;  // twips: 400 pixels

std::string Rtf(int paragraphs) {
    std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "Paragraph " + std::to_string(i) + " with \\b some bold\\b0  words in it.\\par\r\n";
    return rtf + "}\r\n";
}

std::string Paragraphs(int n) { return std::to_string(n) + (n == 1 ? " paragraph" : " paragraphs"); }

float HeightTwips(int paragraphs) { return 300.f * float(paragraphs) + 300; }

// True when the picture has a dark pixel: the text was drawn, not the white of a failed render.
bool HasText(const std::optional<kelvo::platform::Picture>& p) {
    if (!p) return false;
    for (int y = 0; y < p->heightPx(); ++y)
        for (int x = 0; x < p->widthPx(); ++x) {
            const std::int64_t bgr = p->pixelBGR(x, y);
            if (bgr >= 0 && (bgr & 0xFF) < 0x80 && ((bgr >> 8) & 0xFF) < 0x80 && ((bgr >> 16) & 0xFF) < 0x80)
                return true;
        }
    return false;
}

// Opens text element 1 for editing, gives it the paragraphs and commits it; returns the
// commit's time. Fails unless the commit stored a step, rendered the text and said nothing.
double Commit(BenchEditor& editor, int paragraphs) {
    kelvo::Form1& f = editor.form();
    f.RTB_DblClick(1);
    f.RTBReal(1).setTextRTF(Rtf(paragraphs));
    const int before = kelvo::S().UndoMax;
    // The editor drawn open with its text, as the user sees it before the double-click.
    kelvo::platform::DoEvents();
    const double t = Seconds([&f] { f.RTBReal_DblClick(1); });
    editor.CheckNoMessageBoxes("during a commit");
    if (kelvo::S().UndoMax != before + 1) Fail("the commit stored no undo step");
    if (!HasText(kelvo::platform::LoadPicture((fs::path(editor.workDir()) / "RTFs" / "1.bmp").string())))
        Fail("the commit of " + Paragraphs(paragraphs) + " rendered no text");
    return t;
}

void PlaceText(kelvo::Form1& f, int paragraphs) {
    if (!f.RTB.exists(1)) f.RTB.Load(1);
    f.RTB(1).Move(600, 600, kWidth, HeightTwips(paragraphs));
    f.RTB(1).setVisible(true);
    kelvo::S().TextCount = 1;
}

// In a child process: the window shown, rendering readied as the program readies it, `pause`
// seconds of events, then the session's first commit, timed; with `later` rounds, the median of
// that many commits after the first instead (the same process and start, so the first commit is
// compared with later ones made alike, not with the parent's, which shares the machine with
// Chromium).
[[noreturn]] void FirstCommitAfterWindow(double pause, int paragraphs, int later) {
    BenchEditor editor;
    kelvo::Form1& f = editor.form();
    kelvo::platform::AfterFirstPaint([] { kelvo::editing::Prepare_Rendering(); });
    f.Show();
    const auto until = Clock::now() + std::chrono::duration<double>(pause);
    while (Clock::now() < until) kelvo::platform::DoEvents();
    PlaceText(f, paragraphs);
    const double first = Commit(editor, paragraphs);
    std::vector<double> commits;
    for (int round = 0; round < later; ++round) commits.push_back(Commit(editor, paragraphs));
    ReportColdSeconds(later > 0 ? Median(commits) : first);
    std::_Exit(0);
}

struct Row {
    int paragraphs;
    double commit, chromium;
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const bool quick = TakeQuickFlag(argc, argv);
    const std::vector<int> sizes = quick ? std::vector<int>{10} : std::vector<int>{1, 10, 100};
    // Seconds from the window to the first commit: a user drawing a box and typing a line.
    constexpr double kPause = 5.0;
    const int laterRounds = quick ? 2 : 7;
    if (argc > 1 && std::string(argv[1]) == "--after-window")
        FirstCommitAfterWindow(kPause, sizes.front(), 0);
    if (argc > 1 && std::string(argv[1]) == "--after-window-later")
        FirstCommitAfterWindow(kPause, sizes.front(), laterRounds);
    const auto child = [quick](const char* mode) {
        return RunColdChild(quick ? std::vector<std::string>{"--quick", mode}
                                  : std::vector<std::string>{mode})
            .seconds;
    };
    const double afterWindow = child("--after-window");
    const double laterInChild = child("--after-window-later");
    BenchEditor editor;
    kelvo::Form1& f = editor.form();
    const fs::path app = editor.workDir();

    // Cold: the session's first commit, and Chromium started for a screenshot of that page.
    PlaceText(f, sizes.front());
    const double firstCommit = Commit(editor, sizes.front());
    const int w = int(kWidth) / 15;
    const fs::path page = app / "bench.htm";
    const std::string url = "file://" + page.string();
    fs::copy_file(app / "temp.htm", page, fs::copy_options::overwrite_existing);
    std::unique_ptr<ChromiumPipe> chromium;
    const double chromiumCold = Seconds([&] {
        chromium = std::make_unique<ChromiumPipe>(w, int(HeightTwips(sizes.back())) / 15);
        chromium->SetViewport(w, int(HeightTwips(sizes.front())) / 15);
        chromium->LoadAndShoot(url);
    });

    // Warm: the engines have started; each size is committed and loaded once before the timed rounds.
    std::vector<Row> rows;
    for (int paragraphs : sizes) {
        const int rounds = quick ? 2 : paragraphs == 100 ? 5 : 9;
        PlaceText(f, paragraphs);
        Commit(editor, paragraphs);
        std::vector<double> commits;
        for (int round = 0; round < rounds; ++round) commits.push_back(Commit(editor, paragraphs));
        fs::copy_file(app / "temp.htm", page, fs::copy_options::overwrite_existing);
        chromium->SetViewport(w, int(HeightTwips(paragraphs)) / 15);
        chromium->LoadAndShoot(url);
        std::vector<double> shots;
        for (int round = 0; round < rounds; ++round)
            shots.push_back(Seconds([&] { chromium->LoadAndShoot(url); }));
        rows.push_back({paragraphs, Median(commits), Median(shots)});
    }

    std::printf("%-40s %10s %12s\n", "", "commit", "chromium");
    std::printf("%-40s %8.1fms %10.1fms\n", ("first commit, " + Paragraphs(sizes.front())).c_str(),
                1000 * firstCommit, 1000 * chromiumCold);
    std::printf("%-40s %8.1fms\n",
                ("first commit, " + Paragraphs(sizes.front()) + ", " + std::to_string(int(kPause)) +
                 " s after the window")
                    .c_str(),
                1000 * afterWindow);
    std::printf("%-40s %8.1fms\n",
                ("later commits, " + Paragraphs(sizes.front()) + ", same start (median)").c_str(),
                1000 * laterInChild);
    for (const Row& r : rows)
        std::printf("%-40s %8.1fms %10.1fms\n", ("warm, " + Paragraphs(r.paragraphs)).c_str(),
                    1000 * r.commit, 1000 * r.chromium);
    std::printf(
        "(chromium, cold: from its start to the first screenshot; warm: the median of loading and\n"
        " screenshotting the page again)\n");
    PrintRatio("first commit of the session vs chromium started for a screenshot, cold", firstCommit,
               chromiumCold);
    PrintRatio("first commit " + std::to_string(int(kPause)) +
                   " s after the window (engine started behind its first paint) vs chromium load and "
                   "screenshot, warm",
               afterWindow, rows.front().chromium);
    PrintRatio("first commit " + std::to_string(int(kPause)) +
                   " s after the window vs later commits after the same start, ours",
               afterWindow, laterInChild);
    for (const Row& r : rows)
        PrintRatio("commit of " + Paragraphs(r.paragraphs) + " vs chromium load and screenshot, warm",
                   r.commit, r.chromium);
    return 0;
}

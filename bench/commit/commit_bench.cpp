// Commits a text element of 1, 10 and 100 paragraphs in the editor as the program prepares it:
// the first commit of the session (the browser engine starts on first use), then commits with
// the engine warm (the median). A commit is timed whole, with its undo step and the recovery
// export, as the user waits for them. Beside it, headless Chromium on the same page, driven over
// its DevTools pipe: from its start to the first screenshot (cold), then loading and
// screenshotting the page again (warm).
// The first commit is measured at 1 and at 10 paragraphs, each in a fresh process: as the
// session's first step, and as the user meets it, in a process that starts as the program does:
// the window shown, the engine started behind its first paint, a pause while the user draws a
// box and types (5 s), then the commit; and beside it, in another such process, the commits
// after the first (the median), so that both sides of the ratio start alike.
// A commit that stores no step or renders no text, or any message box, fails the benchmark.
// Usage: commit_bench [--quick]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "bench_editor.h"
#include "chromium_pipe.h"
#include "editing/editing.h"
#include "platform/core/events.h"
#include "platform/core/first_paint.h"
#include "platform/pictures/picture.h"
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

// In a child process: the session's first commit, timed, as the first thing the editor does.
[[noreturn]] void FirstCommitOfSession(int paragraphs) {
    BenchEditor editor;
    PlaceText(editor.form(), paragraphs);
    ReportColdSeconds(Commit(editor, paragraphs));
    editor.EndProcess();
}

// In a child process: the window shown, rendering readied as the program readies it, `pause`
// seconds of events, then the session's first commit, timed; with `later` rounds, the median of
// that many commits after the first instead (the same process and start, so the first commit is
// compared with later ones made alike, not with the parent's, which shares the machine with
// Chromium). Ends without tearing the editor down.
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
    editor.EndProcess();
}

// The first commit at one size: in a fresh process, and after the window (and later commits after
// the same start), beside Chromium started for a screenshot of that page.
struct FirstRow {
    int paragraphs;
    double firstCommit = 0, afterWindow = 0, laterInChild = 0, chromiumCold = 0;
};

struct Row {
    int paragraphs;
    double commit, chromium;
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const bool quick = TakeQuickFlag(argc, argv);
    const std::vector<int> sizes = quick ? std::vector<int>{10} : std::vector<int>{1, 10, 100};
    const std::vector<int> firstSizes = quick ? std::vector<int>{10} : std::vector<int>{1, 10};
    // Seconds from the window to the first commit: a user drawing a box and typing a line.
    constexpr double kPause = 5.0;
    const int laterRounds = quick ? 2 : 7;
    if (argc == 3) {
        const std::string mode = argv[1];
        const int paragraphs = std::atoi(argv[2]);
        if (paragraphs < 1) Fail("no paragraph count for " + mode);
        if (mode == "--first-commit") FirstCommitOfSession(paragraphs);
        if (mode == "--after-window") FirstCommitAfterWindow(kPause, paragraphs, 0);
        if (mode == "--after-window-later") FirstCommitAfterWindow(kPause, paragraphs, laterRounds);
        Fail("no such mode: " + mode);
    }
    const auto child = [quick](const char* mode, int paragraphs) {
        std::vector<std::string> args{mode, std::to_string(paragraphs)};
        if (quick) args.insert(args.begin(), "--quick");
        return RunColdChild(args).seconds;
    };
    std::vector<FirstRow> firsts;
    for (int paragraphs : firstSizes) {
        FirstRow r{paragraphs};
        r.firstCommit = child("--first-commit", paragraphs);
        r.afterWindow = child("--after-window", paragraphs);
        r.laterInChild = child("--after-window-later", paragraphs);
        firsts.push_back(r);
    }

    BenchEditor editor;
    kelvo::Form1& f = editor.form();
    const fs::path app = editor.workDir();
    const int w = int(kWidth) / 15;
    const auto pageOf = [&app](int paragraphs) {
        return app / ("bench-" + std::to_string(paragraphs) + ".htm");
    };
    const auto urlOf = [&pageOf](int paragraphs) { return "file://" + pageOf(paragraphs).string(); };
    const auto keepPage = [&](int paragraphs) {
        fs::copy_file(app / "temp.htm", pageOf(paragraphs), fs::copy_options::overwrite_existing);
    };

    // Cold Chromium: started for a screenshot of each first commit's page.
    for (int paragraphs : firstSizes) {
        PlaceText(f, paragraphs);
        Commit(editor, paragraphs);
        keepPage(paragraphs);
    }
    std::unique_ptr<ChromiumPipe> chromium;
    for (FirstRow& r : firsts) {
        chromium.reset();
        r.chromiumCold = Seconds([&] {
            chromium = std::make_unique<ChromiumPipe>(w, int(HeightTwips(sizes.back())) / 15);
            chromium->SetViewport(w, int(HeightTwips(r.paragraphs)) / 15);
            chromium->LoadAndShoot(urlOf(r.paragraphs));
        });
    }

    // Warm: the engines have started; each size is committed and loaded once before the timed rounds.
    std::vector<Row> rows;
    std::map<int, double> warmChromium;
    for (int paragraphs : sizes) {
        const int rounds = quick ? 2 : paragraphs == 100 ? 5 : 9;
        PlaceText(f, paragraphs);
        Commit(editor, paragraphs);
        std::vector<double> commits;
        for (int round = 0; round < rounds; ++round) commits.push_back(Commit(editor, paragraphs));
        keepPage(paragraphs);
        chromium->SetViewport(w, int(HeightTwips(paragraphs)) / 15);
        chromium->LoadAndShoot(urlOf(paragraphs));
        std::vector<double> shots;
        for (int round = 0; round < rounds; ++round)
            shots.push_back(Seconds([&] { chromium->LoadAndShoot(urlOf(paragraphs)); }));
        rows.push_back({paragraphs, Median(commits), Median(shots)});
        warmChromium[paragraphs] = rows.back().chromium;
    }

    const std::string pause = std::to_string(int(kPause)) + " s after the window";
    std::printf("%-48s %10s %12s\n", "", "commit", "chromium");
    for (const FirstRow& r : firsts) {
        std::printf("%-48s %8.1fms %10.1fms\n", ("first commit, " + Paragraphs(r.paragraphs)).c_str(),
                    1000 * r.firstCommit, 1000 * r.chromiumCold);
        std::printf("%-48s %8.1fms\n", ("first commit, " + Paragraphs(r.paragraphs) + ", " + pause).c_str(),
                    1000 * r.afterWindow);
        std::printf("%-48s %8.1fms\n",
                    ("later commits, " + Paragraphs(r.paragraphs) + ", same start (median)").c_str(),
                    1000 * r.laterInChild);
    }
    for (const Row& r : rows)
        std::printf("%-48s %8.1fms %10.1fms\n", ("warm, " + Paragraphs(r.paragraphs)).c_str(),
                    1000 * r.commit, 1000 * r.chromium);
    std::printf(
        "(first commits: each in a fresh process; chromium, cold: from its start to the first screenshot;\n"
        " warm: the median of loading and screenshotting the page again)\n");
    for (const FirstRow& r : firsts) {
        const std::string size = Paragraphs(r.paragraphs);
        PrintRatio("first commit of the session, " + size + " vs chromium started for a screenshot, cold",
                   r.firstCommit, r.chromiumCold);
        PrintRatio("first commit " + pause + ", " + size +
                       " (engine started behind its first paint) vs chromium load and screenshot, warm",
                   r.afterWindow, warmChromium.at(r.paragraphs));
        PrintRatio("first commit " + pause + " vs later commits after the same start, " + size + ", ours",
                   r.afterWindow, r.laterInChild);
    }
    for (const Row& r : rows)
        PrintRatio("commit of " + Paragraphs(r.paragraphs) + " vs chromium load and screenshot, warm",
                   r.commit, r.chromium);
    return 0;
}

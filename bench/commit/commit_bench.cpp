// Commits a text element of 1, 10 and 100 paragraphs, the browser engine warm, and reports the
// median time per commit and the engine's share of it (loading and drawing the page). The quiet
// MHT export after each step is left out (it is the page formats' cost). Beside it: headless
// Chromium screenshotting the same page, started once per page as a user would run it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editing/editing.h"
#include "forms/forms.h"
#include "forms/resources.h"
#include "platform/events.h"
#include "platform/interaction.h"
#include "platform/picture.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Rtf(int paragraphs) {
    std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "Paragraph " + std::to_string(i) + " with \\b some bold\\b0  words in it.\\par\r\n";
    return rtf + "}\r\n";
}

double engineSeconds = 0;

struct Result {
    double commit, engine;
};

Result Measure(kelvo::Form1& f, int paragraphs, int rounds) {
    f.RTB.Load(1);
    f.RTB(1).Move(600, 600, 6000, 300.f * paragraphs + 300);
    f.RTB(1).setVisible(true);
    kelvo::S().TextCount = 1;
    std::vector<double> commits, engines;
    for (int round = 0; round < rounds + 1; ++round) {
        f.RTB_DblClick(1);
        f.RTBReal(1).setTextRTF(Rtf(paragraphs));
        engineSeconds = 0;
        const auto t0 = Clock::now();
        f.RTBReal_DblClick(1);
        const double t = Seconds(t0);
        if (round == 0) continue;  // warms the engine for this size
        commits.push_back(t);
        engines.push_back(engineSeconds);
    }
    return {Median(commits), Median(engines)};
}

double Chromium(const fs::path& page, const fs::path& out) {
    const std::string cmd =
        "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
        "--window-size=400,300 --screenshot='" +
        out.string() + "' 'file://" + page.string() + "' >/dev/null 2>&1";
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) return -1;
    return Seconds(t0);
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    char pattern[] = "/tmp/kelvo-commit-bench-XXXXXX";
    const fs::path app = mkdtemp(pattern);
    kelvo::platform::EnsureApplication();
    kelvo::SetAppPath(app.string());
    kelvo::S().reset();
    kelvo::PrepareWorkingArea(kelvo::ShippedResourceDir());
    auto* ui = new kelvo::platform::ScriptedInteraction;  // no modal box stops the run
    kelvo::platform::setInteraction(std::unique_ptr<kelvo::platform::Interaction>(ui));
    kelvo::Form1& f = kelvo::Forms().Form1();
    kelvo::snapshots::SetQuietExport([](kelvo::Form1&) { return true; });
    kelvo::editing::Renderer() = [&f](const std::string& url, int viewW, int viewH, int w,
                                      int h) -> std::optional<kelvo::platform::Picture> {
        const auto t0 = Clock::now();
        kelvo::platform::Picture p = f.WebBrowser1.RenderPage(url, viewW, viewH, w, h);
        engineSeconds += Seconds(t0);
        if (p.empty()) return std::nullopt;
        return p;
    };

    std::printf("%-12s %12s %12s %8s %16s %8s\n", "paragraphs", "commit", "engine", "share", "chromium shot",
                "ratio");
    for (int paragraphs : {1, 10, 100}) {
        const Result r = Measure(f, paragraphs, paragraphs == 100 ? 5 : 9);
        fs::copy_file(app / "temp.htm", app / "bench.htm", fs::copy_options::overwrite_existing);
        const double chromium = Chromium(app / "bench.htm", app / "shot.png");
        std::printf("%-12d %10.1fms %10.1fms %7.0f%% %14.1fms %7.2fx\n", paragraphs, 1000 * r.commit,
                    1000 * r.engine, 100 * r.engine / r.commit, 1000 * chromium,
                    chromium > 0 ? chromium / r.commit : 0.0);
    }
    for (const auto& m : ui->msgBoxes) std::printf("message: %s\n", m.prompt.c_str());
    kelvo::editing::Renderer() = {};
    kelvo::snapshots::SetQuietExport({});
    kelvo::ReleaseAllForms();
    std::error_code ec;
    fs::remove_all(app, ec);
    return 0;
}

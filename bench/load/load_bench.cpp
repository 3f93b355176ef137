// A saved page of 200 elements and 100 MB of pictures and its archive, each loaded into a fresh
// editor. Times reading (the check, the page copy, the picture folder copies), decoding the
// archive's pictures and rebuilding the canvas, next to `cp -r` of the picture folder and
// coreutils `base64 -d` of the archive's parts, and prints the archive's share of the page's.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "forms/forms.h"
#include "forms/resources.h"
#include "output/base64.h"
#include "output/mht_export.h"
#include "output/saved_page.h"
#include "platform/events.h"
#include "platform/interaction.h"
#include "program/installations.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "shared/vbfile.h"
#include "snapshots/snapshots.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPictures = 100, kTexts = 80, kHotspots = 20;
constexpr int kSide = 591;  // 591 x 591 x 3 bytes: 1 MB a picture

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

template <typename F>
double Seconds(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A 24-bit BMP of noise, which no codec makes smaller.
std::string NoiseBmp(std::mt19937& random) {
    const int row = (kSide * 3 + 3) / 4 * 4;
    const uint32_t pixels = uint32_t(row) * kSide, size = 54 + pixels;
    std::string b(size, '\0');
    auto put = [&b](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, kSide, 4);
    put(22, kSide, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    for (size_t i = 54; i < b.size(); ++i) b[i] = char(random());
    return b;
}

void FreshEditor(const fs::path& app) {
    kelvo::ReleaseAllForms();
    kelvo::platform::DoEventsNoWait();
    fs::remove_all(app);
    fs::create_directories(app);
    kelvo::S().reset();
    kelvo::PrepareWorkingArea(kelvo::ShippedResourceDir());
    kelvo::Forms().Form1();
}

void PlacePage(kelvo::Form1& f, const fs::path& app) {
    std::mt19937 random(7);
    kelvo::State& s = kelvo::S();
    for (int i = 1; i <= kPictures; ++i) {
        Write(app / "pictures" / (std::to_string(i) + "_a_photo" + std::to_string(i) + ".bmp"),
              NoiseBmp(random));
        f.Pic.Load(i);
        f.Pic(i).Move(float(150 * i), 300, 1500, 1500);
        f.Pic(i).setVisible(true);
    }
    for (int i = 1; i <= kTexts; ++i) {
        Write(app / "RTFs" / (std::to_string(i) + ".rtf"),
              "{\\rtf1\\ansi text " + std::to_string(i) + "\\par\r\n}\r\n");
        Write(app / "RTFs" / (std::to_string(i) + ".htm"),
              "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n<BODY>\r\ntext\r\n</BODY>\r\n");
        f.RTB.Load(i);
        f.RTB(i).Move(float(150 * i), 3000, 2400, 900);
        f.RTB(i).setVisible(true);
    }
    for (int i = 1; i <= kHotspots; ++i) {
        Write(app / "hotspots" / (std::to_string(i) + ".txt"), "\"same browser\",\"www.example.org\"\r\n");
        f.Hotspot.Load(i);
        f.Hotspot(i).Move(float(300 * i), 6000, 600, 600);
        f.Hotspot(i).setVisible(true);
    }
    s.PicCount = kPictures;
    s.TextCount = kTexts;
    s.HotspotCount = kHotspots;
    kelvo::snapshots::Take_Snapshot();
}

struct Phases {
    double reading = 0, decoding = 0, rebuilding = 0;
    double total() const { return reading + decoding + rebuilding; }
};

Phases LoadPage(const fs::path& app, const fs::path& file) {
    using namespace kelvo::reader;
    FreshEditor(app);
    kelvo::State& s = kelvo::S();
    s.LoadPagePath = file.string();
    s.LoadPageFolder = file.parent_path().string();
    s.PageLoadPending = 1;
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
    return p;
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    char pattern[] = "/tmp/kelvo-load-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    const fs::path app = root / "work", out = root / "site";
    kelvo::platform::EnsureApplication();
    kelvo::platform::ScopedScriptedInteraction quiet;
    kelvo::platform::setEventWaitLimit(20);
    kelvo::platform::setDisplayPauseScale(0);
    kelvo::SetAppPath(app.string());
    kelvo::program::InstallHandlers();
    FreshEditor(app);
    PlacePage(kelvo::Forms().Form1(), app);
    kelvo::State& s = kelvo::S();
    fs::create_directories(out);
    s.PageFolder = out.string();
    s.SavePageName = "page.htm";
    s.SavePagePath = (out / "page.htm").string();
    s.PicturesFolderName = "pictures";
    if (!kelvo::output::Write_Upload_Page() ||
        !kelvo::output::Write_MHT_Archive((out / "page.mht").string())) {
        std::fprintf(stderr, "could not write the page and its archive\n");
        return 1;
    }

    if (!fs::is_directory(out / "pictures")) {
        std::fprintf(stderr, "the saved page has no picture folder (step %d)\n", int(s.UndoMax));
        return 1;
    }
    Phases page{1e9, 1e9, 1e9}, archive{1e9, 1e9, 1e9};
    for (int round = 0; round < 2; ++round) {
        const Phases a = LoadPage(app, out / "page.htm");
        if (a.total() < page.total()) page = a;
        const Phases b = LoadPage(app, out / "page.mht");
        if (b.total() < archive.total()) archive = b;
    }

    // The tools doing the same work: copying the picture folder, decoding the parts' base64.
    double cp = 1e9, b64 = 1e9;
    const fs::path copy = root / "cp-r", parts = root / "parts";
    fs::create_directories(parts);
    for (const auto& e : fs::directory_iterator(out / "pictures")) {
        std::string bytes;
        {
            std::ifstream in(e.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        Write(parts / (e.path().filename().string() + ".b64"), kelvo::output::Base64Lines(bytes));
    }
    for (int round = 0; round < 2; ++round) {
        cp = std::min(cp, Seconds([&] {
                          fs::remove_all(copy);
                          const std::string cmd =
                              "cp -r '" + (out / "pictures").string() + "' '" + copy.string() + "'";
                          if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cp -r failed\n");
                      }));
        b64 = std::min(b64, Seconds([&] {
                           const std::string cmd = "for f in '" + parts.string() +
                                                   "'/*.b64; do base64 -d -i \"$f\" > \"$f.bin\"; done";
                           if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "base64 -d failed\n");
                       }));
    }

    std::printf("page: %d pictures (%d MB), %d texts, %d hotspots; archive %.0f MB\n", kPictures,
                kPictures * kSide * kSide * 3 >> 20, kTexts, kHotspots,
                double(fs::file_size(out / "page.mht")) / (1 << 20));
    std::printf("%-30s %9s %9s %9s %9s\n", "", "reading", "decoding", "rebuild", "total");
    std::printf("%-30s %8.3fs %8.3fs %8.3fs %8.3fs\n", "saved page + picture folder", page.reading,
                page.decoding, page.rebuilding, page.total());
    std::printf("%-30s %8.3fs %8.3fs %8.3fs %8.3fs\n", "archive", archive.reading, archive.decoding,
                archive.rebuilding, archive.total());
    std::printf("%-30s %8.3fs   (page reading / cp -r: %.2f)\n", "cp -r of the picture folder", cp,
                page.reading / cp);
    std::printf("%-30s %8.3fs   (archive decoding / base64 -d: %.2f)\n", "coreutils base64 -d of the parts",
                b64, archive.decoding / b64);
    std::printf("archive / page: %.2f (goal: under 2)\n", archive.total() / page.total());

    kelvo::ReleaseAllForms();
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}

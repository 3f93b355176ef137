// Select Pic for a 4096 x 4096 JPEG and PNG in the editor as the program prepares it: the click
// on the file (the preview, which decodes a PNG) and Select Pic up to the element shown and the
// step taken, next to libjpeg-turbo and libpng decoding the same file alone into 32-bit pixels.
// Both sides are measured the same two ways: warm, the best of repeated runs in one process after
// two runs that warm it up (the peers decode into the buffer they kept, the editor imports again:
// its first import builds the chooser, its second takes fresh pages while the first picture is
// still shown), and cold, one run in a fresh process per side. The warm figures counted from the
// first run, as an earlier loop took them, are printed too. Prints the times, the ratios and the PNG decode's
// share of the import. An import that does not show the picture, or any message box, fails the benchmark.
// Usage: import_bench [--quick]

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include "bench.h"
#include "bench_editor.h"
#include "codecs/load_png.h"
#include "codecs/picture_box_surface.h"
#include "platform/events.h"
#include "platform/picture.h"
#include "platform/picture_writers.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace fs = std::filesystem;
using namespace kelvo::bench;

namespace {

bool g_quick = false;
int g_side = 4096;

std::vector<uint32_t> Photo() {
    std::vector<uint32_t> px(size_t(g_side) * g_side);
    for (int y = 0; y < g_side; ++y)
        for (int x = 0; x < g_side; ++x)
            px[size_t(y) * g_side + x] = 0xFF000000u | uint32_t((x * 255 / g_side) << 16) |
                                         uint32_t(((x ^ y) & 0xFF) << 8) | uint32_t(y * 255 / g_side);
    return px;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& argb) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = g_side;
    img.height = g_side;
    img.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&img, path.c_str(), 0, argb.data(), 0, nullptr) != 0;
}

// libpng decoding the file into 32-bit pixels in `out`, which is sized once and then reused.
void LibpngDecode(const std::string& path, std::vector<uint8_t>& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) Fail("libpng cannot read " + path);
    img.format = PNG_FORMAT_BGRA;
    out.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) Fail("libpng cannot decode " + path);
}

// libjpeg-turbo decoding the file straight into 32-bit pixels in `out` (sized once, reused).
void LibjpegDecode(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) Fail("cannot open " + path);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    out.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
}

// A canvas that holds the picture (a larger PNG is refused), autosize on, and the recovery
// export left out: it is the page formats' cost, measured by the snapshot benchmark.
void PrepareCanvas(kelvo::Form1& f) {
    f.PictureGrid.Move(0, 0, float((g_side + 8) * 15), float((g_side + 8) * 15));
    f.PictureAutosize.setChecked(true);
    kelvo::S().PictureAutosizeMarker = "_a_";
    kelvo::snapshots::SetQuietExport([](kelvo::Form1&) {
        std::FILE* out = std::fopen(kelvo::S().ExportTargetPath.c_str(), "wb");
        if (out) std::fclose(out);
        return out != nullptr;
    });
}

// The user's road: the picture element, the chooser opened on the folder, the click and Select Pic.
void Import(BenchEditor& editor, const fs::path& folder, const std::string& name) {
    kelvo::Form1& f = editor.form();
    if (f.Pic.exists(1)) f.Pic.Unload(1);
    f.Pic.Load(1);
    f.Pic(1).Move(0, 0, 1500, 1500);
    f.Pic(1).setVisible(true);
    kelvo::S().PicCount = 1;
    kelvo::Form3& c = kelvo::Forms().Form3();
    c.setCaption(" Choose Picture");
    c.Dir1.setPath(folder.string());
    c.File1.setPattern("*.jpg;*.gif;*.png;*.bmp");
    c.File1.setFileName(name);
    kelvo::S().CurrentPicIndex = 1;
    c.File1_MouseDown(1, 0, 0, 0);
    c.Command1_MouseUp(1, 0, 0, 0);
    kelvo::platform::DoEvents();
    editor.CheckNoMessageBoxes("while importing " + name);
    if (f.Pic(1).picture().widthPx() != g_side) Fail(name + " was not imported");
}

// The program's decoder drawing the file into a box of its size, as the preview does.
void OwnPngDecode(const std::string& path) {
    kelvo::Form3& c = kelvo::Forms().Form3();
    c.PicturePreview.Move(0, 0, float((g_side + 4) * 15), float((g_side + 4) * 15));
    kelvo::codecs::PictureBoxSurface surface(c.PicturePreview);
    kelvo::codecs::LoadPNG& png = kelvo::codecs::PngLoader();
    png.PicBox(&surface);
    png.SetToBkgrnd(1, 0, 0);
    png.BackgroundPicture(&surface);
    png.SetAlpha(true);
    png.SetTrans(true);
    png.OpenPNG(path);
}

// The child of a cold run: one import or one decode in this fresh process.
int Cold(const std::string& what, const fs::path& file) {
    std::vector<uint8_t> out;
    if (what == "libpng") {
        ReportColdSeconds(Seconds([&] { LibpngDecode(file, out); }));
    } else if (what == "libjpeg") {
        ReportColdSeconds(Seconds([&] { LibjpegDecode(file, out); }));
    } else {
        BenchEditor editor;
        PrepareCanvas(editor.form());
        ReportColdSeconds(Seconds([&] { Import(editor, file.parent_path(), file.filename().string()); }));
    }
    return 0;
}

struct Side {
    double warm = 0, cold = 0;
    double fromFirst = 0;  // the best of the first `rounds` warm runs, warm-up runs counted
};

constexpr int kWarmUpRuns = 2;

Side Measure(int rounds, const std::string& coldWhat, const fs::path& file,
             const std::function<void()>& warmRun) {
    Side s;
    s.fromFirst = s.warm = 1e30;
    for (int run = 0; run < kWarmUpRuns + rounds; ++run) {
        const double seconds = Seconds(warmRun);
        if (run < rounds) s.fromFirst = std::min(s.fromFirst, seconds);
        if (run >= kWarmUpRuns) s.warm = std::min(s.warm, seconds);
    }
    s.cold = 1e30;
    std::vector<std::string> args{"--cold", coldWhat, file.string()};
    if (g_quick) args.insert(args.begin(), "--quick");
    for (int round = 0; round < rounds; ++round) s.cold = std::min(s.cold, RunColdChild(args).seconds);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = g_quick = TakeQuickFlag(argc, argv);
    if (quick) g_side = 512;
    if (argc == 4 && std::strcmp(argv[1], "--cold") == 0) return Cold(argv[2], argv[3]);
    const int rounds = quick ? 1 : 3;
    BenchEditor editor;
    PrepareCanvas(editor.form());

    const fs::path folder = fs::path(editor.workDir()) / "photos";
    fs::create_directories(folder);
    const std::vector<uint32_t> px = Photo();
    const std::string jpg = (folder / "photo.jpg").string(), png = (folder / "photo.png").string();
    if (kelvo::platform::WriteJpeg(kelvo::platform::Picture::FromArgb(g_side, g_side, px.data()), jpg, 90,
                                   false) != kelvo::platform::WriteResult::Ok ||
        !WritePng(png, px))
        Fail("cannot write the pictures");

    std::vector<uint8_t> kept;  // the peers' output buffer, kept between warm runs
    const Side jpegImport = Measure(rounds, "import", jpg, [&] { Import(editor, folder, "photo.jpg"); });
    const Side jpegAlone = Measure(rounds, "libjpeg", jpg, [&] { LibjpegDecode(jpg, kept); });
    const Side pngImport = Measure(rounds, "import", png, [&] { Import(editor, folder, "photo.png"); });
    const Side pngAlone = Measure(rounds, "libpng", png, [&] { LibpngDecode(png, kept); });
    const double ownDecode = Best(rounds, [&] { OwnPngDecode(png); });
    // For comparison: the peers paying for a fresh output buffer at every run, as a picture's
    // new memory costs the editor.
    const double jpegFresh = Best(rounds, [&] {
        std::vector<uint8_t> fresh;
        LibjpegDecode(jpg, fresh);
    });
    const double pngFresh = Best(rounds, [&] {
        std::vector<uint8_t> fresh;
        LibpngDecode(png, fresh);
    });
    editor.CheckNoMessageBoxes("while decoding the PNG");

    std::printf(
        "%d x %d pictures: JPEG %.1f MB, PNG %.1f MB; warm: best of %d in one process after %d, cold: best "
        "of %d fresh processes\n",
        g_side, g_side, double(fs::file_size(jpg)) / 1e6, double(fs::file_size(png)) / 1e6, rounds,
        kWarmUpRuns, rounds);
    std::printf("%-36s %9s %9s\n", "", "warm", "cold");
    std::printf("%-36s %8.3fs %8.3fs\n", "JPEG: import", jpegImport.warm, jpegImport.cold);
    std::printf("%-36s %8.3fs %8.3fs\n", "JPEG: libjpeg-turbo decode alone", jpegAlone.warm, jpegAlone.cold);
    std::printf("%-36s %8.3fs %8.3fs\n", "PNG: import", pngImport.warm, pngImport.cold);
    std::printf("%-36s %8.3fs %8.3fs\n", "PNG: libpng decode alone", pngAlone.warm, pngAlone.cold);
    std::printf("with a fresh output buffer at every run: libjpeg-turbo %.3fs, libpng %.3fs\n", jpegFresh,
                pngFresh);
    std::printf("PNG decode by the program's decoder: %.3fs, %.0f%% of the PNG import\n", ownDecode,
                100 * ownDecode / pngImport.warm);
    std::printf(
        "warm counted from the first run: JPEG import %.3fs vs %.3fs (%.2fx), PNG import %.3fs vs %.3fs "
        "(%.2fx)\n",
        jpegImport.fromFirst, jpegAlone.fromFirst, jpegImport.fromFirst / jpegAlone.fromFirst,
        pngImport.fromFirst, pngAlone.fromFirst, pngImport.fromFirst / pngAlone.fromFirst);
    PrintRatio("JPEG import vs libjpeg-turbo decode, warm", jpegImport.warm, jpegAlone.warm);
    PrintRatio("JPEG import vs libjpeg-turbo decode, cold", jpegImport.cold, jpegAlone.cold);
    PrintRatio("PNG import vs libpng decode, warm", pngImport.warm, pngAlone.warm);
    PrintRatio("PNG import vs libpng decode, cold", pngImport.cold, pngAlone.cold);
    return 0;
}

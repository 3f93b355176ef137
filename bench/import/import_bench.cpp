// Select Pic for a 4096 x 4096 JPEG and PNG in the editor as the program prepares it: the click
// on the file (the preview, which decodes a PNG) and Select Pic up to the element shown and the
// step taken, next to libjpeg-turbo and libpng decoding the same file alone into 32-bit pixels.
// The picture is made like a photograph (smooth shading, shapes with edges, fine texture and
// sensor noise), so that the PNG is as large as a photo's and its inflate has a photo's work.
// Both sides are measured the same two ways: warm, the best of repeated runs in one process after
// two runs that warm it up (the peers decode into the buffer they kept, the editor imports again:
// its first import builds the chooser, its second takes fresh pages while the first picture is
// still shown), and cold, one run in a fresh process per side, the peers decoding into the memory
// the program keeps pixels in (see shared/pixel_memory.h), so that both sides pay the same for
// fresh pages; the peers' cold runs into a plain zero-filled vector are printed beside. The warm
// figures counted from the first run, as an earlier loop took them, are printed too. Prints the
// times, the ratios and the PNG decode's share of the import. An import that does not show the
// picture, or any message box, fails the benchmark.
// Usage: import_bench [--quick]

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "bench.h"
#include "bench_editor.h"
#include "codecs/load_png.h"
#include "codecs/picture_box_surface.h"
#include "platform/core/events.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/picture_writers.h"
#include "shared/pixel_memory.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace fs = std::filesystem;
using namespace kelvo::bench;

namespace {

bool g_quick = false;
int g_side = 4096;

// Value noise: a lattice of random values `cell` pixels apart, between -amplitude and amplitude,
// joined smoothly (bilinearly); made a row at a time.
class SmoothNoise {
public:
    SmoothNoise(std::mt19937& random, int side, int cell, int amplitude)
        : cell_(cell), cells_(side / cell + 2), lattice_(size_t(cells_) * cells_) {
        for (int& v : lattice_) v = int(random() % unsigned(2 * amplitude + 1)) - amplitude;
    }
    // Adds the noise of row y to `row`.
    void AddRow(int y, std::vector<int>& row) const {
        const int* above = &lattice_[size_t(y / cell_) * cells_];
        const int* below = above + cells_;
        const int fy = (y % cell_) * 256 / cell_;
        for (size_t x = 0; x < row.size(); ++x) {
            const size_t gx = x / size_t(cell_);
            const int fx = int(x % size_t(cell_)) * 256 / cell_;
            const int top = above[gx] * (256 - fx) + above[gx + 1] * fx;
            const int bottom = below[gx] * (256 - fx) + below[gx + 1] * fx;
            row[x] += (top * (256 - fy) + bottom * fy) >> 16;
        }
    }

private:
    int cell_, cells_;
    std::vector<int> lattice_;
};

// A photograph's make-up, the same at every run: light that changes smoothly over the frame at a
// few scales down to fine texture, shapes with sharp edges, a tint that drifts, and sensor noise
// in every sample.
std::vector<uint32_t> Photo() {
    const int n = g_side;
    std::mt19937 random(1);
    const SmoothNoise light[] = {
        {random, n, n / 4, 60}, {random, n, n / 16, 30}, {random, n, 32, 12}, {random, n, 4, 5}};
    const SmoothNoise shapes(random, n, n / 8, 100);
    const SmoothNoise tint[] = {{random, n, n / 6, 25}, {random, n, n / 6, 25}, {random, n, n / 6, 25}};
    std::vector<uint32_t> px(size_t(n) * n);
    const size_t width = size_t(n);
    std::vector<int> lightRow(width), shapeRow(width), tintRow[3];
    uint64_t state = 0x9E3779B97F4A7C15ull;  // xorshift: the noise
    for (int y = 0; y < n; ++y) {
        std::fill(lightRow.begin(), lightRow.end(), 120);
        for (const SmoothNoise& octave : light) octave.AddRow(y, lightRow);
        std::fill(shapeRow.begin(), shapeRow.end(), 0);
        shapes.AddRow(y, shapeRow);
        for (int c = 0; c < 3; ++c) {
            tintRow[c].assign(width, 0);
            tint[c].AddRow(y, tintRow[c]);
        }
        for (size_t x = 0; x < width; ++x) {
            const int edge = shapeRow[x] > 20 ? 45 : shapeRow[x] < -30 ? -35 : 0;
            uint32_t pixel = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                const int noise = int(state & 3) + int((state >> 2) & 3) - 3;
                const int v = std::clamp(lightRow[x] + edge + tintRow[c][x] + noise, 0, 255);
                pixel |= uint32_t(v) << (16 - 8 * c);
            }
            px[size_t(y) * width + x] = pixel;
        }
    }
    return px;
}

void AppendTo(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
void NoFlush(png_structp) {}

// A 24-bit PNG of the pixels, as a photo is saved, with every filter tried per row; compressed at
// zlib's fastest level, which keeps its making short and changes its size and decoding little.
bool WritePng(const std::string& path, const std::vector<uint32_t>& argb) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, AppendTo, NoFlush);
    png_set_IHDR(png, info, uint32_t(g_side), uint32_t(g_side), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_bgr(png);
    for (int y = 0; y < g_side; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(argb.data() + size_t(y) * g_side));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

// A peer's pixels in the memory the program keeps pixels in.
using PixelBytes = std::vector<uint8_t, kelvo::PixelAllocator<uint8_t>>;

// libpng decoding the file into 32-bit pixels in `out`, which is sized once and then reused.
template <class Buffer>
void LibpngDecode(const std::string& path, Buffer& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) Fail("libpng cannot read " + path);
    img.format = PNG_FORMAT_BGRA;
    out.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) Fail("libpng cannot decode " + path);
}

// libjpeg-turbo decoding the file straight into 32-bit pixels in `out` (sized once, reused).
template <class Buffer>
void LibjpegDecode(const std::string& path, Buffer& out) {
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
    kelvo::snapshots::SetRecoveryWriter([](const std::string& target) {
        std::FILE* out = std::fopen(target.c_str(), "wb");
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

// The child of a cold run: one import or one decode in this fresh process. A peer decodes into the
// program's pixel memory, or with "-plain" into a plain vector.
int Cold(const std::string& what, const fs::path& file) {
    PixelBytes out;
    std::vector<uint8_t> plain;
    if (what == "libpng") {
        ReportColdSeconds(Seconds([&] { LibpngDecode(file, out); }));
    } else if (what == "libjpeg") {
        ReportColdSeconds(Seconds([&] { LibjpegDecode(file, out); }));
    } else if (what == "libpng-plain") {
        ReportColdSeconds(Seconds([&] { LibpngDecode(file, plain); }));
    } else if (what == "libjpeg-plain") {
        ReportColdSeconds(Seconds([&] { LibjpegDecode(file, plain); }));
    } else if (what == "import") {
        BenchEditor editor;
        PrepareCanvas(editor.form());
        ReportColdSeconds(Seconds([&] { Import(editor, file.parent_path(), file.filename().string()); }));
    } else {
        Fail("no such cold run: " + what);
    }
    return 0;
}

struct Side {
    double warm = 0, cold = 0;
    double fromFirst = 0;  // the best of the first `rounds` warm runs, warm-up runs counted
};

constexpr int kWarmUpRuns = 2;

// The best of `rounds` cold runs, each in a fresh process.
double ColdBest(int rounds, const std::string& what, const fs::path& file) {
    double best = 1e30;
    std::vector<std::string> args{"--cold", what, file.string()};
    if (g_quick) args.insert(args.begin(), "--quick");
    for (int round = 0; round < rounds; ++round) best = std::min(best, RunColdChild(args).seconds);
    return best;
}

Side Measure(int rounds, const std::string& coldWhat, const fs::path& file,
             const std::function<void()>& warmRun) {
    Side s;
    s.fromFirst = s.warm = 1e30;
    for (int run = 0; run < kWarmUpRuns + rounds; ++run) {
        const double seconds = Seconds(warmRun);
        if (run < rounds) s.fromFirst = std::min(s.fromFirst, seconds);
        if (run >= kWarmUpRuns) s.warm = std::min(s.warm, seconds);
    }
    s.cold = ColdBest(rounds, coldWhat, file);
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
    const double jpegPlainCold = ColdBest(rounds, "libjpeg-plain", jpg);
    const double pngPlainCold = ColdBest(rounds, "libpng-plain", png);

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
    std::printf("(cold: the peers' pixels in the program's pixel memory, as the import's are)\n");
    std::printf(
        "cold, the peers' pixels in a plain zero-filled vector instead: libjpeg-turbo %.3fs (import/it "
        "%.2f), libpng %.3fs (import/it %.2f)\n",
        jpegPlainCold, jpegImport.cold / jpegPlainCold, pngPlainCold, pngImport.cold / pngPlainCold);
    std::printf("warm, with a fresh plain output buffer at every run: libjpeg-turbo %.3fs, libpng %.3fs\n",
                jpegFresh, pngFresh);
    std::printf("PNG decode by the program's decoder: %.3fs, %.0f%% of the PNG import\n", ownDecode,
                100 * ownDecode / pngImport.warm);
    std::printf(
        "warm counted from the first run: JPEG import %.3fs vs %.3fs (%.2fx), PNG import %.3fs vs %.3fs "
        "(%.2fx)\n",
        jpegImport.fromFirst, jpegAlone.fromFirst, jpegImport.fromFirst / jpegAlone.fromFirst,
        pngImport.fromFirst, pngAlone.fromFirst, pngImport.fromFirst / pngAlone.fromFirst);
    PrintRatio("JPEG import vs libjpeg-turbo decode, warm", jpegImport.warm, jpegAlone.warm);
    PrintRatio("JPEG import vs libjpeg-turbo decode, cold, same pixel memory", jpegImport.cold,
               jpegAlone.cold);
    PrintRatio("PNG import vs libpng decode, warm", pngImport.warm, pngAlone.warm);
    PrintRatio("PNG import vs libpng decode, cold, same pixel memory", pngImport.cold, pngAlone.cold);
    return 0;
}

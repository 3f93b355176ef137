// Select Pic for a 4096 x 4096 JPEG and PNG in the headless editor: the click on the file (the
// preview, which decodes a PNG) and Select Pic up to the element shown and the step taken, next
// to libjpeg-turbo and libpng decoding the same file alone. Prints the times, the ratio and the
// PNG decode's share of the import. Best of three rounds each, as the machine is shared.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/load_png.h"
#include "codecs/picture_box_surface.h"
#include "forms/forms.h"
#include "forms/resources.h"
#include "platform/events.h"
#include "platform/picture.h"
#include "platform/picture_writers.h"
#include "program/installations.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSide = 4096;

int gRounds = 3;  // bench_import 1: one round each in a fresh process, as a first import is

template <typename F>
double Best(F&& f) {
    double best = 1e9;
    for (int round = 0; round < gRounds; ++round) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

std::vector<uint32_t> Photo() {
    std::vector<uint32_t> px(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            px[size_t(y) * kSide + x] = 0xFF000000u | uint32_t((x * 255 / kSide) << 16) |
                                        uint32_t(((x ^ y) & 0xFF) << 8) | uint32_t(y * 255 / kSide);
    return px;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& argb) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = kSide;
    img.height = kSide;
    img.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&img, path.c_str(), 0, argb.data(), 0, nullptr) != 0;
}

void LibpngDecode(const std::string& path) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) std::abort();
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) std::abort();
}

void LibjpegDecode(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    std::vector<uint8_t> row(size_t(cinfo.output_width) * cinfo.output_components);
    std::vector<uint8_t> all;
    all.reserve(size_t(cinfo.output_height) * row.size());
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        all.insert(all.end(), row.begin(), row.end());
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
}

// The user's road: the picture element, the chooser opened on the folder, the click and Select Pic.
void Import(const fs::path& folder, const std::string& name) {
    kelvo::Form1& f = kelvo::Forms().Form1();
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
    if (f.Pic(1).picture().widthPx() != kSide) {
        std::fprintf(stderr, "%s was not imported\n", name.c_str());
        std::exit(1);
    }
    kelvo::platform::DoEvents();
}

// The program's decoder drawing the file into a box of its size, as the preview does.
void OwnPngDecode(const std::string& path) {
    kelvo::Form3& c = kelvo::Forms().Form3();
    c.PicturePreview.Move(0, 0, float((kSide + 4) * 15), float((kSide + 4) * 15));
    kelvo::codecs::PictureBoxSurface surface(c.PicturePreview);
    kelvo::codecs::LoadPNG& png = kelvo::codecs::PngLoader();
    png.PicBox(&surface);
    png.SetToBkgrnd(1, 0, 0);
    png.BackgroundPicture(&surface);
    png.SetAlpha(true);
    png.SetTrans(true);
    png.OpenPNG(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) gRounds = std::max(1, std::atoi(argv[1]));
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char pattern[] = "/tmp/kelvo-import-bench-XXXXXX";
    const fs::path app = mkdtemp(pattern);
    kelvo::platform::EnsureApplication();
    kelvo::SetAppPath(app.string());
    kelvo::S().reset();
    kelvo::PrepareWorkingArea(kelvo::ShippedResourceDir());
    kelvo::program::InstallHandlers();
    kelvo::Form1& f = kelvo::Forms().Form1();
    // A canvas that holds the picture: a larger PNG is refused.
    f.PictureGrid.Move(0, 0, float((kSide + 8) * 15), float((kSide + 8) * 15));
    f.PictureAutosize.setChecked(true);
    kelvo::S().PictureAutosizeMarker = "_a_";
    kelvo::snapshots::SetQuietExport([](kelvo::Form1&) {
        std::FILE* out = std::fopen(kelvo::S().ExportTargetPath.c_str(), "wb");
        if (out) std::fclose(out);
        return out != nullptr;
    });

    const fs::path folder = app / "photos";
    fs::create_directories(folder);
    const std::vector<uint32_t> px = Photo();
    const std::string jpg = (folder / "photo.jpg").string(), png = (folder / "photo.png").string();
    if (kelvo::platform::WriteJpeg(kelvo::platform::Picture::FromArgb(kSide, kSide, px.data()), jpg, 90,
                                   false) != kelvo::platform::WriteResult::Ok ||
        !WritePng(png, px)) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }

    const double jpegImport = Best([&] { Import(folder, "photo.jpg"); });
    const double jpegAlone = Best([&] { LibjpegDecode(jpg); });
    const double pngImport = Best([&] { Import(folder, "photo.png"); });
    const double pngAlone = Best([&] { LibpngDecode(png); });
    const double ownDecode = Best([&] { OwnPngDecode(png); });

    std::printf("16-megapixel pictures (%d x %d): JPEG %.1f MB, PNG %.1f MB\n", kSide, kSide,
                double(fs::file_size(jpg)) / 1e6, double(fs::file_size(png)) / 1e6);
    std::printf("%-44s %9s %9s %7s\n", "", "import", "decode", "ratio");
    std::printf("%-44s %8.3fs %8.3fs %6.2fx\n", "JPEG: import vs libjpeg-turbo alone", jpegImport, jpegAlone,
                jpegImport / jpegAlone);
    std::printf("%-44s %8.3fs %8.3fs %6.2fx\n", "PNG: import vs libpng alone", pngImport, pngAlone,
                pngImport / pngAlone);
    std::printf("PNG decode by the program's decoder: %.3fs, %.0f%% of the PNG import\n", ownDecode,
                100 * ownDecode / pngImport);

    kelvo::ReleaseAllForms();
    std::error_code ec;
    fs::remove_all(app, ec);
    return 0;
}

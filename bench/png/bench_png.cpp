// Decodes a corpus of generated PNG files with LoadPNG and with libpng, and inflates their image data with
// our inflate and with zlib, timing both sides in the same run (warm: the best of several rounds, each side
// decoding into the buffer it kept). Then the large photo once in a fresh process per side (cold), with
// each process's peak memory. Prints the times and the ratios (ours / theirs): below 1.0 means we are faster.
// Usage: bench_png [--quick] [runs=5]
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"
#include "decode_error.h"
#include "inflate.h"
#include "load_png.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Item {
    std::string name;
    Bytes file;
    Bytes idat;  // the zlib stream of the image data
    size_t inflated;
};

void Append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void NoFlush(png_structp) {}

// A picture with smooth areas, edges and sensor-like noise, as photographs have.
Bytes Encode(int w, int h, int colorType, int depth, bool interlace, unsigned seed) {
    std::mt19937 rng(seed);
    // volatile: they live across setjmp.
    volatile const int ch = colorType == 2 ? 3 : colorType == 6 ? 4 : colorType == 4 ? 2 : 1;
    volatile const int bytesPerSample = depth == 16 ? 2 : 1;
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("encode");
    png_set_write_fn(png, &out, Append, NoFlush);
    png_set_IHDR(png, info, w, h, depth, colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    std::vector<png_color> pal(256);
    for (int i = 0; i < 256; ++i) pal[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    if (colorType == 3) png_set_PLTE(png, info, pal.data(), 256);
    png_write_info(png, info);
    Bytes row(size_t(w) * ch * bytesPerSample);
    std::vector<Bytes> rows(size_t(h), row);
    std::normal_distribution<double> noise(0, 3);
    for (int y = 0; y < h; ++y) {
        Bytes& r = rows[size_t(y)];
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                double v;
                if (colorType == 3) {
                    v = ((x / 16 + y / 16) % 7) * 30 + (x * 3 / (w / 8 + 1)) +
                        ((rng() & 15) == 0 ? int(rng() % 16) : 0);
                } else if (c == 3 || (colorType == 4 && c == 1)) {
                    const double dx = x - w / 2.0, dy = y - h / 2.0;
                    v = std::clamp(400 - std::sqrt(dx * dx + dy * dy) * 400 / (w / 2.0), 0.0, 255.0);
                } else {
                    v = 128 +
                        90 * std::sin(x * 0.004 * (c + 1) + y * 0.003) * std::cos(y * 0.005 - x * 0.002 * c) +
                        ((x / 97 + y / 61) % 2 ? 25 : -25) + noise(rng);
                }
                const double clamped = std::clamp(v, 0.0, 255.0);
                if (depth == 16) {
                    const unsigned s = unsigned(clamped * 257);
                    r[(size_t(x) * ch + c) * 2] = uint8_t(s >> 8);
                    r[(size_t(x) * ch + c) * 2 + 1] = uint8_t(s + (rng() & 3));
                } else {
                    r[size_t(x) * ch + c] = uint8_t(clamped);
                }
            }
    }
    std::vector<png_bytep> ptrs;
    for (auto& r : rows) ptrs.push_back(r.data());
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes Idat(const Bytes& f) {
    Bytes z;
    for (size_t p = 8; p + 12 <= f.size();) {
        const uint32_t n =
            uint32_t(f[p]) << 24 | uint32_t(f[p + 1]) << 16 | uint32_t(f[p + 2]) << 8 | f[p + 3];
        if (std::memcmp(&f[p + 4], "IDAT", 4) == 0)
            z.insert(z.end(), f.begin() + long(p + 8), f.begin() + long(p + 8 + n));
        p += 12 + n;
    }
    return z;
}

struct Reader {
    const Bytes* f;
    size_t pos;
};
void ReadFn(png_structp png, png_bytep d, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->pos + n > r->f->size()) png_error(png, "eof");
    std::memcpy(d, r->f->data() + r->pos, n);
    r->pos += n;
}

// libpng decoding to what the picture needs on screen: blue-green-red order, 8-bit samples, palette indices
// kept, the Adam7 passes put together.
size_t DecodeLibpng(const Bytes& file, Bytes& pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader r{&file, 0};
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng decode");
    png_set_read_fn(png, &r, ReadFn);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const uint32_t h = png_get_image_height(png, info);
    pixels.resize(rowBytes * h);
    std::vector<png_bytep> rows(h);
    for (uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels.size();
}

double Best(const std::function<void()>& f, int runs) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The child of a cold run: the file decoded once by one side in this fresh process.
int ColdDecode(const std::string& side, const std::string& path) {
    const Bytes file = ReadAll(path);
    if (file.empty()) kelvo::bench::Fail("cannot read " + path);
    const auto t0 = kelvo::bench::Clock::now();
    if (side == "ours") {
        kelvo::codecs::LoadPNG decoder;
        decoder.SetAlpha(true);
        decoder.SetTrans(true);
        kelvo::codecs::DecodedDib dib;
        if (!decoder.Decode(file.data(), file.size(), dib) || dib.width <= 0)
            kelvo::bench::Fail("LoadPNG did not decode " + path);
    } else {
        Bytes pixels;
        DecodeLibpng(file, pixels);
    }
    kelvo::bench::ReportColdSeconds(kelvo::bench::SecondsSince(t0));
    return 0;
}

int Run(int argc, char** argv) {
    const bool quick = kelvo::bench::TakeQuickFlag(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--cold") == 0) return ColdDecode(argv[2], argv[3]);
    const int runs = quick ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    struct Kind {
        const char* name;
        int w, h, colorType, depth;
        bool interlace;
    };
    const Kind kinds[] = {
        {"photo 24-bit", 1024, 1024, 2, 8, false},       {"photo 24-bit", 4096, 4096, 2, 8, false},
        {"alpha 32-bit", 2048, 2048, 6, 8, false},       {"paletted 8-bit", 2048, 2048, 3, 8, false},
        {"16-bit truecolour", 1600, 1250, 2, 16, false}, {"interlaced 24-bit", 2048, 2048, 2, 8, true},
        {"grey 8-bit", 2048, 2048, 0, 8, false},
    };
    // Quick: the same kinds at a sixteenth of the side.
    const int scale = quick ? 16 : 1;
    std::vector<Item> items;
    for (const Kind& s : kinds) {
        Item it;
        it.name = std::string(s.name) + " " + std::to_string(s.w / scale) + "x" + std::to_string(s.h / scale);
        it.file = Encode(s.w / scale, s.h / scale, s.colorType, s.depth, s.interlace, 1);
        it.idat = Idat(it.file);
        uLongf n = 0;
        Bytes tmp(size_t(s.w) * s.h * 8 + s.h * 2 + 64);  // room for every kind at full size
        n = uLongf(tmp.size());
        uncompress(tmp.data(), &n, it.idat.data(), uLong(it.idat.size()));
        it.inflated = n;
        items.push_back(std::move(it));
    }

    kelvo::codecs::LoadPNG decoder;
    decoder.SetAlpha(true);
    decoder.SetTrans(true);
    std::printf("%-30s %10s %10s %7s   %10s %10s %7s\n", "corpus (best of runs)", "decode ms", "libpng ms",
                "ratio", "inflate ms", "zlib ms", "ratio");
    double sumDecode = 0, sumLibpng = 0, sumInflate = 0, sumZlib = 0;
    double photoOurs = 0, photoLibpng = 0;
    const Item& photo = items[1];  // the large photo
    for (const Item& it : items) {
        Bytes theirs;
        kelvo::codecs::DecodedDib dib;
        kelvo::codecs::Inflater inflater;
        kelvo::codecs::ByteBuffer out;
        Bytes zout(it.inflated + 128);
        double ours = 0, lib = 0, inf = 0, zl = 0;
        // Alternate the two sides so that both see the same machine state.
        for (int round = 0; round < 2; ++round) {
            const double a = Best(
                [&] {
                    if (!decoder.Decode(it.file.data(), it.file.size(), dib))
                        kelvo::bench::Fail("LoadPNG did not decode " + it.name);
                },
                runs);
            const double b = Best([&] { DecodeLibpng(it.file, theirs); }, runs);
            const double c = Best(
                [&] {
                    inflater.Run(it.idat.data() + 2, it.idat.size() - 2, int64_t(it.inflated), false, out);
                },
                runs);
            const double d = Best(
                [&] {
                    uLongf n = uLongf(zout.size());
                    uncompress(zout.data(), &n, it.idat.data(), uLong(it.idat.size()));
                },
                runs);
            if (round == 0 || a < ours) ours = a;
            if (round == 0 || b < lib) lib = b;
            if (round == 0 || c < inf) inf = c;
            if (round == 0 || d < zl) zl = d;
        }
        if (out.size() != it.inflated) kelvo::bench::Fail("inflate size mismatch for " + it.name);
        if (&it == &photo) photoOurs = ours, photoLibpng = lib;
        std::printf("%-30s %10.2f %10.2f %7.2f   %10.2f %10.2f %7.2f\n", it.name.c_str(), ours, lib,
                    ours / lib, inf, zl, inf / zl);
        sumDecode += ours;
        sumLibpng += lib;
        sumInflate += inf;
        sumZlib += zl;
    }
    std::printf("%-30s %10.2f %10.2f %7.2f   %10.2f %10.2f %7.2f\n", "total", sumDecode, sumLibpng,
                sumDecode / sumLibpng, sumInflate, sumZlib, sumInflate / sumZlib);

    // Cold: the large photo decoded once in a fresh process by each side (the file's bytes are in
    // both processes' memory).
    char pattern[] = "/tmp/kelvo-png-bench-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) kelvo::bench::Fail("no temporary file");
    close(fd);
    kelvo::bench::RemoveOnFailure(pattern);
    std::ofstream(pattern, std::ios::binary)
        .write(reinterpret_cast<const char*>(photo.file.data()), std::streamsize(photo.file.size()));
    kelvo::bench::ColdRun coldOurs{1e30, 0}, coldLibpng{1e30, 0};
    for (int round = 0; round < (quick ? 1 : 3); ++round) {
        const auto a = kelvo::bench::RunColdChild({"--cold", "ours", pattern});
        const auto b = kelvo::bench::RunColdChild({"--cold", "libpng", pattern});
        if (a.seconds < coldOurs.seconds) coldOurs = a;
        if (b.seconds < coldLibpng.seconds) coldLibpng = b;
    }
    std::remove(pattern);
    std::printf(
        "%s, cold (one decode in a fresh process): %.2f ms, libpng %.2f ms; peak memory %.0f MB, "
        "libpng %.0f MB\n",
        photo.name.c_str(), 1000 * coldOurs.seconds, 1000 * coldLibpng.seconds, coldOurs.peakKb / 1024.0,
        coldLibpng.peakKb / 1024.0);
    kelvo::bench::PrintRatio("PNG decode, corpus, warm", sumDecode, sumLibpng);
    kelvo::bench::PrintRatio("inflate, corpus, warm", sumInflate, sumZlib);
    kelvo::bench::PrintRatio("PNG decode, " + photo.name + ", warm", photoOurs, photoLibpng);
    kelvo::bench::PrintRatio("PNG decode, " + photo.name + ", cold", coldOurs.seconds, coldLibpng.seconds);
    kelvo::bench::PrintRatio("peak memory, " + photo.name + ", cold", double(coldOurs.peakKb),
                             double(coldLibpng.peakKb));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        kelvo::bench::Fail(e.what());
    }
}

// Decodes a corpus of generated PNG files with LoadPNG and with libpng, and inflates their image data with
// our inflate and with zlib, timing both sides in the same run. Prints the best time of each and the ratio
// (ours / theirs): below 1.0 means we are faster.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
// kept, the Adam7 passes put together. The caller has set up the reading and its error jump.
size_t ReadRowsLibpng(png_structp png, png_infop info, Bytes& pixels) {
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
    return pixels.size();
}

size_t DecodeLibpng(const Bytes& file, Bytes& pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader r{&file, 0};
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng decode");
    png_set_read_fn(png, &r, ReadFn);
    const size_t n = ReadRowsLibpng(png, info, pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    return n;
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

// One decode in this process, from the file on disk: ours as OpenPNG reads it, libpng from the file.
int DecodeOnce(const std::string& side, const char* path) {
    if (side == "ours") {
        kelvo::codecs::LoadPNG decoder;
        decoder.SetAlpha(true);
        decoder.SetTrans(true);
        kelvo::codecs::DecodedDib dib;
        return decoder.DecodeFile(path, dib) && dib.rows.size() ? 0 : 1;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) return 1;
    png_init_io(png, f);
    Bytes pixels;
    ReadRowsLibpng(png, info, pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return 0;
}

struct ColdRun {
    double ms;
    long peakKb;
};

ColdRun RunChild(const std::string& side, const std::string& path) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "bench_png", "--decode-once", side.c_str(), path.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the %s decode failed\n", side.c_str());
        std::exit(1);
    }
    return {ms, usage.ru_maxrss};
}

// The large photo decoded once in a fresh process by each side, alternately: time and peak memory.
int Cold(int runs) {
    char name[] = "/tmp/bench-png-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return 1;
    close(fd);
    const Bytes file = Encode(4096, 4096, 2, 8, false, 1);
    if (std::FILE* f = std::fopen(name, "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    ColdRun ours{1e30, 0}, theirs{1e30, 0};
    for (int i = 0; i < runs; ++i) {
        const ColdRun a = RunChild("ours", name), b = RunChild("libpng", name);
        ours = {std::min(ours.ms, a.ms), std::max(ours.peakKb, a.peakKb)};
        theirs = {std::min(theirs.ms, b.ms), std::max(theirs.peakKb, b.peakKb)};
    }
    std::remove(name);
    std::printf("%-26s %10s %10s %7s   %10s %10s %7s\n", "cold process, 16 MP photo", "ours ms", "libpng ms",
                "ratio", "ours MB", "libpng MB", "ratio");
    std::printf("%-26s %10.2f %10.2f %7.2f   %10.1f %10.1f %7.2f\n", "(file to rows, best of runs)", ours.ms,
                theirs.ms, ours.ms / theirs.ms, ours.peakKb / 1024.0, theirs.peakKb / 1024.0,
                double(ours.peakKb) / double(theirs.peakKb));
    return 0;
}

}  // namespace

// bench_png [runs]: warm, in this process. bench_png --cold [runs]: fresh processes, peak memory too.
int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--decode-once") return DecodeOnce(argv[2], argv[3]);
    if (argc > 1 && std::string(argv[1]) == "--cold")
        return Cold(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    struct Kind {
        const char* name;
        int w, h, colorType, depth;
        bool interlace;
    };
    const Kind kinds[] = {
        {"photo 24-bit 1 MP", 1024, 1024, 2, 8, false},
        {"photo 24-bit 16 MP", 4096, 4096, 2, 8, false},
        {"alpha 32-bit 4 MP", 2048, 2048, 6, 8, false},
        {"paletted 8-bit 4 MP", 2048, 2048, 3, 8, false},
        {"16-bit truecolour 2 MP", 1600, 1250, 2, 16, false},
        {"interlaced 24-bit 4 MP", 2048, 2048, 2, 8, true},
        {"grey 8-bit 4 MP", 2048, 2048, 0, 8, false},
    };
    std::vector<Item> items;
    for (const Kind& s : kinds) {
        Item it;
        it.name = s.name;
        it.file = Encode(s.w, s.h, s.colorType, s.depth, s.interlace, 1);
        it.idat = Idat(it.file);
        uLongf n = 0;
        Bytes tmp(size_t(s.w) * s.h * 8 + s.h * 2 + 64);
        n = uLongf(tmp.size());
        uncompress(tmp.data(), &n, it.idat.data(), uLong(it.idat.size()));
        it.inflated = n;
        items.push_back(std::move(it));
    }

    kelvo::codecs::LoadPNG decoder;
    decoder.SetAlpha(true);
    decoder.SetTrans(true);
    std::printf("%-26s %10s %10s %7s   %10s %10s %7s\n", "corpus (best of runs)", "decode ms", "libpng ms",
                "ratio", "inflate ms", "zlib ms", "ratio");
    double sumDecode = 0, sumLibpng = 0, sumInflate = 0, sumZlib = 0;
    for (const Item& it : items) {
        Bytes theirs;
        kelvo::codecs::DecodedDib dib;
        kelvo::codecs::Inflater inflater;
        kelvo::codecs::ByteBuffer out;
        Bytes zout(it.inflated + 128);
        double ours = 0, lib = 0, inf = 0, zl = 0;
        // Alternate the two sides so that both see the same machine state.
        for (int round = 0; round < 2; ++round) {
            const double a = Best([&] { decoder.Decode(it.file.data(), it.file.size(), dib); }, runs);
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
        if (out.size() != it.inflated) std::printf("inflate size mismatch for %s\n", it.name.c_str());
        std::printf("%-26s %10.2f %10.2f %7.2f   %10.2f %10.2f %7.2f\n", it.name.c_str(), ours, lib,
                    ours / lib, inf, zl, inf / zl);
        sumDecode += ours;
        sumLibpng += lib;
        sumInflate += inf;
        sumZlib += zl;
    }
    std::printf("%-26s %10.2f %10.2f %7.2f   %10.2f %10.2f %7.2f\n", "total", sumDecode, sumLibpng,
                sumDecode / sumLibpng, sumInflate, sumZlib, sumInflate / sumZlib);
    return 0;
}

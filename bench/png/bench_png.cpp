// Decodes a corpus of generated PNG files with LoadPNG, libpng and libspng, and inflates their image
// data (the deflate stream alone, as our inflate is given it) with our inflate, zlib and libdeflate,
// timing every side in the same run (warm: the best of several rounds, each side decoding into the
// buffer it kept). Then the large photo once in a fresh process per side (cold), with each
// process's peak memory: every side's pixels go into the program's pixel memory (see
// shared/pixel_memory.h), so that the cold figures compare decoders and not page faults; the peers
// decoding into a plain zero-filled vector, as a program would without such memory, are printed
// beside. Prints the times and the ratios (ours / theirs): below 1.0 means we are faster.
// Usage: bench_png [--quick] [runs=5]
#include <libdeflate.h>
#include <png.h>
#include <spng.h>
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
#include "shared/pixel_memory.h"

namespace {

using Bytes = std::vector<uint8_t>;
// A peer's output in the memory the program decodes pictures into.
using PixelBytes = std::vector<uint8_t, kelvo::PixelAllocator<uint8_t>>;

// One corpus entry: the encoded PNG file, its IDAT payload joined into one zlib stream, and the
// byte count zlib's uncompress produced from that stream, which sizes the zlib and libdeflate
// output buffers and is checked against every inflater's result.
struct Item {
    std::string name;
    Bytes file;
    Bytes idat;  // the zlib stream of the image data
    size_t inflated;
};

// libpng write callback: appends each block libpng emits to the Bytes vector registered as the I/O
// pointer, so the encoded file builds up in memory.
void Append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// The output is only a vector in memory, so there is nothing to flush.
void NoFlush(png_structp) {}

// A picture with smooth areas, edges and sensor-like noise, as photographs have.
Bytes Encode(int w, int h, int colorType, int depth, bool interlace, unsigned seed) {
    // A fixed seed makes the pixels, and so the files and timings, repeat from run to run.
    std::mt19937 rng(seed);
    // volatile: they live across setjmp.
    volatile const int ch = colorType == 2 ? 3 : colorType == 6 ? 4 : colorType == 4 ? 2 : 1;
    volatile const int bytesPerSample = depth == 16 ? 2 : 1;
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On an encoding error libpng jumps back here, and the jump is turned into an exception.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("encode");
    png_set_write_fn(png, &out, Append, NoFlush);
    png_set_IHDR(png, info, w, h, depth, colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // The palette is built for every kind but attached only to colour type 3, where each 8-bit
    // sample is an index into its 256 entries; i * 3 wraps within the byte.
    std::vector<png_color> pal(256);
    for (int i = 0; i < 256; ++i) pal[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    if (colorType == 3) png_set_PLTE(png, info, pal.data(), 256);
    png_write_info(png, info);
    Bytes row(size_t(w) * ch * bytesPerSample);
    // Every row starts as a copy of the zero-filled row and is then overwritten in full.
    std::vector<Bytes> rows(size_t(h), row);
    std::normal_distribution<double> noise(0, 3);
    for (int y = 0; y < h; ++y) {
        Bytes& r = rows[size_t(y)];
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                double v;
                if (colorType == 3) {
                    // Palette indices: 16x16 blocks cycling through seven levels 0..180 in steps
                    // of 30, plus a horizontal ramp (up to 23 at w = 2048: 2047 * 3 / 257), plus
                    // 0..15 on about one sample in 16; the sum stays below 256.
                    v = ((x / 16 + y / 16) % 7) * 30 + (x * 3 / (w / 8 + 1)) +
                        ((rng() & 15) == 0 ? int(rng() % 16) : 0);
                } else if (c == 3 || (colorType == 4 && c == 1)) {
                    const double dx = x - w / 2.0, dy = y - h / 2.0;
                    // Radial fade: opaque out to where 400 - d * 400 / (w / 2) drops below 255,
                    // transparent at d = w / 2; at w = 2048, d = 600 gives 400 - 234.4 = 165.6.
                    v = std::clamp(400 - std::sqrt(dx * dx + dy * dy) * 400 / (w / 2.0), 0.0, 255.0);
                } else {
                    // Colour samples: a slow sine-cosine wave of ±90 around 128, a ±25 step on a
                    // 97x61 checkerboard for edges, and Gaussian noise with a deviation of 3.
                    v = 128 +
                        90 * std::sin(x * 0.004 * (c + 1) + y * 0.003) * std::cos(y * 0.005 - x * 0.002 * c) +
                        ((x / 97 + y / 61) % 2 ? 25 : -25) + noise(rng);
                }
                const double clamped = std::clamp(v, 0.0, 255.0);
                if (depth == 16) {
                    // Times 257 maps 0..255 onto 0..65535 (255 becomes 65535); the high byte goes
                    // first, as PNG stores samples big-endian.
                    const unsigned s = unsigned(clamped * 257);
                    r[(size_t(x) * ch + c) * 2] = uint8_t(s >> 8);
                    // The low byte alone gets 0..3 of extra noise, wrapping within the byte, so
                    // the 16-bit samples are not plain doubled bytes; 100.0 gives 0x6464, low byte
                    // 0x64 to 0x67.
                    r[(size_t(x) * ch + c) * 2 + 1] = uint8_t(s + (rng() & 3));
                } else {
                    r[size_t(x) * ch + c] = uint8_t(clamped);
                }
            }
    }
    // libpng wants an array of row pointers; they point into rows, which outlives the write.
    std::vector<png_bytep> ptrs;
    for (auto& r : rows) ptrs.push_back(r.data());
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Walks the chunks after the 8-byte PNG signature: each is a 4-byte big-endian length, a 4-byte
// type, the data and a 4-byte CRC, so the next chunk starts 12 + n bytes on.
Bytes Idat(const Bytes& f) {
    Bytes z;
    for (size_t p = 8; p + 12 <= f.size();) {
        const uint32_t n =
            uint32_t(f[p]) << 24 | uint32_t(f[p + 1]) << 16 | uint32_t(f[p + 2]) << 8 | f[p + 3];
        // The data of every IDAT chunk is appended in file order, which rebuilds the single zlib
        // stream split across them.
        if (std::memcmp(&f[p + 4], "IDAT", 4) == 0)
            z.insert(z.end(), f.begin() + long(p + 8), f.begin() + long(p + 8 + n));
        p += 12 + n;
    }
    return z;
}

// Read cursor over an in-memory file for libpng's read callback.
struct Reader {
    const Bytes* f;
    size_t pos;
};
void ReadFn(png_structp png, png_bytep d, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // A read past the end raises a libpng error, which jumps to the setjmp in DecodeLibpng and
    // becomes an exception there.
    if (r->pos + n > r->f->size()) png_error(png, "eof");
    std::memcpy(d, r->f->data() + r->pos, n);
    r->pos += n;
}

// libpng decoding to what the picture needs on screen: blue-green-red order, 8-bit samples, palette indices
// kept, the Adam7 passes put together.
template <class Buffer>
size_t DecodeLibpng(const Bytes& file, Buffer& pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader r{&file, 0};
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng decode");
    png_set_read_fn(png, &r, ReadFn);
    png_read_info(png, info);
    // The transforms must be set before png_read_update_info, so that the row size read next
    // reflects 8-bit samples and a full-height image.
    png_set_strip_16(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const uint32_t h = png_get_image_height(png, info);
    // With a buffer kept across calls and resized to the same size each time, repeated warm
    // decodes do not pay for allocation again.
    pixels.resize(rowBytes * h);
    std::vector<png_bytep> rows(h);
    for (uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels.size();
}

// libspng decoding to the same samples as libpng above (8 bits, palette indices kept, the passes put
// together), in the file's own channel order: libspng has no blue-green-red output.
template <class Buffer>
size_t DecodeLibspng(const Bytes& file, Buffer& pixels) {
    // Frees the libspng context on every way out of the function, the throws included.
    struct Ctx {
        spng_ctx* p = spng_ctx_new(0);
        ~Ctx() { spng_ctx_free(p); }
    } ctx;
    spng_ihdr ihdr{};
    if (!ctx.p || spng_set_png_buffer(ctx.p, file.data(), file.size()) != 0 ||
        spng_get_ihdr(ctx.p, &ihdr) != 0)
        throw std::runtime_error("libspng cannot read the header");
    // 8-bit files decode in their own format (palette indices kept); 16-bit ones are cut to 8
    // bits, with alpha or without, to match png_set_strip_16. The corpus's only 16-bit kind is
    // truecolour.
    const int fmt = ihdr.bit_depth != 16                                 ? SPNG_FMT_PNG
                    : ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? SPNG_FMT_RGBA8
                                                                         : SPNG_FMT_RGB8;
    size_t size = 0;
    if (spng_decoded_image_size(ctx.p, fmt, &size) != 0) throw std::runtime_error("libspng: no image size");
    pixels.resize(size);
    if (const int rc = spng_decode_image(ctx.p, pixels.data(), size, fmt, 0); rc != 0)
        throw std::runtime_error(std::string("libspng decode: ") + spng_strerror(rc));
    return pixels.size();
}

// The deflate stream inside the zlib stream `z` (its 2-byte header and 4-byte check value left out)
// inflated by zlib and by libdeflate into `out`; each returns the bytes it made.
size_t InflateZlib(const Bytes& z, Bytes& out) {
    // Zero-initialised, so zlib uses its default allocators; negative window bits select a raw
    // deflate stream with no zlib header or check value.
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) throw std::runtime_error("zlib inflateInit2");
    s.next_in = const_cast<Bytef*>(z.data() + 2);
    // Two bytes skipped at the front and four at the end leave only the deflate data.
    s.avail_in = uInt(z.size() - 6);
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    // Z_FINISH in one call requires the whole output to fit; out is sized to the count uncompress
    // found, so a complete stream ends with Z_STREAM_END.
    const int rc = inflate(&s, Z_FINISH);
    const size_t n = s.total_out;
    inflateEnd(&s);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib inflate");
    return n;
}
// Same slicing of the stream as InflateZlib; n receives the number of bytes actually written.
size_t InflateLibdeflate(libdeflate_decompressor* d, const Bytes& z, Bytes& out) {
    size_t n = 0;
    if (libdeflate_deflate_decompress(d, z.data() + 2, z.size() - 6, out.data(), out.size(), &n) !=
        LIBDEFLATE_SUCCESS)
        throw std::runtime_error("libdeflate inflate");
    return n;
}

// Milliseconds of the fastest of runs calls.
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
    // A missing or unreadable file yields an empty vector, which ColdDecode rejects.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The child of a cold run: the file decoded once by one side in this fresh process; a peer named
// with "-plain" decodes into a plain vector.
int ColdDecode(const std::string& side, const std::string& path) {
    const Bytes file = ReadAll(path);
    if (file.empty()) kelvo::bench::Fail("cannot read " + path);
    // The clock starts after the file is read, so only decoding is timed.
    const auto t0 = kelvo::bench::Clock::now();
    if (side == "ours") {
        kelvo::codecs::LoadPNG decoder;
        decoder.SetAlpha(true);
        decoder.SetTrans(true);
        kelvo::codecs::DecodedDib dib;
        if (!decoder.Decode(file.data(), file.size(), dib) || dib.width <= 0)
            kelvo::bench::Fail("LoadPNG did not decode " + path);
    } else if (side == "libpng") {
        PixelBytes pixels;
        DecodeLibpng(file, pixels);
    } else if (side == "libspng") {
        PixelBytes pixels;
        DecodeLibspng(file, pixels);
    } else if (side == "libpng-plain") {
        Bytes pixels;
        DecodeLibpng(file, pixels);
    } else if (side == "libspng-plain") {
        Bytes pixels;
        DecodeLibspng(file, pixels);
    } else {
        kelvo::bench::Fail("no such side: " + side);
    }
    kelvo::bench::ReportColdSeconds(kelvo::bench::SecondsSince(t0));
    return 0;
}

int Run(int argc, char** argv) {
    const bool quick = kelvo::bench::TakeQuickFlag(argc, argv);
    // Child mode, as started by RunColdChild with --cold, a side name and the file path.
    if (argc == 4 && std::strcmp(argv[1], "--cold") == 0) return ColdDecode(argv[2], argv[3]);
    // Runs: 1 when quick, otherwise the number given as the first argument (at least 1), otherwise
    // 5.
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
        // Sized from the full-size dimensions: 8 bytes per pixel plus 2 per row plus slack covers
        // every kind, e.g. 4096 * 4096 * 8 + 8192 + 64.
        Bytes tmp(size_t(s.w) * s.h * 8 + s.h * 2 + 64);  // room for every kind at full size
        n = uLongf(tmp.size());
        // uncompress takes the whole zlib stream, header and check value included, and sets n to
        // the bytes it produced.
        uncompress(tmp.data(), &n, it.idat.data(), uLong(it.idat.size()));
        it.inflated = n;
        items.push_back(std::move(it));
    }

    kelvo::codecs::LoadPNG decoder;
    decoder.SetAlpha(true);
    decoder.SetTrans(true);
    // Frees the libdeflate decompressor when Run returns or throws.
    struct DeflateDecompressor {
        libdeflate_decompressor* p = libdeflate_alloc_decompressor();
        ~DeflateDecompressor() { libdeflate_free_decompressor(p); }
    } libdeflate;
    if (!libdeflate.p) kelvo::bench::Fail("no libdeflate decompressor");
    std::printf("%-30s %9s %9s %6s %9s %6s   %9s %9s %6s %9s %6s\n", "corpus (best of runs, ms)", "decode",
                "libpng", "ratio", "libspng", "ratio", "inflate", "zlib", "ratio", "libdeflate", "ratio");
    struct Sums {
        double decode = 0, libpng = 0, libspng = 0, inflate = 0, zlib = 0, libdeflate = 0;
    } sum, photoTimes;
    // Second kind: the 4096x4096 photo (256x256 when quick).
    const Item& photo = items[1];  // the large photo
    for (const Item& it : items) {
        // Output buffers live across both rounds, so each side decodes into the buffer it kept, as
        // in the warm figures.
        Bytes theirs, spngOut;
        kelvo::codecs::DecodedDib dib;
        kelvo::codecs::Inflater inflater;
        kelvo::codecs::ByteBuffer out;
        Bytes zout(it.inflated), dout(it.inflated);
        Sums t;
        size_t libpngBytes = 0, libspngBytes = 0, zlibBytes = 0, libdeflateBytes = 0;
        // Alternate the sides so that all see the same machine state.
        for (int round = 0; round < 2; ++round) {
            const double a = Best(
                [&] {
                    if (!decoder.Decode(it.file.data(), it.file.size(), dib))
                        kelvo::bench::Fail("LoadPNG did not decode " + it.name);
                },
                runs);
            const double b = Best([&] { libpngBytes = DecodeLibpng(it.file, theirs); }, runs);
            const double c = Best([&] { libspngBytes = DecodeLibspng(it.file, spngOut); }, runs);
            const double d = Best(
                [&] {
                    // Starts past the 2-byte zlib header and passes the expected output size.
                    inflater.Run(it.idat.data() + 2, it.idat.size() - 2, int64_t(it.inflated), false, out);
                },
                runs);
            const double e = Best([&] { zlibBytes = InflateZlib(it.idat, zout); }, runs);
            const double f =
                Best([&] { libdeflateBytes = InflateLibdeflate(libdeflate.p, it.idat, dout); }, runs);
            const auto keepLess = [round](double& kept, double now) {
                if (round == 0 || now < kept) kept = now;
            };
            keepLess(t.decode, a);
            keepLess(t.libpng, b);
            keepLess(t.libspng, c);
            keepLess(t.inflate, d);
            keepLess(t.zlib, e);
            keepLess(t.libdeflate, f);
        }
        // Every inflater must produce exactly as many bytes as uncompress did.
        if (out.size() != it.inflated || zlibBytes != it.inflated || libdeflateBytes != it.inflated)
            kelvo::bench::Fail("inflate size mismatch for " + it.name);
        // BGR order and the file's RGB order take the same number of bytes, so the two sizes must
        // match.
        if (libspngBytes != libpngBytes)
            kelvo::bench::Fail("libspng and libpng decoded different sizes for " + it.name);
        // The photo's row is found by address, to report its own ratios after the loop.
        if (&it == &photo) photoTimes = t;
        std::printf("%-30s %9.2f %9.2f %6.2f %9.2f %6.2f   %9.2f %9.2f %6.2f %9.2f %6.2f\n", it.name.c_str(),
                    t.decode, t.libpng, t.decode / t.libpng, t.libspng, t.decode / t.libspng, t.inflate,
                    t.zlib, t.inflate / t.zlib, t.libdeflate, t.inflate / t.libdeflate);
        // Totals add times, so the ratio on the total row weighs large pictures most.
        sum.decode += t.decode;
        sum.libpng += t.libpng;
        sum.libspng += t.libspng;
        sum.inflate += t.inflate;
        sum.zlib += t.zlib;
        sum.libdeflate += t.libdeflate;
    }
    std::printf("%-30s %9.2f %9.2f %6.2f %9.2f %6.2f   %9.2f %9.2f %6.2f %9.2f %6.2f\n", "total", sum.decode,
                sum.libpng, sum.decode / sum.libpng, sum.libspng, sum.decode / sum.libspng, sum.inflate,
                sum.zlib, sum.inflate / sum.zlib, sum.libdeflate, sum.inflate / sum.libdeflate);

    // Cold: the large photo decoded once in a fresh process by each side (the file's bytes are in
    // every process's memory).
    const std::string pattern = kelvo::bench::MakeTempFile("kelvo-png-bench-");
    // The photo is written to a file so each child process reads it afresh.
    std::ofstream(pattern, std::ios::binary)
        .write(reinterpret_cast<const char*>(photo.file.data()), std::streamsize(photo.file.size()));
    const char* const sides[] = {"ours", "libpng", "libspng", "libpng-plain", "libspng-plain"};
    constexpr size_t kSides = std::size(sides);
    kelvo::bench::ColdRun cold[kSides];
    // Starting at 1e30 lets the first run of each side replace the entry.
    for (auto& c : cold) c.seconds = 1e30;
    // Rounds cycle through all sides in turn; for each side the whole ColdRun of its fastest run
    // is kept, so its peak memory is from that same run.
    for (int round = 0; round < (quick ? 1 : 3); ++round)
        for (size_t i = 0; i < kSides; ++i)
            if (const auto run = kelvo::bench::RunColdChild({"--cold", sides[i], pattern});
                run.seconds < cold[i].seconds)
                cold[i] = run;
    std::remove(pattern.c_str());
    // Bound in the same order as sides.
    const auto& [coldOurs, coldLibpng, coldLibspng, coldLibpngPlain, coldLibspngPlain] = cold;
    std::printf(
        "%s, cold (one decode in a fresh process, best of %d), every side's pixels in the program's pixel "
        "memory:\n  ours %.2f ms, libpng %.2f ms, libspng %.2f ms; peak memory %.0f MB, libpng %.0f MB, "
        "libspng %.0f MB\n",
        photo.name.c_str(), quick ? 1 : 3, 1000 * coldOurs.seconds, 1000 * coldLibpng.seconds,
        1000 * coldLibspng.seconds, coldOurs.peakKb / 1024.0, coldLibpng.peakKb / 1024.0,
        coldLibspng.peakKb / 1024.0);
    // Each ratio is ours over the plain-vector peer.
    std::printf(
        "  the peers' pixels in a plain zero-filled vector instead: libpng %.2f ms (ours/libpng %.2f), "
        "libspng "
        "%.2f ms (ours/libspng %.2f)\n",
        1000 * coldLibpngPlain.seconds, coldOurs.seconds / coldLibpngPlain.seconds,
        1000 * coldLibspngPlain.seconds, coldOurs.seconds / coldLibspngPlain.seconds);
    // Each ratio is ours over theirs: corpus totals, then the photo warm, cold, and in peak
    // memory.
    kelvo::bench::PrintRatio("PNG decode vs libpng, corpus, warm", sum.decode, sum.libpng);
    kelvo::bench::PrintRatio("PNG decode vs libspng, corpus, warm", sum.decode, sum.libspng);
    kelvo::bench::PrintRatio("inflate vs zlib, corpus, warm", sum.inflate, sum.zlib);
    kelvo::bench::PrintRatio("inflate vs libdeflate, corpus, warm", sum.inflate, sum.libdeflate);
    kelvo::bench::PrintRatio("PNG decode vs libpng, " + photo.name + ", warm", photoTimes.decode,
                             photoTimes.libpng);
    kelvo::bench::PrintRatio("PNG decode vs libspng, " + photo.name + ", warm", photoTimes.decode,
                             photoTimes.libspng);
    kelvo::bench::PrintRatio("PNG decode vs libpng, " + photo.name + ", cold, same pixel memory",
                             coldOurs.seconds, coldLibpng.seconds);
    kelvo::bench::PrintRatio("PNG decode vs libspng, " + photo.name + ", cold, same pixel memory",
                             coldOurs.seconds, coldLibspng.seconds);
    kelvo::bench::PrintRatio("peak memory vs libpng, " + photo.name + ", cold", double(coldOurs.peakKb),
                             double(coldLibpng.peakKb));
    return 0;
}

}  // namespace

// Any exception from encoding or decoding, for example a libpng or libspng error, is passed to
// Fail with its message.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        kelvo::bench::Fail(e.what());
    }
}

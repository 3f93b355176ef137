/*
 * Makes and reads PNG test data. A PngRecipe holds an image as one uint16_t per channel in row
 * order, whatever the bit depth; RandomRecipe fills it with patterned samples, and WritePng
 * encodes it through libpng into a byte vector. ReadWithLibpng reads a file back as 8-bit RGBA,
 * the reference the decoder's pixels are checked against. The remaining helpers assemble files by
 * hand from signature, chunks and zlib streams, which also yields malformed files that libpng
 * would not write.
 */
#include "png_fixtures.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace kelvo::codecs::testing {

// Colour types 2, 4 and 6 have 3, 2 and 4 channels. Grey (0), palette (3) and any other value
// count as one.
int Channels(int colorType) {
    switch (colorType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

// The same arguments always give the same recipe: samples are drawn first, then the palette, from
// one generator seeded with seed.
PngRecipe RandomRecipe(int colorType, int bitDepth, int width, int height, unsigned seed, int entries) {
    PngRecipe s;
    s.width = width;
    s.height = height;
    s.colorType = colorType;
    s.bitDepth = bitDepth;
    std::mt19937 rng(seed);
    const int ch = Channels(colorType);
    // Palette samples are indices below entries. Others take any value of bitDepth bits, for
    // example 0 to 15 at depth 4.
    const uint32_t max = colorType == 3 ? uint32_t(entries - 1) : (1u << bitDepth) - 1;
    s.samples.resize(size_t(width) * height * ch);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < ch; ++c) {
                uint32_t v;
                // The kind of sample changes every 5 columns, every 3 rows and with each channel,
                // so a file mixes noise with regular gradients and runs.
                switch ((x / 5 + y / 3 + c) % 3) {
                    case 0:
                        v = rng() % (max + 1);
                        break;  // noise
                    case 1:
                        v = uint32_t((x * 7 + y * 3 + c * 11)) % (max + 1);
                        break;  // gradient
                    default:
                        v = uint32_t(y * 13 + c) % (max + 1);
                        break;  // runs along the row
                }
                s.samples[(size_t(y) * width + x) * ch + c] = uint16_t(v);
            }
    // Palette entries are random RGB triples, three bytes each.
    if (colorType == 3)
        for (int i = 0; i < entries; ++i) {
            s.palette.push_back(uint8_t(rng()));
            s.palette.push_back(uint8_t(rng()));
            s.palette.push_back(uint8_t(rng()));
        }
    return s;
}

namespace {

// Appends what libpng writes to the Bytes given as the io pointer.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

struct Reader {
    const Bytes* file;
    size_t pos;
};

// Reading past the end raises png_error, which jumps back to ReadWithLibpng's setjmp, so a
// cut-short file reads as false.
void ReadFromVector(png_structp png, png_bytep data, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->pos + length > r->file->size()) png_error(png, "read past end");
    std::memcpy(data, r->file->data() + r->pos, length);
    r->pos += length;
}

}  // namespace

Bytes WritePng(const PngRecipe& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error lands here. The write structures are freed and the failure turns into an
    // exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng write failed");
    }
    png_set_write_fn(png, &out, WriteToVector, Flush);
    png_set_compression_level(png, s.zlibLevel);
    png_set_compression_strategy(png, s.zlibStrategy);
    png_set_compression_buffer_size(png, s.idatSize);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filters);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    std::vector<png_color> pal;
    // Palette bytes are taken in threes, and a trailing incomplete triple is dropped.
    for (size_t i = 0; i + 2 < s.palette.size(); i += 3)
        pal.push_back({s.palette[i], s.palette[i + 1], s.palette[i + 2]});
    if (!pal.empty()) png_set_PLTE(png, info, pal.data(), int(pal.size()));
    png_color_16 trns{};
    // Palette alpha becomes tRNS for palette images. Otherwise trnsValue gives one transparent
    // grey or RGB colour, with grey and red both from its first value.
    if (s.colorType == 3 && !s.paletteAlpha.empty()) {
        png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
    } else if (s.trns) {
        trns.gray = s.trnsValue[0];
        trns.red = s.trnsValue[0];
        trns.green = s.trnsValue[1];
        trns.blue = s.trnsValue[2];
        png_set_tRNS(png, info, nullptr, 0, &trns);
    }
    if (s.bkgd) {
        // Index, grey and red all come from bkgdValue[0], and libpng writes the field that matches
        // the colour type.
        png_color_16 b{};
        b.index = uint8_t(s.bkgdValue[0]);
        b.gray = s.bkgdValue[0];
        b.red = s.bkgdValue[0];
        b.green = s.bkgdValue[1];
        b.blue = s.bkgdValue[2];
        png_set_bKGD(png, info, &b);
    }
    png_write_info(png, info);
    const int ch = Channels(s.colorType);
    // Packed row size in whole bytes, for example 3 one-bit grey pixels give (3 + 7) / 8 = 1.
    const size_t rowBytes = (size_t(s.width) * ch * s.bitDepth + 7) / 8;
    std::vector<Bytes> rows(s.height, Bytes(rowBytes, 0));
    for (int y = 0; y < s.height; ++y) {
        Bytes& r = rows[y];
        for (int x = 0; x < s.width * ch; ++x) {
            const uint16_t v = s.samples[size_t(y) * s.width * ch + x];
            if (s.bitDepth == 16) {
                // 16-bit samples are stored big-endian.
                r[2 * x] = uint8_t(v >> 8);
                r[2 * x + 1] = uint8_t(v);
            } else if (s.bitDepth == 8) {
                r[x] = uint8_t(v);
            } else {
                // Below 8 bits, samples fill each byte from its top bits. At depth 2 there are 4
                // per byte, and x % 4 == 0 shifts by 6.
                const int perByte = 8 / s.bitDepth;
                r[x / perByte] |= uint8_t(v << (8 - s.bitDepth * (x % perByte + 1)));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    // The rows are given whole; png_write_image itself runs the passes of an interlaced image.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng leaves by longjmp on a damaged file: no object of this frame that owns memory is made
// after the setjmp (one would be skipped over, never freed). The rows go straight into `out`.
bool ReadWithLibpng(const Bytes& file, Rgba& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{&file, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromVector);
    png_read_info(png, info);
    // After these transforms every pixel is 4 bytes in the order R, G, B, A: palette, low depths
    // and tRNS are expanded, 16-bit samples are cut to 8, grey becomes RGB, and an opaque alpha is
    // added where the file has none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // 7 passes for an interlaced image, else 1. Each pass reads every row into the same zeroed
    // buffer, and libpng merges each pass's pixels into it.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    out.pixels.assign(size_t(out.width) * out.height * 4, 0);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < out.height; ++y) png_read_row(png, &out.pixels[size_t(y) * out.width * 4], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Length, type, data and CRC, each number big-endian. The CRC covers the type and the data, and
// only the first 4 characters of type are summed.
Bytes Chunk(const std::string& type, const Bytes& data) {
    const uint32_t n = uint32_t(data.size());
    // Sized up front: growing from empty by insert draws a false -Wstringop-overread from GCC 12.
    Bytes c{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    c.reserve(12 + data.size());
    for (char ch : type) c.push_back(uint8_t(ch));
    c.insert(c.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    // Empty data adds nothing to the CRC, so crc32 is called only when there is data.
    if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
    c.push_back(uint8_t(crc >> 24));
    c.push_back(uint8_t(crc >> 16));
    c.push_back(uint8_t(crc >> 8));
    c.push_back(uint8_t(crc));
    return c;
}

// The fixed 8-byte PNG signature.
Bytes Signature() { return {137, 80, 78, 71, 13, 10, 26, 10}; }

// The 13 data bytes of an IHDR: width and height big-endian, depth, colour type, compression and
// filter method 0, then the interlace method.
Bytes Ihdr(uint32_t w, uint32_t h, int depth, int colorType, int interlace) {
    return {uint8_t(w >> 24),
            uint8_t(w >> 16),
            uint8_t(w >> 8),
            uint8_t(w),
            uint8_t(h >> 24),
            uint8_t(h >> 16),
            uint8_t(h >> 8),
            uint8_t(h),
            uint8_t(depth),
            uint8_t(colorType),
            0,
            0,
            uint8_t(interlace)};
}

Bytes ZlibCompress(const Bytes& raw, int level, int strategy) {
    z_stream z{};
    // Window bits of 15 give a zlib stream with its 2-byte header and Adler-32 trailer, as IDAT
    // and zTXt carry.
    deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
    // deflateBound plus a margin lets one Z_FINISH call take all the input. The buffer is then
    // trimmed to what was written.
    Bytes out(deflateBound(&z, uLong(raw.size())) + 16);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// filteredRows must already start each row with its filter byte. A palette, if one is given,
// becomes a PLTE before the single IDAT.
Bytes RawPng(uint32_t width, uint32_t height, int depth, int colorType, const Bytes& filteredRows,
             const Bytes& palette) {
    Bytes file = Concat({Signature(), Chunk("IHDR", Ihdr(width, height, depth, colorType))});
    if (!palette.empty()) file = Concat({file, Chunk("PLTE", palette)});
    return Concat({file, Chunk("IDAT", ZlibCompress(filteredRows)), Chunk("IEND", {})});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    // Binary and truncating, so each call replaces whatever file was at the path.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace kelvo::codecs::testing

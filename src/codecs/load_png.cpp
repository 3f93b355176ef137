#include "load_png.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "cbitmap.h"
#include "decode_error.h"
#include "scanlines.h"

namespace kelvo::codecs {

namespace {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kFuzzing = true;  // mutated files keep their checksums wrong: let them reach the decoder
#else
constexpr bool kFuzzing = false;
#endif

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

uint32_t BE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct CrcTables {
    uint32_t t[8][256];
    CrcTables() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    }
};

uint32_t Crc32(const uint8_t* p, size_t n) {
    static const CrcTables tables;
    const auto& t = tables.t;
    uint32_t c = 0xFFFFFFFFu;
    while (n >= 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= c;
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

int SamplesPerPixel(int colorType) {
    switch (colorType) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 0;
    }
}

bool DepthAllowed(int colorType, int depth) {
    switch (colorType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

[[noreturn]] void Raise(int number, const char* what) { throw DecodeError(number, what); }

std::string TwoDigits(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02u", v);
    return buf;
}

// Sample k of a packed row of the given depth (1, 2, 4, 8) or the high byte of a 16-bit sample.
inline uint8_t SampleAt(const uint8_t* row, int depth, size_t k) {
    switch (depth) {
        case 1:
            return (row[k >> 3] >> (7 - (k & 7))) & 1;
        case 2:
            return (row[k >> 2] >> (6 - 2 * (k & 3))) & 3;
        case 4:
            return (row[k >> 1] >> ((k & 1) ? 0 : 4)) & 15;
        case 8:
            return row[k];
        default:
            return row[2 * k];
    }
}

// The reconstructed image: rows of `stride` bytes from `base`; `depth` is the bits per sample the rows hold
// (deinterlaced images of depth 1, 2 or 4 hold one byte per sample).
struct Rows {
    const uint8_t* base;
    size_t stride;
    int depth;
    const uint8_t* Row(int64_t i) const { return base + size_t(i) * stride; }
};

}  // namespace

LoadPNG::LoadPNG() = default;
LoadPNG::~LoadPNG() = default;

LoadPNG& PngLoader() {
    static LoadPNG loader;
    return loader;
}

void LoadPNG::ReadIHDR(const uint8_t* d) {
    width_ = int32_t(BE32(d));
    height_ = int32_t(BE32(d + 4));
    bitDepth_ = d[8];
    colorType_ = d[9];
    compression_ = d[10];
    filter_ = d[11];
    interlace_ = d[12];
}

void LoadPNG::ReadZTXt(const uint8_t* d, size_t n) {
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(d, 0, n));
    if (!nul) return;  // no keyword: nothing to take
    const size_t k = size_t(nul - d);
    compressedText_.append(reinterpret_cast<const char*>(d), k);
    compressedText_.push_back('\0');
    const size_t start = k + 4;  // the NUL, the method byte and the two zlib header bytes
    if (start >= n) {
        compressedText_.push_back('\0');
        return;
    }
    const size_t count = n - start;
    ByteBuffer out;
    InflateOutcome o = inflater_.Run(d + start, count, int64_t(12) * int64_t(count - 1), false, out);
    if (o.tableFailed)
        compressedText_.append(reinterpret_cast<const char*>(d + start), count);
    else
        compressedText_.append(reinterpret_cast<const char*>(out.data()), out.size());
    compressedText_.push_back('\0');
}

void LoadPNG::ReadBKGD() {
    const auto& b = background_;
    int32_t colour = 0;
    auto rgb = [](int r, int g, int bl) { return int32_t(r | (g << 8) | (bl << 16)); };
    switch (colorType_) {
        case 3:
            if (b.size() == 1 && size_t(b[0]) * 3 + 2 < palette_.size())
                colour = rgb(palette_[3 * b[0]], palette_[3 * b[0] + 1], palette_[3 * b[0] + 2]);
            break;
        case 0:
        case 4:
            if (b.size() == 2) {
                const unsigned v = (unsigned(b[0]) << 8) | b[1];
                if (bitDepth_ == 16) {
                    const int g =
                        int(v >> 8);  // the image keeps the high byte of its samples; so does its background
                    colour = rgb(g, g, g);
                } else if (bitDepth_ == 1 || bitDepth_ == 2 || bitDepth_ == 4 || bitDepth_ == 8) {
                    if (v <= (1u << bitDepth_) - 1) {
                        const int step = bitDepth_ == 1 ? 255 : bitDepth_ == 2 ? 85 : bitDepth_ == 4 ? 17 : 1;
                        const int g = int(v) * step;
                        colour = rgb(g, g, g);
                    }
                }
            }
            break;
        case 2:
        case 6:
            if (b.size() == 6 && (bitDepth_ == 8 || bitDepth_ == 16)) {
                const double max = double((1u << bitDepth_) - 1);
                int s[3];
                for (int i = 0; i < 3; ++i) {
                    const unsigned v = (unsigned(b[2 * i]) << 8) | b[2 * i + 1];
                    const double scaled = std::nearbyint(v * 255.0 / max);  // halves to even
                    s[i] = scaled > 255 ? 255 : int(scaled);
                }
                colour = rgb(s[0], s[1], s[2]);
            }
            break;
        default:
            return;  // the colour stays as it was
    }
    backgroundColour_ = colour;
}

bool LoadPNG::ReadChunks(const uint8_t* file, size_t size) {
    if (size < 8 || std::memcmp(file, kSignature, 8) != 0) {
        errorNumber_ = 1;
        return false;
    }
    size_t pos = 8;
    bool seenHeader = false, seenPalette = false, inData = false, dataEnded = false;
    for (;;) {
        if (size - pos < 8) {
            errorNumber_ = 3;
            return false;
        }
        const uint32_t length = BE32(file + pos);
        const char* type = reinterpret_cast<const char*>(file + pos + 4);
        const size_t d = pos + 8;
        // The data and the whole CRC must lie inside the file.
        if (length > 0x7FFFFFFFu || size - d < size_t(length) + 4) {
            errorNumber_ = 3;
            return false;
        }
        const uint8_t* data = file + d;
        if (Crc32(file + pos + 4, size_t(length) + 4) != BE32(data + length) && !kFuzzing) {
            errorNumber_ = 3;
            return false;
        }
        auto is = [type](const char* t) { return std::memcmp(type, t, 4) == 0; };
        const bool isData = is("IDAT");
        if (inData && !isData) {
            inData = false;
            dataEnded = true;
        }
        // Order: IHDR first and once, PLTE once before the image data, the image data in one run.
        if (!seenHeader && !is("IHDR")) {
            errorNumber_ = 3;
            return false;
        }
        if (is("IHDR")) {
            if (seenHeader || length != 13) {
                errorNumber_ = 3;
                return false;
            }
            seenHeader = true;
            ReadIHDR(data);
        } else if (is("PLTE")) {
            if (seenPalette || inData || dataEnded || length == 0 || length % 3 != 0 || length > 768) {
                errorNumber_ = 3;
                return false;
            }
            seenPalette = true;
            palette_.assign(data, data + length);
        } else if (isData) {
            if (dataEnded || (colorType_ == 3 && !seenPalette)) {
                errorNumber_ = 3;
                return false;
            }
            inData = true;
            imageData_.insert(imageData_.end(), data, data + length);
        } else if (is("IEND")) {
            break;
        } else if (is("bKGD")) {
            background_.assign(data, data + length);
            ReadBKGD();
            hasBackgroundChunk_ = true;
        } else if (is("gAMA")) {
            if (length >= 4) gamma_ = int32_t(BE32(data));
        } else if (is("tEXt")) {
            text_.append(reinterpret_cast<const char*>(data), length);
            text_.push_back('\0');
        } else if (is("zTXt")) {
            ReadZTXt(data, length);
        } else if (is("tIME")) {
            if (length >= 7) {
                const int16_t year = int16_t((data[0] << 8) | data[1]);
                modificationTime_ = TwoDigits(data[3]) + "." + TwoDigits(data[2]) + "." +
                                    std::to_string(year) + " " + TwoDigits(data[4]) + ":" +
                                    TwoDigits(data[5]) + ":" + TwoDigits(data[6]);
            }
        } else if (is("tRNS")) {
            transparency_.assign(data, data + length);
            hasTransparency_ = true;
        }
        pos = d + length + 4;
    }
    if (imageData_.empty()) {
        errorNumber_ = 4;
        return false;
    }
    return true;
}

bool LoadPNG::Decode(const uint8_t* file, size_t size, DecodedDib& dib) {
    hasBackgroundChunk_ = false;
    hasTransparency_ = false;
    workingDepth_ = 0;
    imageData_.clear();
    if (!ReadChunks(file, size)) return false;
    DecodeImage(dib);
    return true;
}

int32_t LoadPNG::OpenPNG(const std::string& PicturePathAndName) {
    std::vector<uint8_t> file;
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(PicturePathAndName.c_str(), "rb"), &std::fclose);
        if (f) {
            uint8_t buf[1 << 16];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) file.insert(file.end(), buf, buf + n);
        }
    }
    DecodedDib dib;
    struct ReleaseWork {  // the program keeps one decoder for its whole run: give the big buffers back
        LoadPNG* self;
        ~ReleaseWork() {
            self->inflated_.Release();
            self->deinterlaced_.Release();
            std::vector<uint32_t>().swap(self->line_);
        }
    } release{this};
    if (!Decode(file.data(), file.size(), dib)) return 0;
    std::vector<uint8_t>().swap(file);
    Draw(dib);
    return 0;
}

void LoadPNG::Draw(DecodedDib& dib) {
    switch (dib.table) {
        case DecodedDib::Table::GreyOneBit:
            CBitmap::GreyPalette1Bit(1);
            break;
        case DecodedDib::Table::Grey:
            CBitmap::GreyPalette(dib.greyBits, dib.greyInto8);
            break;
        case DecodedDib::Table::Palette:
            if (dib.bitsPerPixel == 1)
                CBitmap::Palette1Bit(palette_);
            else if (dib.bitsPerPixel == 4)
                CBitmap::Palette4Bit(palette_);
            else
                CBitmap::Palette8Bit(palette_);
            break;
        case DecodedDib::Table::None:
            break;
    }
    const int16_t topDown = dib.topDown ? -1 : 0;
    switch (dib.bitsPerPixel) {
        case 1:
            CBitmap::CreateDIB1(dib.rows.data(), dib.rows.size(), dib.width, dib.height, topDown, 0);
            break;
        case 4:
            CBitmap::CreateDIB4(dib.rows.data(), dib.rows.size(), dib.width, dib.height, topDown, 0);
            break;
        case 8:
            CBitmap::CreateDIB8(dib.rows.data(), dib.rows.size(), dib.width, dib.height, topDown, 0);
            break;
        case 24:
            CBitmap::CreateDIB24(dib.rows.data(), dib.rows.size(), dib.width, dib.height, topDown, 1);
            break;
        default:
            CBitmap::CreateDIB24(dib.rows.data(), dib.rows.size(), dib.width, dib.height, topDown, 0);
            break;
    }
    dib.rows.Release();
    CBitmap::DrawToPicture(dib.width, dib.height, targetBox_, -1, drawX_, drawY_, keepBoxSize_ ? -1 : 0);
}

void LoadPNG::DecodeImage(DecodedDib& dib) {
    hasAlpha_ = false;
    const int64_t W = width_, H = height_;
    const int depth = bitDepth_, ct = colorType_;
    if (W <= 0 || H <= 0) Raise(kErrInvalidCall, "PNG: invalid picture size");
    if (!DepthAllowed(ct, depth)) Raise(kErrInvalidCall, "PNG: invalid colour type or bit depth");
    if (compression_ != 0 || filter_ != 0 || interlace_ > 1) Raise(kErrInvalidCall, "PNG: unknown method");
    if (W * H > kMaxPixels) Raise(kErrOutOfMemory, "PNG: picture too large");

    const int bpp = depth * SamplesPerPixel(ct);
    const unsigned distance = unsigned(std::max(1, bpp / 8));
    const int64_t rowBytes = (W * bpp + 7) / 8 + 1;
    const bool interlaced = interlace_ == 1;

    // Bytes the filtered image needs, and the expected size the inflate is given.
    int64_t needed = H * rowBytes;
    int64_t expected = needed;
    if (interlaced) {
        needed = 0;
        for (const auto& p : scanlines::kAdam7) {
            const int64_t pw = scanlines::PassExtent(W, p.x0, p.dx),
                          ph = scanlines::PassExtent(H, p.y0, p.dy);
            if (pw && ph) needed += ph * ((pw * bpp + 7) / 8 + 1);
        }
        // Below 8 bits the passes' partly filled bytes can need more than height x RowBytes + height.
        expected = depth < 8 ? needed : H * rowBytes + H;
    }

    // The zlib wrapper: method 8, a window of at most 32K, a consistent check value, no preset dictionary.
    if (imageData_.size() < 2) Raise(kErrSubscript, "PNG: image data too short");
    const uint8_t cmf = imageData_[0], flg = imageData_[1];
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || ((unsigned(cmf) << 8) | flg) % 31 != 0 || (flg & 0x20))
        Raise(kErrInvalidCall, "PNG: bad zlib header");
    const size_t compressed = imageData_.size() - 2;
    // Deflate makes at most 1032 bytes of one byte: less input cannot hold the image.
    if (needed / 1032 > int64_t(compressed) + 8) Raise(kErrSubscript, "PNG: image data too short");

    ByteBuffer& buf = inflated_;
    const InflateOutcome o = inflater_.Run(imageData_.data() + 2, compressed, expected, false, buf);
    if (o.tableFailed) Raise(kErrInvalidCall, "PNG: bad compressed data");
    if (o.finished) {
        const size_t trailer = 2 + o.consumed;
        if (trailer + 4 > imageData_.size()) Raise(kErrInvalidCall, "PNG: zlib check value missing");
        if (BE32(imageData_.data() + trailer) != Adler32(1, buf.data(), buf.size()) && !kFuzzing)
            Raise(kErrInvalidCall, "PNG: zlib check value wrong");
    }
    if (int64_t(buf.size()) < needed) Raise(kErrSubscript, "PNG: image data too short");

    // Reconstruction.
    Rows src{};
    ByteBuffer& deinterlaced = deinterlaced_;
    if (!interlaced) {
        std::vector<uint8_t> zero(size_t(rowBytes) + 8, 0);
        const uint8_t* prior = zero.data();
        for (int64_t i = 0; i < H; ++i) {
            uint8_t* row = buf.data() + size_t(i * rowBytes);
            scanlines::UnfilterRow(row + 1, prior, size_t(rowBytes - 1), row[0], distance);
            prior = row + 1;
        }
        src = Rows{buf.data() + 1, size_t(rowBytes), depth};
    } else {
        const int64_t pixelBytes = depth < 8 ? 1 : bpp / 8;
        deinterlaced.Allocate(size_t(W * H * pixelBytes));
        uint8_t* out = deinterlaced.data();
        std::vector<uint8_t> zero(size_t(rowBytes) + 8, 0);
        size_t pos = 0;
        for (const auto& p : scanlines::kAdam7) {
            const int64_t pw = scanlines::PassExtent(W, p.x0, p.dx),
                          ph = scanlines::PassExtent(H, p.y0, p.dy);
            if (!pw || !ph) continue;
            const size_t len = size_t((pw * bpp + 7) / 8);
            const uint8_t* prior = zero.data();
            for (int64_t r = 0; r < ph; ++r) {
                uint8_t* row = buf.data() + pos;
                scanlines::UnfilterRow(row + 1, prior, len, row[0], distance);
                prior = row + 1;
                pos += len + 1;
                uint8_t* line = out + size_t((p.y0 + r * p.dy) * W * pixelBytes);
                if (depth < 8) {
                    for (int64_t k = 0; k < pw; ++k)
                        line[p.x0 + k * p.dx] = SampleAt(row + 1, depth, size_t(k));
                } else {
                    for (int64_t k = 0; k < pw; ++k)
                        std::memcpy(line + (p.x0 + k * p.dx) * pixelBytes, row + 1 + k * pixelBytes,
                                    size_t(pixelBytes));
                }
            }
        }
        src = Rows{out, size_t(W * pixelBytes), depth < 8 ? 8 : depth};
    }

    dib.width = width_;
    dib.height = height_;
    const bool trans = hasTransparency_ && useTransparency_;
    const bool sixteen = depth == 16;
    workingDepth_ = (sixteen || src.depth != depth || (depth == 2 && ct != 2)) ? 8 : 0;

    // Grey levels and palette indices without transparency: DIB rows of 1, 4 or 8 bits, top-down.
    if ((ct == 0 || ct == 3) && !trans) {
        const int outBits = (!interlaced && (depth == 1 || depth == 4)) ? depth : 8;
        const int64_t stride = CBitmap::DIBRowBytes(W, outBits);
        dib.rows.Allocate(size_t(stride * H));
        for (int64_t i = 0; i < H; ++i) {
            const uint8_t* s = src.Row(i);
            uint8_t* d = dib.rows.data() + size_t(i * stride);
            if (outBits == src.depth) {
                const size_t n = size_t((W * outBits + 7) / 8);
                std::memcpy(d, s, n);
                std::memset(d + n, 0, size_t(stride) - n);
            } else {  // to 8 bits: 2-bit rows widened, 16-bit samples cut to their high byte
                for (int64_t k = 0; k < W; ++k) d[k] = SampleAt(s, src.depth, size_t(k));
                std::memset(d + W, 0, size_t(stride - W));
            }
        }
        dib.bitsPerPixel = outBits;
        dib.topDown = true;
        if (ct == 3) {
            dib.table = DecodedDib::Table::Palette;
        } else if (outBits == 1) {
            dib.table = DecodedDib::Table::GreyOneBit;
        } else {
            dib.table = DecodedDib::Table::Grey;
            dib.greyBits = int16_t(sixteen ? 8 : depth);
            dib.greyInto8 = (interlaced && (depth == 1 || depth == 4)) ? -1 : 0;
        }
        return;
    }

    // Truecolour without transparency: blue, green, red rows of 24 bits, top-down.
    if (ct == 2 && !trans) {
        const int64_t stride = CBitmap::DIBRowBytes(W, 24);
        dib.rows.Allocate(size_t(stride * H));
        const size_t step = sixteen ? 6 : 3, hi = sixteen ? 2 : 1;
        for (int64_t i = 0; i < H; ++i) {
            const uint8_t* s = src.Row(i);
            uint8_t* d = dib.rows.data() + size_t(i * stride);
            for (int64_t k = 0; k < W; ++k, s += step, d += 3) {
                d[0] = s[2 * hi];
                d[1] = s[hi];
                d[2] = s[0];
            }
            std::memset(d, 0, size_t(stride - W * 3));
        }
        dib.bitsPerPixel = 24;
        dib.topDown = true;
        dib.table = DecodedDib::Table::None;
        return;
    }

    // Everything else becomes blue, green, red, alpha pixels, row by row.
    std::function<void(const uint8_t*, uint32_t*)> pixels;
    uint32_t lut[256];
    const std::vector<uint8_t> trnsData = transparency_;
    if (ct == 0 || ct == 3) {
        std::vector<uint8_t> colours = palette_;
        std::vector<uint8_t> alpha = transparency_;
        if (ct == 0) {
            // Grey images get the grey ramp as palette and one alpha per level, 0 for the tRNS level.
            palette_ = CBitmap::GreyPalette(int16_t(depth), 0);
            const size_t levels = palette_.size() / 3;
            std::vector<uint8_t> a(levels, 255);
            if (trnsData.size() >= 2 && trnsData[1] < levels) a[trnsData[1]] = 0;
            transparency_ = a;
            colours = palette_;
            alpha = transparency_;
        }
        for (unsigned k = 0; k < 256; ++k) {
            uint32_t c = 0;  // an index beyond the palette shows black
            if (size_t(k) * 3 + 2 < colours.size())
                c = uint32_t(colours[3 * k + 2]) | (uint32_t(colours[3 * k + 1]) << 8) |
                    (uint32_t(colours[3 * k]) << 16);
            lut[k] = c | (uint32_t(k < alpha.size() ? alpha[k] : 255) << 24);
        }
        if (ct == 0 && sixteen) {
            // 16-bit grey: the transparent level is matched on the whole 16-bit sample.
            const bool valid = trnsData.size() >= 2;
            const unsigned level = valid ? (unsigned(trnsData[0]) << 8) | trnsData[1] : 0x10000;
            pixels = [W, level](const uint8_t* s, uint32_t* d) {
                for (int64_t k = 0; k < W; ++k, s += 2) {
                    const uint32_t g = s[0];
                    const uint32_t a = ((unsigned(s[0]) << 8) | s[1]) == level ? 0 : 255;
                    d[k] = g | (g << 8) | (g << 16) | (a << 24);
                }
            };
        } else {
            const int sd = src.depth;
            pixels = [W, sd, &lut](const uint8_t* s, uint32_t* d) {
                for (int64_t k = 0; k < W; ++k) d[k] = lut[SampleAt(s, sd, size_t(k))];
            };
        }
    } else if (ct == 2) {
        // The tRNS colour: low bytes of its samples at 8 bits, the whole samples at 16.
        const bool valid = trnsData.size() >= 6;
        const uint8_t* t = trnsData.data();
        pixels = [W, valid, t, sixteen](const uint8_t* s, uint32_t* d) {
            for (int64_t k = 0; k < W; ++k) {
                bool match;
                uint32_t c;
                if (sixteen) {
                    const uint8_t* p = s + 6 * k;
                    c = p[4] | (uint32_t(p[2]) << 8) | (uint32_t(p[0]) << 16);
                    match = valid && std::memcmp(p, t, 6) == 0;
                } else {
                    const uint8_t* p = s + 3 * k;
                    c = p[2] | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
                    match = valid && p[0] == t[1] && p[1] == t[3] && p[2] == t[5];
                }
                d[k] = c | (match ? 0u : 0xFF000000u);
            }
        };
    } else {
        hasAlpha_ = true;
        if (ct == 4) {
            const size_t step = sixteen ? 4 : 2, a = sixteen ? 2 : 1;
            pixels = [W, step, a](const uint8_t* s, uint32_t* d) {
                for (int64_t k = 0; k < W; ++k, s += step) {
                    const uint32_t g = s[0];
                    d[k] = g | (g << 8) | (g << 16) | (uint32_t(s[a]) << 24);
                }
            };
        } else if (sixteen) {
            pixels = [W](const uint8_t* s, uint32_t* d) {
                for (int64_t k = 0; k < W; ++k, s += 8)
                    d[k] = s[4] | (uint32_t(s[2]) << 8) | (uint32_t(s[0]) << 16) | (uint32_t(s[6]) << 24);
            };
        } else {
            pixels = [W](const uint8_t* s, uint32_t* d) {
                for (int64_t k = 0; k < W; ++k, s += 4)
                    d[k] = s[2] | (uint32_t(s[1]) << 8) | (uint32_t(s[0]) << 16) | (uint32_t(s[3]) << 24);
            };
        }
        if (!useAlpha_) {
            // 32-bit DIB, rows bottom-up; its alpha byte plays no part in drawing.
            const size_t stride = size_t(W) * 4;
            dib.rows.Allocate(stride * size_t(H));
            for (int64_t i = 0; i < H; ++i)
                pixels(src.Row(i), reinterpret_cast<uint32_t*>(dib.rows.data() + size_t(H - 1 - i) * stride));
            dib.bitsPerPixel = 32;
            dib.topDown = false;
            dib.table = DecodedDib::Table::None;
            return;
        }
    }

    // Blend over the background, into 24-bit rows bottom-up: the pixels of the background box where the
    // picture lands, or one colour.
    const int64_t stride = CBitmap::DIBRowBytes(W, 24);
    dib.rows.Allocate(size_t(stride * H));
    uint8_t* o24 = dib.rows.data();
    dib.bitsPerPixel = 24;
    dib.topDown = false;
    dib.table = DecodedDib::Table::None;
    if (!backgroundBox_ && ct == 6 && depth == 8) {
        // The common case in one pass: 8-bit red, green, blue, alpha over one colour.
        const int32_t colour = ownBackgroundColour_ != 0 ? ownBackgroundColour_ : backgroundColour_;
        const unsigned bg[3] = {unsigned(colour >> 16) & 0xFF, unsigned(colour >> 8) & 0xFF,
                                unsigned(colour) & 0xFF};
        const uint8_t pad = bg[0] == bg[1] && bg[1] == bg[2] ? uint8_t(bg[0]) : 0;
        for (int64_t i = 0; i < H; ++i) {
            const uint8_t* s = src.Row(i);
            uint8_t* d = o24 + size_t((H - 1 - i) * stride);
            for (int64_t k = 0; k < W; ++k, s += 4, d += 3) {
                const unsigned a = s[3];
                if (a == 255) {
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                } else if (a == 0) {
                    d[0] = uint8_t(bg[0]);
                    d[1] = uint8_t(bg[1]);
                    d[2] = uint8_t(bg[2]);
                } else {
                    const unsigned na = 255 - a;
                    d[0] = uint8_t((s[2] * a + bg[0] * na + 255) >> 8);
                    d[1] = uint8_t((s[1] * a + bg[1] * na + 255) >> 8);
                    d[2] = uint8_t((s[0] * a + bg[2] * na + 255) >> 8);
                }
            }
            std::memset(d, pad, size_t(stride - 3 * W));
        }
        return;
    }
    if (!backgroundBox_) {
        const int32_t colour = ownBackgroundColour_ != 0 ? ownBackgroundColour_ : backgroundColour_;
        const uint8_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        if (r == g && g == b) {
            std::memset(o24, r, dib.rows.size());
        } else {
            for (int64_t i = 0; i < H; ++i) {
                uint8_t* d = o24 + size_t(i * stride);
                for (int64_t k = 0; k < W; ++k, d += 3) {
                    d[0] = b;
                    d[1] = g;
                    d[2] = r;
                }
                std::memset(d, 0, size_t(stride - 3 * W));
            }
        }
    } else {
        std::memset(o24, 0, dib.rows.size());  // a failed capture leaves black
        PictureSurface* box = backgroundBox_;
        if (box->Width() < double(W) * kTwipsPerPixel) box->SetWidth(double(W) * kTwipsPerPixel + 100);
        if (box->Height() < double(H) * kTwipsPerPixel) box->SetHeight(double(H) * kTwipsPerPixel + 100);
        PixelImage under;
        if (box->CopyPixels(drawX_, drawY_, int(W), int(H), under) && under.width == W && under.height == H) {
            for (int64_t i = 0; i < H; ++i) {
                const uint32_t* s = under.pixels.data() + size_t(H - 1 - i) * size_t(W);
                uint8_t* d = o24 + size_t(i * stride);
                for (int64_t k = 0; k < W; ++k, d += 3) {
                    d[0] = uint8_t(s[k]);
                    d[1] = uint8_t(s[k] >> 8);
                    d[2] = uint8_t(s[k] >> 16);
                }
            }
        }
    }
    line_.resize(size_t(W));
    for (int64_t i = 0; i < H; ++i) {
        pixels(src.Row(i), line_.data());
        uint8_t* d = o24 + size_t((H - 1 - i) * stride);
        for (int64_t k = 0; k < W; ++k, d += 3) {
            const uint32_t p = line_[size_t(k)];
            const unsigned a = p >> 24;
            if (a == 255) {
                d[0] = uint8_t(p);
                d[1] = uint8_t(p >> 8);
                d[2] = uint8_t(p >> 16);
            } else if (a != 0) {
                for (int c = 0; c < 3; ++c) {
                    const unsigned s = (p >> (8 * c)) & 0xFF;
                    d[c] = uint8_t((s * a + d[c] * (255 - a) + 255) >> 8);
                }
            }
        }
    }
    dib.bitsPerPixel = 24;
    dib.topDown = false;
    dib.table = DecodedDib::Table::None;
}

}  // namespace kelvo::codecs

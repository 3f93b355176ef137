#include "load_png.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <functional>
#include <memory>

#include "cbitmap.h"
#include "crc32.h"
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

// The case of a chunk type's first letter: upper for a chunk a decoder must understand.
bool IsCritical(const char type[4]) { return (uint8_t(type[0]) & 0x20) == 0; }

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

// Where a file's bytes come from: a buffer in memory, or the file itself read as needed, so that the
// image data is never held whole.
class LoadPNG::Input {
public:
    virtual ~Input() = default;
    size_t Size() const { return size_; }
    // n bytes from offset, pointed to in memory or copied into scratch; null when they are not all there.
    virtual const uint8_t* Bytes(size_t offset, size_t n, std::vector<uint8_t>& scratch) = 0;
    // In memory: the whole input.
    virtual const uint8_t* Whole() const { return nullptr; }

protected:
    size_t size_ = 0;
};

namespace {

class MemoryInput : public LoadPNG::Input {
public:
    MemoryInput(const uint8_t* data, size_t size) : data_(data) { size_ = size; }
    const uint8_t* Bytes(size_t offset, size_t n, std::vector<uint8_t>&) override {
        return offset <= size_ && n <= size_ - offset ? data_ + offset : nullptr;
    }
    const uint8_t* Whole() const override { return data_; }

private:
    const uint8_t* data_;
};

class FileInput : public LoadPNG::Input {
public:
    explicit FileInput(const std::string& path) : f_(std::fopen(path.c_str(), "rb"), &std::fclose) {
        if (f_ && std::fseek(f_.get(), 0, SEEK_END) == 0) {
            const long end = std::ftell(f_.get());
            size_ = end > 0 ? size_t(end) : 0;
        }
    }
    const uint8_t* Bytes(size_t offset, size_t n, std::vector<uint8_t>& scratch) override {
        if (!f_ || offset > size_ || n > size_ - offset) return nullptr;
        scratch.resize(std::max<size_t>(n, 1));
        if (std::fseek(f_.get(), long(offset), SEEK_SET) != 0 ||
            std::fread(scratch.data(), 1, n, f_.get()) != n)
            return nullptr;
        return scratch.data();
    }

private:
    std::unique_ptr<FILE, int (*)(FILE*)> f_;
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

bool LoadPNG::ReadChunks(Input& input) {
    const size_t size = input.Size();
    std::vector<uint8_t> scratch;
    const uint8_t* signature = input.Bytes(0, 8, scratch);
    if (!signature || std::memcmp(signature, kSignature, 8) != 0) {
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
        const uint8_t* header = input.Bytes(pos, 8, scratch);
        if (!header) {
            errorNumber_ = 3;
            return false;
        }
        const uint32_t length = BE32(header);
        char type[4];
        std::memcpy(type, header + 4, 4);
        const size_t d = pos + 8;
        // The data and the whole CRC must lie inside the file.
        if (length > 0x7FFFFFFFu || size - d < size_t(length) + 4) {
            errorNumber_ = 3;
            return false;
        }
        auto is = [&type](const char* t) { return std::memcmp(type, t, 4) == 0; };
        // The image data is only checked here; the decoder reads it again as it inflates.
        const uint8_t* data = nullptr;
        uint32_t crc = Crc32Update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(type), 4);
        if (is("IDAT")) {
            for (size_t at = 0; at < length;) {
                const size_t n = std::min<size_t>(length - at, size_t(1) << 16);
                const uint8_t* piece = input.Bytes(d + at, n, scratch);
                if (!piece) {
                    errorNumber_ = 3;
                    return false;
                }
                crc = Crc32Update(crc, piece, n);
                at += n;
            }
        } else {
            data = input.Bytes(d, length, chunk_);
            if (!data) {
                errorNumber_ = 3;
                return false;
            }
            crc = Crc32Update(crc, data, length);
        }
        const uint8_t* stored = input.Bytes(d + length, 4, scratch);
        if (!stored) {
            errorNumber_ = 3;
            return false;
        }
        // A damaged critical chunk refuses the file. A damaged ancillary one is passed over unread, as
        // browsers do; it still counts as a chunk for the order below.
        const bool intact = (crc ^ 0xFFFFFFFFu) == BE32(stored) || kFuzzing;
        if (!intact && IsCritical(type)) {
            errorNumber_ = 3;
            return false;
        }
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
        if (!intact) {
            pos = d + length + 4;
            continue;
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
            if (!inData) imageData_.first = pos;
            inData = true;
            imageData_.size += length;
            if (length && imageData_.chunks++ == 0) imageData_.firstData = d;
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
    if (imageData_.chunks == 0) {
        errorNumber_ = 4;
        return false;
    }
    return true;
}

bool LoadPNG::Decode(const uint8_t* file, size_t size, DecodedDib& dib) {
    MemoryInput input(file, size);
    return Decode(input, dib);
}

bool LoadPNG::DecodeFile(const std::string& path, DecodedDib& dib) {
    FileInput input(path);
    return Decode(input, dib);
}

bool LoadPNG::Decode(Input& input, DecodedDib& dib) {
    hasBackgroundChunk_ = false;
    hasTransparency_ = false;
    workingDepth_ = 0;
    imageData_ = ImageData();
    struct Release {  // what only the decoding needs
        LoadPNG* self;
        ~Release() {
            self->input_ = nullptr;
            std::vector<uint8_t>().swap(self->chunk_);
        }
    } release{this};
    input_ = &input;
    if (!ReadChunks(input)) return false;
    DecodeImage(dib);
    return true;
}

int32_t LoadPNG::OpenPNG(const std::string& PicturePathAndName) {
    DecodedDib dib;
    // Truecolour and blended pictures go straight to the pixels the drawing takes.
    direct_ = true;
    struct ReleaseWork {  // the program keeps one decoder for its whole run: give the big buffers back
        LoadPNG* self;
        ~ReleaseWork() {
            self->deinterlaced_.Release();
            self->direct_ = false;
            std::vector<uint32_t>().swap(self->line_);
        }
    } release{this};
    if (!DecodeFile(PicturePathAndName, dib)) return 0;
    Draw(dib);
    return 0;
}

void LoadPNG::StartPixels(DecodedDib& dib) {
    dib.direct = true;
    dib.pixels.width = width_;
    dib.pixels.height = height_;
    dib.pixels.pixels.clear();
    dib.pixels.pixels.reserve(size_t(width_) * size_t(height_));
}

void LoadPNG::Draw(DecodedDib& dib) {
    if (dib.direct) {
        CBitmap::CreateFromPixels(std::move(dib.pixels), dib.topDown ? -1 : 0);
        CBitmap::DrawToPicture(dib.width, dib.height, targetBox_, -1, drawX_, drawY_, keepBoxSize_ ? -1 : 0);
        return;
    }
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

namespace {

// Gathers the inflated bytes into whole rows of the filtered image (the passes' rows one after the other
// when interlaced) and hands each unfiltered row on; bytes past the last row are ignored.
class RowAssembler {
public:
    struct Shape {
        size_t length;  // bytes of a row without its filter byte; 0: the pass is empty
        int64_t rows;
    };
    // row gets each row unfiltered; or, when filtered is set, filtered gets each row as it came, its filter
    // byte first, with eight bytes readable after it (pointing into what was fed when the row lies whole in
    // it: Feed's data has eight readable bytes after it).
    RowAssembler(std::vector<Shape> shapes, unsigned distance,
                 std::function<void(size_t, int64_t, uint8_t*)> row,
                 std::function<void(int64_t, const uint8_t*)> filtered = {})
        : shapes_(std::move(shapes)),
          distance_(distance),
          row_(std::move(row)),
          filtered_(std::move(filtered)) {
        size_t longest = 0;
        for (const Shape& s : shapes_) longest = std::max(longest, s.length);
        // Eight bytes past each row stay readable: the wide filters load ahead.
        current_.Allocate(longest + 1 + 16);
        prior_.Allocate(longest + 1 + 16);
        std::memset(current_.data(), 0, longest + 17);
        NextShape();
    }

    void Feed(const uint8_t* data, size_t n) {
        while (n && shape_ < shapes_.size()) {
            const size_t whole = shapes_[shape_].length + 1;
            if (filtered_ && fill_ == 0 && n >= whole) {
                filtered_(index_, data);
                data += whole;
                n -= whole;
                NextRow();
                continue;
            }
            const size_t want = whole - fill_;
            const size_t take = std::min(want, n);
            std::memcpy(current_.data() + fill_, data, take);
            fill_ += take;
            data += take;
            n -= take;
            if (fill_ == shapes_[shape_].length + 1) Row();
        }
    }

private:
    void NextShape() {
        while (shape_ < shapes_.size() && (shapes_[shape_].length == 0 || shapes_[shape_].rows == 0))
            ++shape_;
        if (shape_ < shapes_.size()) std::memset(prior_.data(), 0, shapes_[shape_].length + 17);
        index_ = 0;
    }
    void Row() {
        fill_ = 0;
        if (filtered_) {
            filtered_(index_, current_.data());
            NextRow();
            return;
        }
        const size_t length = shapes_[shape_].length;
        uint8_t* row = current_.data();
        scanlines::UnfilterRow(row + 1, prior_.data() + 1, length, row[0], distance_);
        row_(shape_, index_, row + 1);
        std::swap(current_, prior_);
        NextRow();
    }
    void NextRow() {
        if (++index_ == shapes_[shape_].rows) {
            ++shape_;
            NextShape();
        }
    }

    std::vector<Shape> shapes_;
    unsigned distance_;
    std::function<void(size_t, int64_t, uint8_t*)> row_;
    std::function<void(int64_t, const uint8_t*)> filtered_;
    ByteBuffer current_, prior_;
    size_t shape_ = 0, fill_ = 0;
    int64_t index_ = 0;
};

// Samples of a packed row (depth 1, 2 or 4) widened to one byte each, a byte of the row at a time.
void WidenRow(const uint8_t* s, int depth, int64_t count, uint8_t* d) {
    if (depth == 8) {
        std::memcpy(d, s, size_t(count));
        return;
    }
    if (depth == 16) {
        for (int64_t k = 0; k < count; ++k) d[k] = s[2 * k];
        return;
    }
    static const auto tables = [] {
        std::array<std::array<uint64_t, 256>, 3> t{};  // depth 1, 2, 4: eight, four or two samples a byte
        for (unsigned b = 0; b < 256; ++b) {
            uint64_t one = 0, two = 0, four = 0;
            for (unsigned k = 0; k < 8; ++k) one |= uint64_t((b >> (7 - k)) & 1) << (8 * k);
            for (unsigned k = 0; k < 4; ++k) two |= uint64_t((b >> (6 - 2 * k)) & 3) << (8 * k);
            for (unsigned k = 0; k < 2; ++k) four |= uint64_t((b >> (4 - 4 * k)) & 15) << (8 * k);
            t[0][b] = one;
            t[1][b] = two;
            t[2][b] = four;
        }
        return t;
    }();
    const int per = 8 / depth;
    const auto& t = tables[depth == 1 ? 0 : depth == 2 ? 1 : 2];
    const int64_t whole = count / per;
    for (int64_t i = 0; i < whole; ++i) {
        const uint64_t v = t[s[i]];
        std::memcpy(d + i * per, &v, size_t(per));
    }
    for (int64_t k = whole * per; k < count; ++k) d[k] = SampleAt(s, depth, size_t(k));
}

}  // namespace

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
    std::vector<RowAssembler::Shape> shapes;
    if (interlaced) {
        needed = 0;
        for (const auto& p : scanlines::kAdam7) {
            const int64_t pw = scanlines::PassExtent(W, p.x0, p.dx),
                          ph = scanlines::PassExtent(H, p.y0, p.dy);
            if (pw && ph) needed += ph * ((pw * bpp + 7) / 8 + 1);
            shapes.push_back({pw && ph ? size_t((pw * bpp + 7) / 8) : 0, pw ? ph : 0});
        }
        // Below 8 bits the passes' partly filled bytes can need more than height x RowBytes + height.
        expected = depth < 8 ? needed : H * rowBytes + H;
    } else {
        shapes.push_back({size_t(rowBytes - 1), H});
    }

    // The image data: the chunks' data one after the other, read as the inflate asks for it.
    const size_t idatSize = imageData_.size;
    size_t chunkAt = imageData_.first, dataAt = 0, chunkLeft = 0, dataLeft = idatSize;
    std::vector<uint8_t> scratch;
    auto source = [&](uint8_t* to, size_t max) -> size_t {
        size_t n = 0;
        while (n < max && dataLeft) {
            if (chunkLeft == 0) {  // the next chunk of the run (ReadChunks checked them)
                const uint8_t* header = input_->Bytes(chunkAt, 8, scratch);
                if (!header) break;
                chunkLeft = BE32(header);
                dataAt = chunkAt + 8;
                chunkAt = dataAt + chunkLeft + 4;
                continue;
            }
            const size_t take = std::min({max - n, chunkLeft, dataLeft});
            const uint8_t* piece = input_->Bytes(dataAt, take, scratch);
            if (!piece) break;
            std::memcpy(to + n, piece, take);
            n += take;
            dataAt += take;
            chunkLeft -= take;
            dataLeft -= take;
        }
        return n;
    };

    // The zlib wrapper: method 8, a window of at most 32K, a consistent check value, no preset dictionary.
    if (idatSize < 2) Raise(kErrSubscript, "PNG: image data too short");
    uint8_t zlibHeader[2];
    if (source(zlibHeader, 2) != 2) Raise(kErrSubscript, "PNG: image data too short");
    const uint8_t cmf = zlibHeader[0], flg = zlibHeader[1];
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || ((unsigned(cmf) << 8) | flg) % 31 != 0 || (flg & 0x20))
        Raise(kErrInvalidCall, "PNG: bad zlib header");
    const size_t compressed = idatSize - 2;
    // Deflate makes at most 1032 bytes of one byte: less input cannot hold the image.
    if (needed / 1032 > int64_t(compressed) + 8) Raise(kErrSubscript, "PNG: image data too short");

    dib.width = width_;
    dib.height = height_;
    const bool trans = hasTransparency_ && useTransparency_;
    const bool sixteen = depth == 16;
    // Rows as the conversion reads them: interlaced images are put together first, with one byte per
    // sample below 8 bits.
    const int srcDepth = interlaced && depth < 8 ? 8 : depth;
    workingDepth_ = (sixteen || srcDepth != depth || (depth == 2 && ct != 2)) ? 8 : 0;

    // What each row becomes, chosen before the rows arrive; side effects wait until the data proved whole.
    RowPlan plan;
    PlanConversion(dib, srcDepth, trans, plan);
    const auto& convert = plan.convert;
    const auto& finish = plan.finish;

    const int64_t pixelBytes = depth < 8 ? 1 : bpp / 8;
    ByteBuffer& deinterlaced = deinterlaced_;
    if (interlaced) deinterlaced.Allocate(size_t(W * H * pixelBytes));
    RowAssembler rows(
        shapes, distance,
        [&](size_t pass, int64_t r, uint8_t* row) {
            if (!interlaced) {
                convert(r, row);
                return;
            }
            const auto& p = scanlines::kAdam7[pass];
            const int64_t pw = scanlines::PassExtent(W, p.x0, p.dx);
            uint8_t* line = deinterlaced.data() + size_t((p.y0 + r * p.dy) * W * pixelBytes);
            if (depth < 8) {
                for (int64_t k = 0; k < pw; ++k) line[p.x0 + k * p.dx] = SampleAt(row, depth, size_t(k));
            } else {
                for (int64_t k = 0; k < pw; ++k)
                    std::memcpy(line + (p.x0 + k * p.dx) * pixelBytes, row + k * pixelBytes,
                                size_t(pixelBytes));
            }
        },
        interlaced ? nullptr : plan.filtered);

    uint32_t adler = 1;
    auto sink = [&](const uint8_t* data, size_t n) {
        adler = Adler32(adler, data, n);
        rows.Feed(data, n);
    };
    // Image data in one piece in memory is inflated where it lies.
    const uint8_t* whole = input_->Whole();
    const InflateOutcome o =
        whole && imageData_.chunks == 1
            ? inflater_.Stream(whole + imageData_.firstData + 2, compressed, expected, sink)
            : inflater_.Stream(source, compressed, expected, sink);
    if (o.tableFailed) Raise(kErrInvalidCall, "PNG: bad compressed data");
    if (o.finished) {
        if (o.afterLength < 4) Raise(kErrInvalidCall, "PNG: zlib check value missing");
        if (BE32(o.after) != adler && !kFuzzing) Raise(kErrInvalidCall, "PNG: zlib check value wrong");
    }
    if (int64_t(o.produced) < needed) Raise(kErrSubscript, "PNG: image data too short");

    if (interlaced)
        for (int64_t i = 0; i < H; ++i) convert(i, deinterlaced.data() + size_t(i * W * pixelBytes));
    finish();
}

void LoadPNG::PlanConversion(DecodedDib& dib, int srcDepth, bool trans, RowPlan& plan) {
    auto& convert = plan.convert;
    auto& finish = plan.finish;
    const int64_t W = width_, H = height_;
    const int depth = bitDepth_, ct = colorType_;
    const bool interlaced = interlace_ == 1;
    const bool sixteen = depth == 16;
    finish = [] {};

    // Grey levels and palette indices without transparency: DIB rows of 1, 4 or 8 bits, top-down.
    if ((ct == 0 || ct == 3) && !trans) {
        const int outBits = (!interlaced && (depth == 1 || depth == 4)) ? depth : 8;
        const int64_t stride = CBitmap::DIBRowBytes(W, outBits);
        dib.rows.Allocate(size_t(stride * H));
        uint8_t* out = dib.rows.data();
        convert = [=](int64_t i, const uint8_t* s) {
            uint8_t* d = out + size_t(i * stride);
            if (outBits == srcDepth) {
                const size_t n = size_t((W * outBits + 7) / 8);
                std::memcpy(d, s, n);
                std::memset(d + n, 0, size_t(stride) - n);
            } else {  // to 8 bits: 2-bit rows widened, 16-bit samples cut to their high byte
                WidenRow(s, srcDepth, W, d);
                std::memset(d + W, 0, size_t(stride - W));
            }
        };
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
        dib.bitsPerPixel = 24;
        dib.topDown = true;
        dib.table = DecodedDib::Table::None;
        if (!sixteen && !interlaced) {
            // The filter is undone straight into the picture's rows, the row above as it was written.
            if (direct_) {
                StartPixels(dib);
                PixelVector* px = &dib.pixels.pixels;
                plan.filtered = [=](int64_t i, const uint8_t* s) {
                    const size_t at = px->size();
                    px->resize(at + size_t(W));
                    uint32_t* d = px->data() + at;
                    scanlines::UnfilterRgbRow(s + 1, i ? reinterpret_cast<const uint8_t*>(d - W) : nullptr,
                                              reinterpret_cast<uint8_t*>(d), size_t(W), s[0], 4);
                };
                return;
            }
            const int64_t stride = CBitmap::DIBRowBytes(W, 24);
            dib.rows.Allocate(size_t(stride * H), 16);  // the last pixel's four-byte store
            uint8_t* out = dib.rows.data();
            plan.filtered = [=](int64_t i, const uint8_t* s) {
                uint8_t* d = out + size_t(i * stride);
                scanlines::UnfilterRgbRow(s + 1, i ? d - stride : nullptr, d, size_t(W), s[0], 3);
                std::memset(d + 3 * W, 0, size_t(stride - 3 * W));
            };
            return;
        }
        if (direct_) {
            StartPixels(dib);
            const size_t step = sixteen ? 6 : 3, hi = sixteen ? 2 : 1;
            PixelVector* px = &dib.pixels.pixels;
            convert = [=](int64_t, const uint8_t* s) {
                const size_t at = px->size();
                px->resize(at + size_t(W));
                uint32_t* d = px->data() + at;
                for (int64_t k = 0; k < W; ++k, s += step)
                    d[k] = (uint32_t(s[0]) << 16) | (uint32_t(s[hi]) << 8) | s[2 * hi];
            };
            return;
        }
        const int64_t stride = CBitmap::DIBRowBytes(W, 24);
        dib.rows.Allocate(size_t(stride * H));
        uint8_t* out = dib.rows.data();
        const size_t step = sixteen ? 6 : 3, hi = sixteen ? 2 : 1;
        convert = [=](int64_t i, const uint8_t* s) {
            uint8_t* d = out + size_t(i * stride);
            int64_t k = 0;
            if (!sixteen) {
                // Four bytes at a time, red-green-blue turned round; each store's fourth byte is
                // overwritten by the next pixel, and the last pixel is done alone.
                for (; k + 1 < W; ++k, s += 3, d += 3) {
                    uint32_t v;
                    std::memcpy(&v, s, 4);
                    v = __builtin_bswap32(v) >> 8;
                    std::memcpy(d, &v, 4);
                }
            }
            for (; k < W; ++k, s += step, d += 3) {
                d[0] = s[2 * hi];
                d[1] = s[hi];
                d[2] = s[0];
            }
            std::memset(d, 0, size_t(stride - W * 3));
        };
        dib.bitsPerPixel = 24;
        dib.topDown = true;
        dib.table = DecodedDib::Table::None;
        return;
    }

    // Everything else becomes blue, green, red, alpha pixels, row by row.
    std::function<void(const uint8_t*, uint32_t*)> pixels;
    if (ct == 0 || ct == 3) {
        std::vector<uint8_t> colours = palette_;
        std::vector<uint8_t> alpha = transparency_;
        if (ct == 0) {
            // Grey images get the grey ramp as palette and one alpha per level, 0 for the tRNS level.
            const std::vector<uint8_t> trnsData = transparency_;
            const int levels = sixteen ? 256 : 1 << depth;
            const int step = int(std::lround(255.0 / (levels - 1)));
            colours.assign(size_t(levels) * 3, 0);
            for (int k = 0; k < levels; ++k)
                colours[3 * size_t(k)] = colours[3 * size_t(k) + 1] = colours[3 * size_t(k) + 2] =
                    uint8_t(k * step);
            alpha.assign(size_t(levels), 255);
            if (trnsData.size() >= 2 && trnsData[1] < levels) alpha[trnsData[1]] = 0;
            // The decoder keeps the ramp and its alphas as its palette once the image is decoded.
            finish = [this, alpha, depth] {
                palette_ = CBitmap::GreyPalette(int16_t(depth), 0);
                transparency_ = alpha;
            };
        }
        auto lut = std::make_shared<std::array<uint32_t, 256>>();
        for (unsigned k = 0; k < 256; ++k) {
            uint32_t c = 0;  // an index beyond the palette shows black
            if (size_t(k) * 3 + 2 < colours.size())
                c = uint32_t(colours[3 * k + 2]) | (uint32_t(colours[3 * k + 1]) << 8) |
                    (uint32_t(colours[3 * k]) << 16);
            (*lut)[k] = c | (uint32_t(k < alpha.size() ? alpha[k] : 255) << 24);
        }
        if (ct == 0 && sixteen) {
            // 16-bit grey: the transparent level is matched on the whole 16-bit sample.
            const std::vector<uint8_t>& t = transparency_;
            const unsigned level = t.size() >= 2 ? (unsigned(t[0]) << 8) | t[1] : 0x10000;
            pixels = [W, level](const uint8_t* s, uint32_t* d) {
                for (int64_t k = 0; k < W; ++k, s += 2) {
                    const uint32_t g = s[0];
                    const uint32_t a = ((unsigned(s[0]) << 8) | s[1]) == level ? 0 : 255;
                    d[k] = g | (g << 8) | (g << 16) | (a << 24);
                }
            };
        } else {
            const int sd = srcDepth;
            pixels = [W, sd, lut](const uint8_t* s, uint32_t* d) {
                if (sd == 8) {
                    for (int64_t k = 0; k < W; ++k) d[k] = (*lut)[s[k]];
                } else {
                    for (int64_t k = 0; k < W; ++k) d[k] = (*lut)[SampleAt(s, sd, size_t(k))];
                }
            };
        }
    } else if (ct == 2) {
        // The tRNS colour: low bytes of its samples at 8 bits, the whole samples at 16.
        const bool valid = transparency_.size() >= 6;
        std::array<uint8_t, 6> t{};
        if (valid) std::memcpy(t.data(), transparency_.data(), 6);
        pixels = [W, valid, t, sixteen](const uint8_t* s, uint32_t* d) {
            for (int64_t k = 0; k < W; ++k) {
                bool match;
                uint32_t c;
                if (sixteen) {
                    const uint8_t* p = s + 6 * k;
                    c = p[4] | (uint32_t(p[2]) << 8) | (uint32_t(p[0]) << 16);
                    match = valid && std::memcmp(p, t.data(), 6) == 0;
                } else {
                    const uint8_t* p = s + 3 * k;
                    c = p[2] | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
                    match = valid && p[0] == t[1] && p[1] == t[3] && p[2] == t[5];
                }
                d[k] = c | (match ? 0u : 0xFF000000u);
            }
        };
    } else {
        finish = [this] { hasAlpha_ = true; };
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
            uint8_t* out = dib.rows.data();
            convert = [=](int64_t i, const uint8_t* s) {
                pixels(s, reinterpret_cast<uint32_t*>(out + size_t(H - 1 - i) * stride));
            };
            dib.bitsPerPixel = 32;
            dib.topDown = false;
            dib.table = DecodedDib::Table::None;
            return;
        }
    }

    // Blend over the background, into 24-bit rows bottom-up: the pixels of the background box where the
    // picture lands, or one colour.
    const int64_t stride = CBitmap::DIBRowBytes(W, 24);
    if (!(backgroundBox_ && direct_)) dib.rows.Allocate(size_t(stride * H));
    uint8_t* o24 = dib.rows.data();
    dib.bitsPerPixel = 24;
    dib.topDown = false;
    dib.table = DecodedDib::Table::None;
    line_.resize(size_t(W));
    uint32_t* line = line_.data();
    if (!backgroundBox_) {
        const int32_t colour = ownBackgroundColour_ != 0 ? ownBackgroundColour_ : backgroundColour_;
        const unsigned bg[3] = {unsigned(colour >> 16) & 0xFF, unsigned(colour >> 8) & 0xFF,
                                unsigned(colour) & 0xFF};
        const uint8_t pad = bg[0] == bg[1] && bg[1] == bg[2] ? uint8_t(bg[0]) : 0;
        const bool rgba8 = ct == 6 && depth == 8 && srcDepth == 8;
        convert = [=](int64_t i, const uint8_t* s) {
            uint8_t* d = o24 + size_t((H - 1 - i) * stride);
            if (!rgba8) {
                pixels(s, line);
                s = reinterpret_cast<const uint8_t*>(line);  // blue, green, red, alpha
            }
            // 8-bit red, green, blue, alpha straight from the row, or the converted pixels.
            const int r = rgba8 ? 0 : 2, b = rgba8 ? 2 : 0;
            for (int64_t k = 0; k < W; ++k, s += 4, d += 3) {
                const unsigned a = s[3];
                if (a == 255) {
                    d[0] = s[b];
                    d[1] = s[1];
                    d[2] = s[r];
                } else if (a == 0) {
                    d[0] = uint8_t(bg[0]);
                    d[1] = uint8_t(bg[1]);
                    d[2] = uint8_t(bg[2]);
                } else {
                    const unsigned na = 255 - a;
                    d[0] = uint8_t((s[b] * a + bg[0] * na + 255) >> 8);
                    d[1] = uint8_t((s[1] * a + bg[1] * na + 255) >> 8);
                    d[2] = uint8_t((s[r] * a + bg[2] * na + 255) >> 8);
                }
            }
            std::memset(d, pad, size_t(stride - 3 * W));
        };
        return;
    }

    // Over the box: the colours go in now with their alphas aside; the box is read, and the blend done,
    // once the data proved whole. A picture without a pixel to blend never reads the box.
    alpha_.Release();
    if (direct_) StartPixels(dib);
    PixelVector* px = direct_ ? &dib.pixels.pixels : nullptr;
    convert = [=, this](int64_t i, const uint8_t* s) {
        pixels(s, line);
        bool opaque = true;
        if (px) {  // the picture's pixels, rows from the top
            const size_t at = px->size();
            px->resize(at + size_t(W));
            uint32_t* d = px->data() + at;
            for (int64_t k = 0; k < W; ++k) {
                d[k] = line[k] & 0x00FFFFFFu;
                opaque &= (line[k] >> 24) == 255;
            }
        } else {
            uint8_t* d = o24 + size_t((H - 1 - i) * stride);
            for (int64_t k = 0; k < W; ++k, d += 3) {
                const uint32_t p = line[k];
                d[0] = uint8_t(p);
                d[1] = uint8_t(p >> 8);
                d[2] = uint8_t(p >> 16);
                opaque &= (p >> 24) == 255;
            }
            std::memset(d, 0, size_t(stride - 3 * W));
        }
        if (opaque) return;
        if (alpha_.empty()) {
            alpha_.Allocate(size_t(W * H));
            std::memset(alpha_.data(), 255, size_t(W * H));
        }
        uint8_t* a = alpha_.data() + size_t(i * W);
        for (int64_t k = 0; k < W; ++k) a[k] = uint8_t(line[k] >> 24);
    };
    finish = [=, this, finishFirst = finish] {
        finishFirst();
        PictureSurface* box = backgroundBox_;
        if (box->Width() < double(W) * kTwipsPerPixel) box->SetWidth(double(W) * kTwipsPerPixel + 100);
        if (box->Height() < double(H) * kTwipsPerPixel) box->SetHeight(double(H) * kTwipsPerPixel + 100);
        if (alpha_.empty()) return;
        // A box of one colour (the preview's key colour) is not copied: every pixel under is that colour.
        const std::optional<uint32_t> plain = box->PlainColour(drawX_, drawY_, int(W), int(H));
        PixelImage under;
        const bool read = !plain && box->CopyPixels(drawX_, drawY_, int(W), int(H), under) &&
                          under.width == W && under.height == H;
        for (int64_t i = 0; i < H; ++i) {
            const uint8_t* a = alpha_.data() + size_t(i * W);
            uint8_t* d = px ? nullptr : o24 + size_t((H - 1 - i) * stride);
            uint32_t* dp = px ? px->data() + size_t(i) * size_t(W) : nullptr;
            const uint32_t* u = read ? under.pixels.data() + size_t(i) * size_t(W) : nullptr;
            for (int64_t k = 0; k < W; ++k) {
                const unsigned al = a[k];
                if (al == 255) continue;
                const uint32_t bgPixel = plain ? *plain : u ? u[k] : 0;  // a failed read leaves black
                uint32_t blended = 0;
                for (int c = 0; c < 3; ++c) {
                    const unsigned bgc = (bgPixel >> (8 * c)) & 0xFF;
                    const unsigned fg = dp ? (dp[k] >> (8 * c)) & 0xFF : d[3 * k + c];
                    const unsigned v = al == 0 ? bgc : (fg * al + bgc * (255 - al) + 255) >> 8;
                    blended |= uint32_t(v & 0xFF) << (8 * c);
                    if (!dp) d[3 * k + c] = uint8_t(v);
                }
                if (dp) dp[k] = blended;
            }
        }
        alpha_.Release();
    };
}

}  // namespace kelvo::codecs

#include "shared/picture_header.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>

namespace kelvo {

namespace {

using Header = std::optional<PictureHeaderSize>;

// Reads n bytes at the stream's position; false when the file ends first.
bool ReadBytes(std::ifstream& in, unsigned char* out, std::streamsize n) {
    return bool(in.read(reinterpret_cast<char*>(out), n));
}

std::uint32_t Be(const unsigned char* b, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
    return v;
}

std::uint32_t Le(const unsigned char* b, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

Header Sized(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    return PictureHeaderSize{width, height};
}

Header PngSize(std::ifstream& in) {
    std::array<unsigned char, 24> h{};
    if (!ReadBytes(in, h.data(), std::streamsize(h.size()))) return std::nullopt;
    static constexpr std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!std::equal(signature.begin(), signature.end(), h.begin())) return std::nullopt;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return std::nullopt;
    return Sized(Be(&h[16], 4), Be(&h[20], 4));
}

// Frame headers: SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameHeader(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The next marker after the position, as a JPEG decoder finds it: bytes before a 0xFF and fill
// bytes 0xFF are passed over, as is a stuffed 0xFF 0x00. 0 at the end of the file.
unsigned char NextMarker(std::ifstream& in) {
    unsigned char b = 0;
    for (;;) {
        do {
            if (!ReadBytes(in, &b, 1)) return 0;
        } while (b != 0xFF);
        do {
            if (!ReadBytes(in, &b, 1)) return 0;
        } while (b == 0xFF);
        if (b != 0x00) return b;
    }
}

// The segments up to the first frame header are stepped over by their lengths, nothing of them read.
Header JpegSize(std::ifstream& in) {
    unsigned char soi[2];
    if (!ReadBytes(in, soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
    for (;;) {
        const unsigned char marker = NextMarker(in);
        if (marker == 0 || marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the data
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;        // markers without a length
        unsigned char length[2];
        if (!ReadBytes(in, length, 2) || Be(length, 2) < 2) return std::nullopt;
        if (IsFrameHeader(marker)) {
            unsigned char frame[5];  // precision, height, width
            if (!ReadBytes(in, frame, 5)) return std::nullopt;
            return Sized(Be(&frame[3], 2), Be(&frame[1], 2));
        }
        if (!in.seekg(std::streamoff(Be(length, 2) - 2), std::ios::cur)) return std::nullopt;
    }
}

// Steps over a GIF extension's data sub-blocks, up to and with the empty one.
bool SkipSubBlocks(std::ifstream& in) {
    unsigned char size = 0;
    for (;;) {
        if (!ReadBytes(in, &size, 1)) return false;
        if (size == 0) return true;
        if (!in.seekg(size, std::ios::cur)) return false;
    }
}

// The logical screen, widened to the first image where that image reaches past it (a decoder takes the
// image's extent for a screen it does not believe). A file cut short after the screen keeps the screen.
Header GifSize(std::ifstream& in) {
    std::array<unsigned char, 13> h{};
    if (!ReadBytes(in, h.data(), std::streamsize(h.size()))) return std::nullopt;
    if (h[0] != 'G' || h[1] != 'I' || h[2] != 'F' || h[3] != '8' || (h[4] != '7' && h[4] != '9') ||
        h[5] != 'a')
        return std::nullopt;
    std::int64_t width = Le(&h[6], 2), height = Le(&h[8], 2);
    if (h[10] & 0x80) in.seekg(std::streamoff(3) << ((h[10] & 7) + 1), std::ios::cur);
    unsigned char block = 0;
    while (in && ReadBytes(in, &block, 1)) {
        if (block == 0x21) {  // an extension: its label, then its data
            unsigned char label = 0;
            if (!ReadBytes(in, &label, 1) || !SkipSubBlocks(in)) break;
            continue;
        }
        if (block != 0x2C) break;          // the trailer, or what no decoder reads on
        std::array<unsigned char, 8> d{};  // left, top, width, height
        if (!ReadBytes(in, d.data(), std::streamsize(d.size()))) break;
        width = std::max<std::int64_t>(width, std::int64_t(Le(&d[0], 2)) + Le(&d[4], 2));
        height = std::max<std::int64_t>(height, std::int64_t(Le(&d[2], 2)) + Le(&d[6], 2));
        break;
    }
    return Sized(width, height);
}

// The core header (12 bytes) holds 16-bit sizes, every later one signed 32-bit sizes, a negative height
// for rows from the top.
Header BmpSize(std::ifstream& in) {
    std::array<unsigned char, 26> h{};
    if (!ReadBytes(in, h.data(), std::streamsize(h.size()))) return std::nullopt;
    if (h[0] != 'B' || h[1] != 'M') return std::nullopt;
    const std::uint32_t infoSize = Le(&h[14], 4);
    if (infoSize == 12) return Sized(Le(&h[18], 2), Le(&h[20], 2));
    if (infoSize < 16) return std::nullopt;
    const auto width = std::int32_t(Le(&h[18], 4));
    const auto height = std::int32_t(Le(&h[22], 4));
    return Sized(width, std::llabs(std::int64_t(height)));
}

// The formats by the first byte of their files: the reader of the size and the type the
// working folders name them by.
struct Format {
    Header (*size)(std::ifstream&);
    const char* type;
};

const Format* FormatOf(unsigned char first) {
    static constexpr Format png{PngSize, ".png"}, jpeg{JpegSize, ".jpg"}, gif{GifSize, ".gif"},
        bmp{BmpSize, ".bmp"};
    switch (first) {
        case 0x89:
            return &png;
        case 0xFF:
            return &jpeg;
        case 'G':
            return &gif;
        case 'B':
            return &bmp;
        default:
            return nullptr;
    }
}

// The file's format, when its header gives a size.
const Format* ReadableFormat(const std::string& path, Header& size) {
    std::ifstream in(path, std::ios::binary);
    unsigned char first = 0;
    if (!in || !ReadBytes(in, &first, 1)) return nullptr;
    in.seekg(0);
    const Format* format = FormatOf(first);
    if (!format) return nullptr;
    size = format->size(in);
    return size ? format : nullptr;
}

}  // namespace

std::optional<PictureHeaderSize> ReadPictureHeaderSize(const std::string& path) {
    Header size;
    ReadableFormat(path, size);
    return size;
}

std::optional<std::string> PictureFileType(const std::string& path) {
    Header size;
    if (const Format* format = ReadableFormat(path, size)) return format->type;
    return std::nullopt;
}

bool ExceedsPictureMemory(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && (width > kMaxPicturePixels / height);
}

bool BmpCutShort(std::string_view bytes, std::uint64_t fileBytes) {
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 26 || h[0] != 'B' || h[1] != 'M') return false;
    const std::uint64_t offBits = Le(&h[10], 4), infoSize = Le(&h[14], 4);
    std::int64_t width = 0, height = 0;
    std::uint32_t bitCount = 0, compression = 0, imageSize = 0;
    if (infoSize == 12) {
        width = Le(&h[18], 2);
        height = Le(&h[20], 2);
        bitCount = Le(&h[24], 2);
    } else {
        if (infoSize < 16 || bytes.size() < 30) return false;
        width = std::int32_t(Le(&h[18], 4));
        height = std::llabs(std::int64_t(std::int32_t(Le(&h[22], 4))));
        bitCount = Le(&h[28], 2);
        if (infoSize >= 20 && bytes.size() >= 34) compression = Le(&h[30], 4);
        if (infoSize >= 24 && bytes.size() >= 38) imageSize = Le(&h[34], 4);
    }
    // A size past the bound is refused as too big, before anything is decoded.
    if (width <= 0 || height <= 0 || bitCount == 0 || bitCount > 64 || ExceedsPictureMemory(width, height))
        return false;
    // The pixels begin where the header says, and never inside the headers.
    const std::uint64_t start = std::max<std::uint64_t>(offBits, 14 + infoSize);
    std::uint64_t pixels = 0;
    constexpr std::uint32_t Rgb = 0, BitFields = 3, AlphaBitFields = 6;
    if (compression == Rgb || compression == BitFields || compression == AlphaBitFields) {
        const std::uint64_t rowBits = std::uint64_t(width) * bitCount;
        const std::uint64_t stride = (rowBits + 31) / 32 * 4;
        pixels = stride * std::uint64_t(height - 1) + (rowBits + 7) / 8;
    } else {
        pixels = imageSize;  // run lengths, or a JPEG or PNG inside: as long as the header says
    }
    return fileBytes < start + pixels;
}

bool BmpFileCutShort(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    std::array<char, 54> head{};
    in.seekg(0);
    in.read(head.data(), std::streamsize(head.size()));
    return BmpCutShort(std::string_view(head.data(), std::size_t(in.gcount())), std::uint64_t(size));
}

bool PictureFileTooBig(const std::string& path) {
    const auto size = ReadPictureHeaderSize(path);
    return size && ExceedsPictureMemory(size->width, size->height);
}

}  // namespace kelvo

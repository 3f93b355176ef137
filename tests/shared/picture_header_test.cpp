// A picture file's size read from its header alone, for each format and the ways a header can be laid
// out or cut short, and the memory bound at its edge.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "shared/picture_header.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

// Little-endian helpers put the low byte first, so Le16(0x1234) gives the bytes 0x34, 0x12. The Be
// forms give the same bytes high byte first.
std::string Le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Be16(unsigned v) { return {char(v >> 8), char(v & 0xFF)}; }
std::string Be32(unsigned v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }
// Takes ints, so values above 0x7F such as 0xFF can be written in a brace list without a narrowing
// error.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += char(c);
    return s;
}

std::string Png(unsigned w, unsigned h) {
    // The chunk length is 13, with width and height big-endian. The five bytes after them are bit
    // depth 8, colour type 2 and three zero fields. No CRC follows, since only the header is read.
    return Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           Bytes({8, 2, 0, 0, 0});
}
// A JPEG: start of image, the given segments, then a frame header of the given marker.
std::string Jpeg(const std::string& before, int frameMarker, unsigned w, unsigned h) {
    // The length of 17 counts 2 for itself, 1 for precision, 2 for height, 2 for width, 1 for the
    // component count and 3 × 3 component bytes. Height comes before width.
    return Bytes({0xFF, 0xD8}) + before + Bytes({0xFF, frameMarker}) + Be16(17) + Bytes({8}) + Be16(h) +
           Be16(w) + Bytes({3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
}
std::string App(int n, const std::string& body) {
    // A segment's length includes its own two bytes, so a 4-byte body is written with length 6.
    return Bytes({0xFF, 0xE0 + n}) + Be16(unsigned(body.size() + 2)) + body;
}
// A GIF with a global colour table of 4 entries, an extension, and an image at (left, top).
std::string Gif(unsigned sw, unsigned sh, unsigned left, unsigned top, unsigned w, unsigned h) {
    // Flags 0x81 declare a global colour table of size field 1, that is 4 entries of 3 bytes,
    // which are the 12 zero bytes. After the graphic control extension comes the image descriptor
    // 0x2C, then a small LZW block and the trailer 0x3B.
    return "GIF89a" + Le16(sw) + Le16(sh) + Bytes({0x81, 0, 0}) + std::string(12, '\0') +
           Bytes({0x21, 0xF9, 4, 0, 0, 0, 0, 0}) + Bytes({0x2C}) + Le16(left) + Le16(top) + Le16(w) +
           Le16(h) + Bytes({0, 2, 2, 0x44, 1, 0, 0x3B});
}
std::string Bmp(unsigned infoSize, const std::string& sizes) {
    // Pixel data starts at 54 = 14 + 40. The info header size picks how the following `sizes`
    // bytes are read.
    return "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(infoSize) + sizes + std::string(40, '\0');
}

TEST(PictureHeader, EachFormatsSizeFromItsHeader) {
    // This Exif body holds a baseline frame marker of size 9×9. The progressive case still expects
    // 30000, so APP segments must be skipped by their length rather than searched for markers.
    const std::string exif = "Exif" + std::string(2, '\0') + Bytes({0xFF, 0xC0, 0, 17, 8, 0, 9, 0, 9});
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::pair<long, long>> size;
    } cases[] = {
        {"png", Png(3000, 2000), {{3000, 2000}}},
        {"png cut short", Png(3000, 2000).substr(0, 20), std::nullopt},
        {"png of width 0", Png(0, 20), std::nullopt},
        {"baseline jpeg", Jpeg("", 0xC0, 3000, 2000), {{3000, 2000}}},
        {"progressive jpeg after a thumbnail's frame inside its exif segment and fill bytes",
         Jpeg(App(1, exif) + App(0, "JFIF") + Bytes({0xFF, 0xFF}), 0xC2, 30000, 30000),
         {{30000, 30000}}},
        {"jpeg whose tables come first",
         Jpeg(Bytes({0xFF, 0xC4}) + Be16(4) + "ab", 0xC1, 64, 48),
         {{64, 48}}},
        {"jpeg with its data before any frame", Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 2}) + Jpeg("", 0xC0, 9, 9),
         std::nullopt},
        {"jpeg cut in its segments", Jpeg(App(0, std::string(40, 'x')), 0xC0, 9, 9).substr(0, 20),
         std::nullopt},
        {"gif", Gif(3000, 2000, 0, 0, 3000, 2000), {{3000, 2000}}},
        {"gif whose image reaches past its screen", Gif(10, 10, 5, 7, 30000, 20000), {{30005, 20007}}},
        {"gif cut after its screen", Gif(640, 480, 0, 0, 1, 1).substr(0, 13), {{640, 480}}},
        {"bmp", Bmp(40, Le32(3000) + Le32(2000)), {{3000, 2000}}},
        {"bmp with rows from the top", Bmp(124, Le32(3000) + Le32(unsigned(-2000))), {{3000, 2000}}},
        {"bmp with the core header", Bmp(12, Le16(300) + Le16(200)), {{300, 200}}},
        {"bmp of a negative width", Bmp(40, Le32(unsigned(-5)) + Le32(5)), std::nullopt},
        {"text", "plain text", std::nullopt},
        {"empty", "", std::nullopt},
    };
    // The expected sizes encode these rules: a GIF reports its screen widened to hold the image,
    // as 5 + 30000 = 30005 shows. Its first 13 bytes are enough for the screen size. A negative
    // BMP height gives its absolute value, and a scan marker met before any frame ends the search.
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir / "picture";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        const auto got = ReadPictureHeaderSize(file);
        // ASSERT, so a case that wrongly has no size stops here before got is dereferenced.
        ASSERT_EQ(got.has_value(), c.size.has_value());
        if (got) {
            EXPECT_EQ(got->width, c.size->first);
            EXPECT_EQ(got->height, c.size->second);
        }
    }
    EXPECT_FALSE(ReadPictureHeaderSize(dir / "missing").has_value());
}

// A BMP: its file header, an information header of 40 bytes (or the core header of 12), then
// `pixels` bytes.
std::string BmpOf(int width, int height, unsigned bits, unsigned compression, unsigned imageSize,
                  std::size_t pixels, bool core = false) {
    const unsigned info = core ? 12 : 40;
    // The data offset is 14 plus the info size, so 54, or 26 for the core header.
    std::string header = "BM" + Le32(0) + Le32(0) + Le32(14 + info) + Le32(info);
    if (core)
        header += Le16(unsigned(width)) + Le16(unsigned(height)) + Le16(1) + Le16(bits);
    else
        header += Le32(unsigned(width)) + Le32(unsigned(height)) + Le16(1) + Le16(bits) + Le32(compression) +
                  Le32(imageSize) + std::string(16, '\0');
    return header + std::string(pixels, '\x11');
}

// A BMP that ends before the pixels its header declares would be read with the rest made up: it
// is told from its header and its length. The last row's padding may be missing.
TEST(PictureHeader, ABmpShorterThanItsHeaderSays) {
    // Rows are padded to 4 bytes. A width of 3 at 24 bits is 9 bytes padded to 12, so two rows
    // need 12 + 9 = 21 bytes: 21 is whole and 20 is cut. A width of 33 at 1 bit is 5 bytes padded
    // to 8, so 8 × 3 + 5 is whole. Run-length data is measured against the stated image size of
    // 500. A 30-byte cut ends right after the bit depth, at 14 + 4 + 4 + 4 + 2 + 2.
    struct Case {
        const char* name;
        std::string bytes;
        bool cut;
    } cases[] = {
        {"whole: 60 rows of 360 bytes", BmpOf(120, 60, 24, 0, 0, 360 * 60), false},
        {"10 bytes of pixels", BmpOf(120, 60, 24, 0, 0, 10), true},
        {"a row short", BmpOf(120, 60, 24, 0, 0, 360 * 59), true},
        {"rows from the top, a byte short", BmpOf(120, -60, 24, 0, 0, 360 * 60 - 1), true},
        {"the last row without its padding", BmpOf(3, 2, 24, 0, 0, 12 + 9), false},
        {"a byte of the last row missing", BmpOf(3, 2, 24, 0, 0, 12 + 8), true},
        {"1-bit rows", BmpOf(33, 4, 1, 0, 0, 8 * 3 + 5), false},
        {"bit fields, 32-bit, cut", BmpOf(10, 10, 32, 3, 0, 399), true},
        {"run lengths as long as stated", BmpOf(100, 100, 8, 1, 500, 500), false},
        {"run lengths cut", BmpOf(100, 100, 8, 1, 500, 499), true},
        {"core header, whole", BmpOf(4, 4, 24, 0, 0, 12 * 4, true), false},
        {"core header, cut", BmpOf(4, 4, 24, 0, 0, 12 * 4 - 1, true), true},
        {"cut in its header, after the bit depth", BmpOf(120, 60, 24, 0, 0, 0).substr(0, 30), true},
        {"cut before its bit depth: no size to tell", BmpOf(120, 60, 24, 0, 0, 0).substr(0, 28), false},
        {"no BMP", "plain text that is long enough to hold a header of fifty-four bytes", false},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both forms must agree: the check on bytes given their length, and the check on the file.
        EXPECT_EQ(BmpCutShort(c.bytes, c.bytes.size()), c.cut);
        const std::string file = dir / "picture.bmp";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(BmpFileCutShort(file), c.cut);
    }
    // A file that cannot be opened is not reported as cut short.
    EXPECT_FALSE(BmpFileCutShort(dir / "missing.bmp"));
}

TEST(PictureHeader, TheMemoryBoundAtItsEdge) {
    // The bound sits at 8192 × 8192 = 67,108,864 pixels, and one more row goes past it.
    EXPECT_FALSE(ExceedsPictureMemory(8192, 8192)) << "64 M pixels";
    EXPECT_TRUE(ExceedsPictureMemory(8192, 8193));
    EXPECT_TRUE(ExceedsPictureMemory(30000, 30000));
    EXPECT_TRUE(ExceedsPictureMemory(65535, 65535));
    EXPECT_FALSE(ExceedsPictureMemory(3000, 2000));

    test::TempDir dir;
    std::ofstream(dir / "big.jpg", std::ios::binary) << Jpeg("", 0xC0, 30000, 30000);
    std::ofstream(dir / "photo.jpg", std::ios::binary) << Jpeg("", 0xC0, 3000, 2000);
    std::ofstream(dir / "text.jpg", std::ios::binary) << "plain text";
    EXPECT_TRUE(PictureFileTooBig(dir / "big.jpg"));
    EXPECT_FALSE(PictureFileTooBig(dir / "photo.jpg"));
    // A header that yields no size is never judged too big.
    EXPECT_FALSE(PictureFileTooBig(dir / "text.jpg")) << "left to the decoder";
}

}  // namespace
}  // namespace kelvo

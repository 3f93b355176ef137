// Row filters undone by the wide routines against the filters' plain definitions, for every filter type,
// pixel size and short width, with and without a row above.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "scanlines.h"

namespace kelvo::codecs::testing {
namespace {

using Bytes = std::vector<uint8_t>;

uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// The definitions, byte by byte: a is the byte one pixel to the left, b the byte above, c above-left.
Bytes Reference(Bytes row, const Bytes& prior, unsigned type, unsigned distance) {
    for (size_t i = 0; i < row.size(); ++i) {
        const int a = i >= distance ? row[i - distance] : 0, b = prior[i];
        const int c = i >= distance ? prior[i - distance] : 0;
        switch (type) {
            case 1:
                row[i] = uint8_t(row[i] + a);
                break;
            case 2:
                row[i] = uint8_t(row[i] + b);
                break;
            case 3:
                row[i] = uint8_t(row[i] + (a + b) / 2);
                break;
            case 4:
                row[i] = uint8_t(row[i] + Paeth(a, b, c));
                break;
            default:
                break;
        }
    }
    return row;
}

Bytes Random(std::mt19937& rng, size_t n) {
    Bytes v(n);
    // Runs of equal bytes and extremes as well as noise: they decide the Paeth predictor's ties.
    for (size_t i = 0; i < n; ++i) v[i] = rng() % 4 == 0 ? uint8_t(rng() % 2 ? 255 : 0) : uint8_t(rng());
    return v;
}

constexpr unsigned kTypes[] = {0, 1, 2, 3, 4, 5, 200};

TEST(Scanlines, RowsUnfilteredInPlaceMatchTheDefinitions) {
    std::mt19937 rng(3);
    for (unsigned distance : {1u, 2u, 3u, 4u, 6u, 8u})
        for (unsigned type : kTypes)
            for (size_t pixels = 1; pixels <= 23; ++pixels)
                for (int trial = 0; trial < 4; ++trial) {
                    const size_t n = pixels * distance;
                    const Bytes raw = Random(rng, n), prior = Random(rng, n);
                    Bytes row = raw, above = prior;
                    row.resize(n + 16);  // the routines read ahead and write one byte past the row
                    above.resize(n + 16);
                    scanlines::UnfilterRow(row.data(), above.data(), n, type, distance);
                    row.resize(n);
                    ASSERT_EQ(row, Reference(raw, prior, type, distance))
                        << "distance " << distance << ", type " << type << ", " << pixels << " pixels";
                }
}

// Truecolour rows undone straight into blue, green, red pixels of three or four bytes, the row above as
// they were written.
TEST(Scanlines, TruecolourRowsUnfilteredIntoPixelsMatchTheDefinitions) {
    std::mt19937 rng(4);
    for (unsigned outBytes : {3u, 4u})
        for (unsigned type : kTypes)
            for (size_t width = 1; width <= 23; ++width)
                for (bool first : {true, false}) {
                    const size_t n = 3 * width;
                    const Bytes raw = Random(rng, n);
                    const Bytes prior = first ? Bytes(n, 0) : Random(rng, n);
                    // The row above as the routine wrote it: turned round, with a fourth byte of 0.
                    Bytes above(outBytes * width + 16, 0xEE);
                    for (size_t k = 0; k < width; ++k) {
                        for (size_t ch = 0; ch < 3; ++ch) above[outBytes * k + ch] = prior[3 * k + 2 - ch];
                        if (outBytes == 4) above[4 * k + 3] = 0;
                    }
                    Bytes row = raw;
                    row.resize(n + 16, 0x77);
                    Bytes out(outBytes * width + 16, 0x55);
                    scanlines::UnfilterRgbRow(row.data(), first ? nullptr : above.data(), out.data(), width,
                                              type, outBytes);
                    const Bytes want = Reference(raw, prior, type, 3);
                    for (size_t k = 0; k < width; ++k) {
                        SCOPED_TRACE(::testing::Message()
                                     << outBytes << " bytes a pixel, type " << type << ", width " << width
                                     << (first ? ", first row" : "") << ", pixel " << k);
                        EXPECT_EQ(out[outBytes * k], want[3 * k + 2]);
                        EXPECT_EQ(out[outBytes * k + 1], want[3 * k + 1]);
                        EXPECT_EQ(out[outBytes * k + 2], want[3 * k]);
                        if (outBytes == 4) {
                            EXPECT_EQ(out[outBytes * k + 3], 0);
                        }
                    }
                    for (size_t i = outBytes * width + (outBytes == 3 ? 1 : 0); i < out.size(); ++i)
                        ASSERT_EQ(out[i], 0x55) << "written past the row";
                }
}

}  // namespace
}  // namespace kelvo::codecs::testing

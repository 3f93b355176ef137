// The greyscale mask and the blend of a rendering with the tint picture through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "editing/editing.h"

namespace kelvo {
namespace {

using editing::Merge_Pictures_Through_Mask;
using editing::PixelBuffer;

// Appends w*h pixels of four bytes each, in the order blue, green, red, reserved; the reserved
// byte is zero unless given.
PixelBuffer Uniform(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t reserved = 0) {
    PixelBuffer p{w, h, {}};
    for (int i = 0; i < w * h; ++i) p.bgra.insert(p.bgra.end(), {b, g, r, reserved});
    return p;
}

// One byte value tried over a whole picture: a is the rendering byte, b the tint byte and expected
// the blended byte. With invert -1 the rendering's weight m is 255 minus the mask grey; with 1 it
// is the grey itself. So grey 255 with invert 1 gives the same 1 as grey 0 with invert -1.
struct BlendCase {
    const char* name;
    std::uint8_t a, b, maskGrey;
    std::int16_t invert;
    std::uint8_t expected;
};

TEST(Blend, PerByteThroughTheMask) {
    const BlendCase cases[] = {
        {"background, white tint", 77, 255, 255, -1, 255},
        {"background, green's 198", 77, 198, 255, -1, 199},
        {"background, black tint", 77, 0, 255, -1, 0},
        {"text, black on 198", 0, 198, 0, -1, 1},
        {"text, white", 255, 198, 0, -1, 255},
        {"Invert 1 keeps the mask byte", 0, 198, 255, 1, 1},
        {"half grey edge: m = 127", 0, 255, 128, -1, 129},
    };
    for (const BlendCase& c : cases) {
        // Only the rendering carries the reserved byte 0x5A, so the check below shows that the
        // blend keeps that byte of the rendering.
        PixelBuffer a = Uniform(3, 2, c.a, c.a, c.a, 0x5A);
        const PixelBuffer b = Uniform(3, 2, c.b, c.b, c.b);
        // The grey is put in the mask's first byte only; its other two colour bytes stay zero.
        const PixelBuffer m = Uniform(3, 2, c.maskGrey, 0, 0);
        Merge_Pictures_Through_Mask(a, b, m, c.invert);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(a.at(x, y)[0], c.expected) << c.name;
                EXPECT_EQ(a.at(x, y)[2], c.expected) << c.name;
                EXPECT_EQ(a.at(x, y)[3], 0x5A) << c.name << ": the reserved byte is kept";
            }
    }
}

TEST(Blend, TintAndMaskSmallerThanTheRenderingCountAsBackground) {
    PixelBuffer a = Uniform(4, 1, 0, 0, 0);
    const PixelBuffer b = Uniform(2, 1, 198, 255, 198);
    const PixelBuffer m = Uniform(1, 1, 0, 0, 0);  // only x = 0 is text
    Merge_Pictures_Through_Mask(a, b, m, -1);
    // At x = 0 the mask grey is 0, so m = 255 and the tint's green 255 adds 255 * 1 / 255 = 1. At
    // x = 1, past the 1-pixel mask, the pixel blends as background: 198 * 256 / 255 = 198.8,
    // giving 199. At x = 3, past the 2-pixel tint, white is used: 255 * 256 / 255 = 256, held at
    // 255.
    EXPECT_EQ(a.at(0, 0)[1], 1) << "text";
    EXPECT_EQ(a.at(1, 0)[0], 199) << "outside the mask: the tint";
    EXPECT_EQ(a.at(3, 0)[0], 255) << "outside the tint: white";
}

// The blend as the quotient in floating point, rounded half away from zero: the reference the
// byte of every (rendering, tint, mask) triple must match.
std::uint8_t ReferenceBlend(int a, int b, int m) {
    // The weights m and 256 - m add up to 256/255, so the sum can pass 255 and is held there. For
    // example, a = 0, b = 198 and m = 0 give 198.78, which rounds to 199.
    const double sum = double(a) * m / 255.0 + double(b) * (256 - m) / 255.0;
    return sum > 255 ? 255 : std::uint8_t(std::lround(sum));
}

TEST(Blend, EveryByteTripleMatchesTheFloatingPointQuotient) {
    // Rendering byte x and tint byte y at (x, y), in each colour byte; one pass per mask grey.
    PixelBuffer tint{256, 256, std::vector<std::uint8_t>(256 * 256 * 4)};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) std::fill_n(tint.at(x, y), 3, std::uint8_t(y));
    for (int grey = 0; grey < 256; ++grey) {
        // Copying the tint first gives the rendering the same size and reserved bytes; its colour
        // bytes then take the column index x.
        PixelBuffer a = tint;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) std::fill_n(a.at(x, y), 3, std::uint8_t(x));
        const PixelBuffer mask = Uniform(256, 256, std::uint8_t(grey), 0, 0);
        Merge_Pictures_Through_Mask(a, tint, mask, -1);
        // Matches invert -1: the rendering's weight is 255 minus the mask grey, as in the table
        // above.
        const int m = 255 - grey;
        // All mismatches are counted but only the first three are printed; the assertion then
        // stops at the first grey that fails.
        int wrong = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                for (int c = 0; c < 3; ++c)
                    if (a.at(x, y)[c] != ReferenceBlend(x, y, m) && wrong++ < 3)
                        ADD_FAILURE() << "a " << x << ", b " << y << ", m " << m << ": " << int(a.at(x, y)[c])
                                      << " instead of " << int(ReferenceBlend(x, y, m));
        ASSERT_EQ(wrong, 0) << "mask grey " << grey;
    }
}

TEST(GreyscaleMask, GreyInEveryColourByte) {
    // Bytes in blue, green, red, reserved order with reserved 9, so red is 0,0,255 and blue is
    // 255,0,0.
    PixelBuffer p{
        4, 1, {255, 255, 255, 9, 0, 0, 0, 9, 0, 0, 255, 9, 255, 0, 0, 9}};  // white, black, red, blue
    const PixelBuffer m = editing::Make_Greyscale_Mask(p);
    // Red alone gives 76 and blue alone 29, consistent with the well-known luma weights 0.299 and
    // 0.114 times 255.
    const std::uint8_t expected[] = {255, 0, 76, 29};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(m.at(x, 0)[0], expected[x]);
        EXPECT_EQ(m.at(x, 0)[1], expected[x]);
        EXPECT_EQ(m.at(x, 0)[2], expected[x]);
    }
}

}  // namespace
}  // namespace kelvo

// Every colour type, bit depth and interlace method, written by libpng with stored, fixed and dynamic blocks,
// every filter type and many IDAT chunks, decoded by LoadPNG into a picture box and compared pixel for pixel
// with libpng's own reading of the same file.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "load_png.h"
#include "memory_picture_box.h"
#include "png_fixtures.h"
#include "support/temp_dir.h"

namespace kelvo::codecs::testing {
namespace {

struct Layout {
    int colorType, depth;
};
constexpr Layout kLayouts[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                               {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

struct StreamKind {
    const char* name;
    int level, strategy;
    size_t idatSize;
    int filters;
};
constexpr StreamKind kStreams[] = {
    {"dynamic", 6, Z_DEFAULT_STRATEGY, 8192, PNG_ALL_FILTERS},
    {"stored", 0, Z_DEFAULT_STRATEGY, 8192, PNG_ALL_FILTERS},
    {"fixed", 9, Z_FIXED, 8192, PNG_ALL_FILTERS},
    {"many IDAT", 6, Z_DEFAULT_STRATEGY, 7, PNG_ALL_FILTERS},
    {"none", 6, Z_DEFAULT_STRATEGY, 8192, PNG_FILTER_NONE},
    {"sub", 6, Z_DEFAULT_STRATEGY, 8192, PNG_FILTER_SUB},
    {"up", 6, Z_DEFAULT_STRATEGY, 8192, PNG_FILTER_UP},
    {"average", 6, Z_DEFAULT_STRATEGY, 8192, PNG_FILTER_AVG},
    {"paeth", 6, Z_DEFAULT_STRATEGY, 8192, PNG_FILTER_PAETH},
};

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{1, 1}, {3, 5}, {8, 4}, {13, 9}, {33, 17}, {70, 3}};

constexpr uint32_t kBoxBack = 0x123456;

uint32_t Under(int x, int y) {
    return uint32_t((x * 37) & 0xFF) << 16 | uint32_t((y * 53) & 0xFF) << 8 | uint32_t((x + y) * 11 & 0xFF);
}

uint8_t Blend(uint8_t s, uint8_t a, uint8_t b) {
    if (a == 255) return s;
    if (a == 0) return b;
    return uint8_t((s * a + b * (255 - a) + 255) >> 8);
}

// Adds tRNS to a grey, truecolour or palette recipe so that some pixels are transparent, including 16-bit
// samples that share only their high byte with the transparent value.
void AddTransparency(PngRecipe& s, unsigned variant) {
    if (s.colorType == 3) {
        const size_t entries = s.palette.size() / 3;
        const size_t n = entries > 1 ? entries - 1 : 1;
        const uint8_t alphas[] = {0, 128, 255, 37, 200, 1, 254};
        for (size_t i = 0; i < n; ++i) s.paletteAlpha.push_back(alphas[(i + variant) % 7]);
        return;
    }
    const int ch = Channels(s.colorType);
    s.trns = true;
    for (int c = 0; c < ch; ++c) s.trnsValue[c] = s.samples[c];
    if (s.width >= 3) {
        for (int c = 0; c < ch; ++c) s.samples[2 * ch + c] = s.samples[c];
        if (s.bitDepth == 16)
            for (int c = 0; c < ch; ++c) s.samples[ch + c] = uint16_t(s.samples[c] ^ 0x0001);
    }
}

TEST(PngMatrix, EveryLayoutMatchesLibpng) {
    kelvo::test::TempDir folder;
    LoadPNG decoder;
    unsigned index = 0;
    for (const Layout& layout : kLayouts)
        for (const StreamKind& stream : kStreams)
            for (const Size& size : kSizes)
                for (int interlace = 0; interlace < 2; ++interlace) {
                    ++index;
                    int entries = 0;
                    if (layout.colorType == 3) {
                        const int full = 1 << layout.depth;
                        entries = index % 3 == 0 ? full : std::max(1, full - 1 - int(index % 5));
                    }
                    PngRecipe recipe =
                        RandomRecipe(layout.colorType, layout.depth, size.w, size.h, index, entries);
                    recipe.interlace = interlace == 1;
                    recipe.zlibLevel = stream.level;
                    recipe.zlibStrategy = stream.strategy;
                    recipe.idatSize = stream.idatSize;
                    recipe.filters = stream.filters;
                    // Every other size, for both interlace methods.
                    const bool withTrns =
                        (layout.colorType == 0 || layout.colorType == 2 || layout.colorType == 3) &&
                        (index / 2) % 2;
                    if (withTrns) AddTransparency(recipe, index);
                    const Bytes file = WritePng(recipe);
                    Rgba oracle;
                    ASSERT_TRUE(ReadWithLibpng(file, oracle));
                    const std::string path = folder.File("m.png");
                    WriteFile(path, file);
                    SCOPED_TRACE(::testing::Message()
                                 << "colour type " << layout.colorType << ", depth " << layout.depth << ", "
                                 << stream.name << ", " << size.w << "x" << size.h
                                 << (interlace ? ", interlaced" : "") << (withTrns ? ", tRNS" : ""));
                    const bool blended = layout.colorType == 4 || layout.colorType == 6 || withTrns;

                    // Settings: alpha and tRNS on over the box's own pixels; both off; on over one colour.
                    for (int settings = 0; settings < 3; ++settings) {
                        const bool on = settings != 1;
                        const bool oneColour = settings == 2;
                        MemoryPictureBox box(size.w + 4, size.h + 3, kBoxBack);
                        for (int y = 0; y < box.HeightPx(); ++y)
                            for (int x = 0; x < box.WidthPx(); ++x)
                                box.Image().pixels[size_t(y) * box.WidthPx() + x] = Under(x, y);
                        decoder.PicBox(&box);
                        decoder.SetToBkgrnd(-1, 0, 0);
                        decoder.BackgroundPicture(oneColour ? nullptr : &box);
                        decoder.SetOwnBkgndColor(oneColour ? -1 : 0, oneColour ? 0x336699 : 0);
                        decoder.SetAlpha(on);
                        decoder.SetTrans(on);
                        decoder.OpenPNG(path);
                        ASSERT_EQ(decoder.ErrorNumber(), 0);
                        ASSERT_EQ(box.draws, 1);
                        ASSERT_EQ(box.WidthPx(), size.w + 4) << "the box keeps its size";
                        int wrong = 0;
                        for (int y = 0; y < box.HeightPx() && wrong < 3; ++y)
                            for (int x = 0; x < box.WidthPx() && wrong < 3; ++x) {
                                uint32_t want = kBoxBack;
                                if (x < size.w && y < size.h) {
                                    const uint8_t* p = oracle.At(x, y);
                                    const uint32_t u = oneColour ? 0x996633 : Under(x, y);
                                    if (on && blended)
                                        want = uint32_t(Blend(p[0], p[3], uint8_t(u >> 16))) << 16 |
                                               uint32_t(Blend(p[1], p[3], uint8_t(u >> 8))) << 8 |
                                               Blend(p[2], p[3], uint8_t(u));
                                    else
                                        want = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                                }
                                if (box.Pixel(x, y) != want) {
                                    ++wrong;
                                    ADD_FAILURE()
                                        << "pixel " << x << "," << y << " (settings " << settings << ")"
                                        << ": got " << std::hex << box.Pixel(x, y) << ", want " << want;
                                }
                            }
                        ASSERT_EQ(wrong, 0);
                    }

                    // Truecolour without tRNS also as the DIB rows handed to the bitmap routines: blue,
                    // green, red from the top, each row padded to four bytes.
                    if (layout.colorType == 2 && !withTrns) {
                        DecodedDib dib;
                        ASSERT_TRUE(decoder.Decode(file.data(), file.size(), dib));
                        ASSERT_EQ(dib.bitsPerPixel, 24);
                        ASSERT_TRUE(dib.topDown);
                        const size_t stride = (size_t(size.w) * 3 + 3) / 4 * 4;
                        ASSERT_EQ(dib.rows.size(), stride * size_t(size.h));
                        for (int y = 0; y < size.h; ++y)
                            for (size_t i = 0; i < stride; ++i) {
                                const size_t x = i / 3;
                                const uint8_t want = x < size_t(size.w) ? oracle.At(int(x), y)[2 - i % 3] : 0;
                                ASSERT_EQ(dib.rows[size_t(y) * stride + i], want)
                                    << "row " << y << ", byte " << i;
                            }
                    }
                }
}

}  // namespace
}  // namespace kelvo::codecs::testing

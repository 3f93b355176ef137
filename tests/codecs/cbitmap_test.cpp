/*
 * Tests the static CBitmap helpers. The palette builders fill shared 1-, 4- and 8-bit colour
 * tables, which are read back through Info. The CreateDIB functions leave a pending bitmap, and
 * DrawToPicture draws it into a MemoryPictureBox and frees it. Twip and pixel conversions are
 * checked too. Tables and the pending bitmap are static and shared between tests, so each test
 * sets up the palette it relies on just before creating a bitmap.
 */
#include <gtest/gtest.h>

#include "cbitmap.h"
#include "memory_picture_box.h"

namespace kelvo::codecs::testing {
namespace {

// Each case gives a bit depth, the into8 flag, the expected ramp length and the table the ramp is
// written into. For example, 4 bits with into8 0 lands in the 4-bit table, 4 bits with -1 lands in
// the 8-bit table, and 1 bit with 0 or 16 bits lands in neither.
TEST(CBitmap, GreyRampsAndWhereTheyGo) {
    struct Case {
        int16_t bits, into8;
        std::vector<uint8_t> firstLevels;
        size_t levels;
        int table;  // the table the ramp lands in: 4, 8 or 0 (none)
    };
    // The levels are evenly spaced up to 255. Two bits give steps of 255 / 3 = 85 (0, 85, 170,
    // 255), and four bits give steps of 255 / 15 = 17.
    const Case cases[] = {{1, -1, {0, 255}, 2, 8},         {1, 0, {0, 255}, 2, 0},
                          {2, 0, {0, 85, 170, 255}, 4, 8}, {4, 0, {0, 17, 34}, 16, 4},
                          {4, -1, {0, 17, 34}, 16, 8},     {8, 0, {0, 1, 2}, 256, 8},
                          {16, 0, {0, 1, 2}, 256, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bits " << c.bits << ", into8 " << c.into8);
        // Both tables are first filled with the marker 1, 2, 3, so a table the ramp did not touch
        // still reads red 3 afterwards.
        for (int t : {4, 8})
            for (auto& e : CBitmap::Info(t).colours) e = CBitmap::RgbQuad{1, 2, 3, 0};
        const auto ramp = CBitmap::GreyPalette(c.bits, c.into8);
        ASSERT_EQ(ramp.size(), c.levels * 3);
        for (size_t k = 0; k < c.firstLevels.size(); ++k) {
            EXPECT_EQ(ramp[3 * k], c.firstLevels[k]);
            EXPECT_EQ(ramp[3 * k + 2], c.firstLevels[k]);
        }
        // The last byte is the blue of the top level, which is 255 at every depth.
        EXPECT_EQ(ramp.back(), 255);
        for (int t : {4, 8}) {
            // Entry 1's red must equal the second ramp level, but only in the table the case
            // names.
            const auto& entry = CBitmap::Info(t).colours[1];
            if (t == c.table)
                EXPECT_EQ(entry.red, c.firstLevels[1]) << "table " << t;
            else
                EXPECT_EQ(entry.red, 3) << "table " << t << " untouched";
        }
    }
}

// Palette4Bit copies as many RGB triples as the palette holds and zeroes the rest of the 16
// entries. Palette1Bit takes its first triple as colour 0.
TEST(CBitmap, PaletteTablesTakeWhatThePaletteHas) {
    // There are five triples, so entry k gets red 10 + k, green 20 + k and blue 30 + k; entry 4 is
    // 14, 24, 34.
    const std::vector<uint8_t> five = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 14, 24, 34};
    CBitmap::Palette4Bit(five);
    const auto& t4 = CBitmap::Info(4).colours;
    EXPECT_EQ(t4[4].red, 14);
    EXPECT_EQ(t4[4].blue, 34);
    for (int k = 5; k < 16; ++k)
        EXPECT_EQ(t4[size_t(k)].red | t4[size_t(k)].green | t4[size_t(k)].blue, 0) << k;

    CBitmap::Palette1Bit({200, 100, 50});
    EXPECT_EQ(CBitmap::Info(1).colours[0].red, 200);
    EXPECT_EQ(CBitmap::Info(1).colours[1].red, 0);
    // With an empty palette, the 1-bit table falls back to black and white.
    CBitmap::Palette1Bit({});
    EXPECT_EQ(CBitmap::Info(1).colours[1].red, 255) << "no palette: black and white";
    // GreyPalette1Bit(0) gives index 0 white and index 1 black; the later 1-bit drawing test shows
    // that 1 gives the reverse.
    CBitmap::GreyPalette1Bit(0);
    EXPECT_EQ(CBitmap::Info(1).colours[0].red, 255);
    EXPECT_EQ(CBitmap::Info(1).colours[1].red, 0);
    CBitmap::GreyPalette1Bit(7);
    EXPECT_EQ(CBitmap::Info(1).colours[0].red | CBitmap::Info(1).colours[1].red, 0);
}

// One 3 x 2 picture is stored in three layouts, and all must draw the same. 24-bit rows are 9
// bytes padded to 12, with each pixel stored blue, green, red, so 0, 0, 255 is red. The 32-bit
// rows use four bytes per pixel, and the expected colours show the fourth byte (9) is ignored.
TEST(CBitmap, RowOrderAndDepthsDrawTheSamePicture) {
    // A 3 x 2 picture: top row red, green, blue; bottom row white, black, grey.
    const uint8_t top[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};  // padded to 12 bytes
    const uint8_t bottom[] = {255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0};
    std::vector<uint8_t> down(top, top + 12), up(bottom, bottom + 12);
    down.insert(down.end(), bottom, bottom + 12);
    up.insert(up.end(), top, top + 12);
    std::vector<uint8_t> down32 = {0,   0,   255, 9, 0, 255, 0, 9, 255, 0,   0,   9,
                                   255, 255, 255, 9, 0, 0,   0, 9, 128, 128, 128, 9};
    const uint32_t want[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}};
    struct Case {
        const char* name;
        std::vector<uint8_t> rows;
        int16_t topDown, mode;
    };
    const Case cases[] = {
        {"24-bit top-down", down, -1, 1}, {"24-bit bottom-up", up, 0, 1}, {"32-bit", down32, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box is 6 x 4 pixels with background 0x123456. The bitmap lands one pixel in from the
        // top left, so the corner pixels must keep the background.
        MemoryPictureBox box(6, 4, 0x123456);
        CBitmap::CreateDIB24(c.rows.data(), c.rows.size(), 3, 2, c.topDown, c.mode);
        ASSERT_NE(CBitmap::Pending(), nullptr);
        CBitmap::DrawToPicture(3, 2, &box, -1, 1, 1, -1);
        EXPECT_EQ(CBitmap::Pending(), nullptr) << "drawing frees the bitmap";
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(box.Pixel(x + 1, y + 1), want[y][x]);
        EXPECT_EQ(box.Pixel(0, 0), 0x123456u);
        EXPECT_EQ(box.Pixel(5, 3), 0x123456u);
        // The width stays 6 px times 15 twips, so drawing does not resize the box.
        EXPECT_EQ(box.Width(), 6 * 15);
        PixelImage picture;
        EXPECT_TRUE(box.GetPicture(picture)) << "the drawing becomes the box's picture";
    }
    CBitmap::CreateDIB24(down.data(), down.size(), 3, 2, -1, 2);
    EXPECT_EQ(CBitmap::Pending(), nullptr) << "mode 2 creates nothing";

    // Rows too short for the description: no bitmap, and drawing only clears the box.
    MemoryPictureBox box(4, 4, 0x123456);
    // The box is filled with 0xABCDEF so that a clear back to the background can be seen.
    box.Image().pixels.assign(16, 0xABCDEF);
    // Three bytes cannot hold two 8-bit rows of three pixels padded to four bytes each, so no
    // bitmap is created. DrawToPicture then only clears the box and never calls DrawPixels.
    CBitmap::CreateDIB8(down.data(), 3, 3, 2, -1, 0);
    CBitmap::DrawToPicture(3, 2, &box, -1, 0, 0, -1);
    EXPECT_EQ(box.Pixel(0, 0), 0x123456u);
    EXPECT_EQ(box.draws, 0);
}

TEST(CBitmap, IndexedRowsAtOneFourAndEightBits) {
    CBitmap::GreyPalette1Bit(1);
    // 0xA0 is 1010 0000; read from the most significant bit, the first three pixels are 1, 0, 1,
    // and with GreyPalette1Bit(1) index 1 is white.
    const std::vector<uint8_t> one = {0xA0, 0, 0, 0};  // 1, 0, 1 in a four-byte row
    MemoryPictureBox box(3, 1, 0);
    CBitmap::CreateDIB1(one.data(), one.size(), 3, 1, -1, 0);
    CBitmap::DrawToPicture(3, 1, &box, -1, 0, 0, -1);
    EXPECT_EQ(box.Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(box.Pixel(1, 0), 0u);
    EXPECT_EQ(box.Pixel(2, 0), 0xFFFFFFu);

    CBitmap::GreyPalette(4, 0);
    // The high nibble comes first, giving indices 1, 15, 3. On the 17-step ramp these become 0x11,
    // 0xFF and 0x33.
    const std::vector<uint8_t> four = {0x1F, 0x30, 0, 0};  // 1, 15, 3
    CBitmap::CreateDIB4(four.data(), four.size(), 3, 1, -1, 0);
    CBitmap::DrawToPicture(3, 1, &box, -1, 0, 0, -1);
    EXPECT_EQ(box.Pixel(0, 0), 0x111111u);
    EXPECT_EQ(box.Pixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(box.Pixel(2, 0), 0x333333u);

    // A two-bit ramp lands in the 8-bit table (see the first test), so indices 3, 1 and 2 read
    // 255, 85 and 170.
    CBitmap::GreyPalette(2, 0);
    const std::vector<uint8_t> eight = {3, 1, 2, 0};
    CBitmap::CreateDIB8(eight.data(), eight.size(), 3, 1, -1, 0);
    CBitmap::DrawToPicture(3, 1, &box, -1, 0, 0, -1);
    EXPECT_EQ(box.Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(box.Pixel(1, 0), 0x555555u);
    EXPECT_EQ(box.Pixel(2, 0), 0xAAAAAAu);
}

TEST(CBitmap, TwipsAndPixels) {
    EXPECT_EQ(CBitmap::PixelsToTwips(200, 100), std::make_pair(3000, 1500));
    EXPECT_EQ(CBitmap::TwipsToPixels(3000, 1507), std::make_pair(200, 100));
    EXPECT_EQ(CBitmap::TwipsToPixels(22, 23), std::make_pair(1, 2));
}

}  // namespace
}  // namespace kelvo::codecs::testing

// The decoder drawing into the platform's picture box, as the chooser's preview does.
#include <gtest/gtest.h>

#include <memory>

#include "load_png.h"
#include "picture_box_surface.h"
#include "platform/core/events.h"
#include "platform/core/form.h"
#include "platform/pictures/picture.h"
#include "platform/widgets/picturebox.h"
#include "png_fixtures.h"
#include "support/temp_dir.h"

namespace kelvo::codecs::testing {
namespace {

// Decodes the file into a fresh box of w x h pixels with a white background, as the preview does.
std::unique_ptr<platform::PictureBox> DecodeIntoBox(platform::Form& form, const std::string& path, int w,
                                                    int h) {
    auto box = std::make_unique<platform::PictureBox>(&form);
    box->setBorderStyle(0);
    box->Move(0, 0, float(w * 15), float(h * 15));
    box->setBackColor(platform::vbWhite);
    PictureBoxSurface surface(*box);
    LoadPNG decoder;
    decoder.PicBox(&surface);
    decoder.BackgroundPicture(&surface);
    decoder.SetToBkgrnd(-1, 0, 0);
    decoder.SetAlpha(true);
    decoder.SetTrans(true);
    decoder.OpenPNG(path);
    EXPECT_EQ(decoder.ErrorNumber(), 0);
    return box;
}

TEST(PictureBoxSurface, DecodedPixelsLandInTheBoxAndBecomeItsPicture) {
    platform::EnsureApplication();
    kelvo::test::TempDir folder;
    // 3 x 2 truecolour with alpha: one pixel half transparent over the box's white.
    PngRecipe r;
    r.width = 3;
    r.height = 2;
    r.colorType = 6;
    r.samples = {255, 0,  0,  255, 0, 255, 0, 255, 0,   0,   255, 255,
                 10,  20, 30, 255, 0, 0,   0, 128, 200, 100, 50,  255};
    const std::string path = folder.File("a.png");
    WriteFile(path, WritePng(r));

    platform::Form form;
    const std::unique_ptr<platform::PictureBox> decoded = DecodeIntoBox(form, path, 10, 10);
    const platform::PictureBox& box = *decoded;

    // Point answers &H00BBGGRR.
    EXPECT_EQ(box.Point(0, 0), 0x0000FF);
    EXPECT_EQ(box.Point(15, 0), 0x00FF00);
    EXPECT_EQ(box.Point(30, 0), 0xFF0000);
    EXPECT_EQ(box.Point(0, 15), 0x1E140A);
    EXPECT_EQ(box.Point(30, 15), 0x3264C8);
    // Black at alpha 128 over white: about half grey, never the untouched white nor plain black.
    const int64_t half = box.Point(15, 15);
    EXPECT_NEAR(double(half & 0xFF), 127.0, 2.0);
    EXPECT_EQ(half & 0xFF, (half >> 8) & 0xFF);
    // What was drawn is the box's picture.
    const platform::Picture& pic = box.picture();
    ASSERT_FALSE(pic.empty());
    EXPECT_EQ(pic.pixelBGR(2, 1), 0x3264C8);
}

uint8_t OverWhite(uint8_t s, uint8_t a) {
    if (a == 255) return s;
    return uint8_t((s * a + 255 * (255 - a) + 255) >> 8);
}

// A large picture's memory is not cleared before the decoder writes it: on every road through the
// decoder the picture decoded after another shows its own pixels, each of them written.
TEST(PictureBoxSurface, ALargePictureAfterAnotherShowsOnlyItsOwnPixels) {
    struct Case {
        const char* name;
        int colorType, depth;
        bool interlace;
    };
    const Case cases[] = {{"truecolour", 2, 8, false},
                          {"truecolour, interlaced", 2, 8, true},
                          {"truecolour with alpha", 6, 8, false},
                          {"palette", 3, 8, false},
                          {"grey, 16-bit", 0, 16, false}};
    platform::EnsureApplication();
    kelvo::test::TempDir folder;
    platform::Form form;
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1200 x 900 and 1100 x 800: 4.1 and 3.4 MiB of pixels.
        PngRecipe before = RandomRecipe(2, 8, 1200, 900, seed++);
        const std::string beforePath = folder.File("before.png");
        WriteFile(beforePath, WritePng(before));
        DecodeIntoBox(form, beforePath, 1200, 900).reset();

        PngRecipe r = RandomRecipe(c.colorType, c.depth, 1100, 800, seed++, c.colorType == 3 ? 256 : 0);
        r.interlace = c.interlace;
        const Bytes file = WritePng(r);
        Rgba oracle;
        ASSERT_TRUE(ReadWithLibpng(file, oracle));
        const std::string path = folder.File("after.png");
        WriteFile(path, file);
        const auto box = DecodeIntoBox(form, path, 1100, 800);
        const std::vector<uint32_t> got = box->Image().argb();
        ASSERT_EQ(got.size(), size_t(1100) * 800);
        int wrong = 0;
        for (int y = 0; y < 800 && wrong < 3; ++y)
            for (int x = 0; x < 1100 && wrong < 3; ++x) {
                const uint8_t* p = oracle.At(x, y);
                const uint32_t want = 0xFF000000u | uint32_t(OverWhite(p[0], p[3])) << 16 |
                                      uint32_t(OverWhite(p[1], p[3])) << 8 | OverWhite(p[2], p[3]);
                const uint32_t have = got[size_t(y) * 1100 + size_t(x)];
                if (have != want) {
                    ++wrong;
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << std::hex << have << ", want "
                                  << want;
                }
            }
    }
}

}  // namespace
}  // namespace kelvo::codecs::testing

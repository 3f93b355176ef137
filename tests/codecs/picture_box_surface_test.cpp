// The decoder drawing into the platform's picture box, as the chooser's preview does.
#include <gtest/gtest.h>

#include "load_png.h"
#include "picture_box_surface.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/picturebox.h"
#include "png_fixtures.h"
#include "support/temp_dir.h"

namespace kelvo::codecs::testing {
namespace {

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
    platform::PictureBox box(&form);
    box.setBorderStyle(0);
    box.Move(0, 0, 150, 150);
    box.setBackColor(platform::vbWhite);
    PictureBoxSurface surface(box);

    LoadPNG decoder;
    decoder.PicBox(&surface);
    decoder.BackgroundPicture(&surface);
    decoder.SetToBkgrnd(-1, 0, 0);
    decoder.SetAlpha(true);
    decoder.SetTrans(true);
    ASSERT_NO_THROW(decoder.OpenPNG(path));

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

}  // namespace
}  // namespace kelvo::codecs::testing

// The optional canvas background named after the program, tiled over the canvas at activation.
#include <gtest/gtest.h>

#include <cstdint>

#include "forms/form1.h"
#include "platform/pictures/picture.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

constexpr platform::Color kA = platform::RGB(200, 10, 10), kB = platform::RGB(10, 200, 10);

class BackgroundWallpaper : public test::EditorFixture {
protected:
    // A 2 x 2 pixel tile (30 x 30 twips): A B on top, B A below.
    void writeTile(const std::string& name) {
        // Turns a platform colour into an opaque ARGB pixel: alpha is set to 0xFF, the colour's
        // lowest byte moves to bits 16 to 23, its third byte moves to the lowest byte, and the
        // middle byte stays in place.
        const auto argb = [](platform::Color c) {
            return 0xFF000000u | (uint32_t(c & 0xFF) << 16) | (uint32_t(c) & 0xFF00u) |
                   (uint32_t(c >> 16) & 0xFFu);
        };
        // Row-major order, so the two pixels of each row alternate and the tile forms a
        // checkerboard.
        const uint32_t px[4] = {argb(kA), argb(kB), argb(kB), argb(kA)};
        ASSERT_TRUE(platform::SavePicture(platform::Picture::FromArgb(2, 2, px), path(name)));
    }
};

TEST_F(BackgroundWallpaper, TilesFromTheTopLeftOverTheLaidOutHeight) {
    struct Case {
        int32_t gridHeight;
        bool thirdRowPainted;
    };
    // Each tile row is 30 twips tall. With a height of 45 or 60, only the rows starting at 0 and
    // 30 are needed. A height of 61 passes 60, so the row starting at y = 60 is painted too.
    for (const Case& c : {Case{45, false}, Case{60, false}, Case{61, true}}) {
        SCOPED_TRACE(c.gridHeight);
        writeFile("_zentrow_corvantis_background.htm", "");
        writeTile("_zentrow_corvantis_background.bmp");
        Form1& f = form();
        f.PictureGrid.setPicture(platform::Picture());
        S().GridHeightAtLayout = c.gridHeight;
        activate();
        // Probes off the grid lines, which the grid draws over the tiles every 8 pixels.
        EXPECT_EQ(f.PictureGrid.Point(15, 15), kA);
        EXPECT_EQ(f.PictureGrid.Point(30, 15), kB);
        EXPECT_EQ(f.PictureGrid.Point(45, 15), kA) << "the next tile to the right";
        // One pixel (15 twips) inside x = 15360, where the tiling columns must still reach.
        EXPECT_EQ(f.PictureGrid.Point(15360 - 15, 15), kA) << "columns reach the canvas's right edge";
        EXPECT_EQ(f.PictureGrid.Point(30, 45), kB) << "the second row";
        EXPECT_EQ(f.PictureGrid.Point(30, 60) == kA, c.thirdRowPainted);
        EXPECT_FALSE(f.ImageWallpaper(0).Visible());
        EXPECT_TRUE(f.PictureGrid.Visible());
    }
}

TEST_F(BackgroundWallpaper, NothingHappensWithoutTheSwitchFileOrWithoutAPicture) {
    writeTile("_zentrow_corvantis_background.bmp");
    S().GridHeightAtLayout = 300;
    Form1& f = form();
    activate();
    // The colour left without the switch file; the second activation must leave this same colour.
    const int64_t before = f.PictureGrid.Point(15, 15);
    EXPECT_NE(before, kA) << "no _background.htm: the picture is not used";

    writeFile("_zentrow_corvantis_background.htm", "");
    // The switch file is present but the picture file cannot be read.
    writeFile("_zentrow_corvantis_background.bmp", "not a picture");
    activate();
    EXPECT_EQ(f.PictureGrid.Point(15, 15), before) << "an empty holder paints nothing";
    EXPECT_TRUE(f.ImageWallpaper(0).Visible() == false);
}

}  // namespace
}  // namespace kelvo

/*
 * Tests cGdiPlus::PictureBoxToFile, which writes a box's stored picture to a file, choosing the
 * encoder from the file name's extension, and GdiErrorString, which turns status codes into text.
 * A Recorder hooks the Error callback so the tests can tell which failures raise an event. An
 * unknown extension fails silently, while a box without a picture or an unwritable path reports a
 * status and text. PNG output is decoded again with libpng and compared pixel by pixel, and JPEG
 * quality is judged by comparing file sizes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cgdiplus.h"
#include "memory_picture_box.h"
#include "png_fixtures.h"
#include "support/temp_dir.h"

namespace kelvo::codecs::testing {
namespace {

// Stores each status and text passed to Error. The lambda captures this, so the Recorder must
// outlive every save made on the cGdiPlus it is attached to.
struct Recorder {
    std::vector<std::pair<int32_t, std::string>> events;
    void Attach(cGdiPlus& g) {
        g.Error = [this](int32_t s, const std::string& t) { events.emplace_back(s, t); };
    }
};

// A box whose picture is a small gradient.
MemoryPictureBox Drawn() {
    // Red is x * 30, green is y * 50 and blue is 99, so every pixel differs and a swapped channel
    // or row shows up. For example, pixel (2, 1) is 0x3C3263.
    MemoryPictureBox box(7, 5, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            box.Image().pixels[size_t(y * 7 + x)] = uint32_t(x * 30) << 16 | uint32_t(y * 50) << 8 | 99;
    // The picture is stored here because a box with no stored picture fails to save, as the
    // failure test shows.
    box.PictureFromImage();
    return box;
}

Bytes ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

TEST(cGdiPlus, WritesThePictureAsPngWhateverTheCaseOfTheExtension) {
    kelvo::test::TempDir folder;
    cGdiPlus gdip;
    Recorder r;
    r.Attach(gdip);
    MemoryPictureBox box = Drawn();
    // The upper-case and lower-case extensions must both produce a PNG.
    for (const char* name : {"out.PNG", "out2.png"}) {
        const std::string path = folder.File(name);
        ASSERT_TRUE(gdip.PictureBoxToFile(&box, path, 85)) << name;
        Rgba back;
        ASSERT_TRUE(ReadWithLibpng(ReadAll(path), back)) << name;
        ASSERT_EQ(back.width, 7);
        ASSERT_EQ(back.height, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const uint8_t* p = back.At(x, y);
                // The decoded bytes are packed back into 0x00RRGGBB to compare with the box.
                EXPECT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], box.Pixel(x, y));
            }
    }
    EXPECT_TRUE(gdip.PictureBoxToFile(&box, folder.File("out.bmp"), 85));
    // BMP files begin with the "BM" signature.
    EXPECT_EQ(ReadAll(folder.File("out.bmp"))[0], 'B');
    EXPECT_TRUE(r.events.empty());
}

TEST(cGdiPlus, JpegTargetsGetTheQuality) {
    kelvo::test::TempDir folder;
    cGdiPlus gdip;
    MemoryPictureBox box(64, 64, 0);
    // Noise-like pixels compress poorly, so quality 5 and quality 95 give clearly different sizes.
    for (size_t i = 0; i < box.Image().pixels.size(); ++i)
        box.Image().pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    box.PictureFromImage();
    for (const char* ext : {"jpeg", "JFIF", "jpg"}) {
        const std::string low = folder.File(std::string("low.") + ext),
                          high = folder.File(std::string("high.") + ext);
        ASSERT_TRUE(gdip.PictureBoxToFile(&box, low, 5)) << ext;
        ASSERT_TRUE(gdip.PictureBoxToFile(&box, high, 95)) << ext;
        // For each of jpeg, JFIF and jpg, the high-quality file must be more than twice the size
        // of the low one.
        EXPECT_LT(std::filesystem::file_size(low) * 2, std::filesystem::file_size(high)) << ext;
    }
}

TEST(cGdiPlus, FailuresGiveFalseWithOrWithoutTheErrorEvent) {
    kelvo::test::TempDir folder;
    cGdiPlus gdip;
    Recorder r;
    r.Attach(gdip);
    MemoryPictureBox box = Drawn();
    // The dot in the folder name must not be read as the file's extension, so the save fails and
    // writes no file.
    std::filesystem::create_directories(folder.File("my.folder"));
    // No encoder for the extension: False and no event.
    EXPECT_FALSE(gdip.PictureBoxToFile(&box, folder.File("my.folder/picture"), 85));
    EXPECT_FALSE(std::filesystem::exists(folder.File("my.folder/picture")));
    EXPECT_FALSE(gdip.PictureBoxToFile(&box, folder.File("picture.xyz"), 85));
    EXPECT_TRUE(r.events.empty());
    // A box without a picture: the bitmap cannot be made.
    MemoryPictureBox empty(3, 3, 0);
    // A box with no stored picture raises status 2, "Invalid Parameter".
    EXPECT_FALSE(gdip.PictureBoxToFile(&empty, folder.File("e.png"), 85));
    // A folder that does not exist: the writer fails.
    EXPECT_FALSE(gdip.PictureBoxToFile(&box, folder.File("missing/x.png"), 85));
    // There are exactly two events: the save into a missing folder reports status 7, and both
    // unknown-extension failures before it reported nothing.
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0], std::make_pair(int32_t(2), std::string("Invalid Parameter")));
    EXPECT_EQ(r.events[1].first, 7);
    EXPECT_EQ(r.events[1].second, "Win32 Error");
}

TEST(cGdiPlus, StatusTexts) {
    cGdiPlus gdip;
    // Status 0, and anything outside 1 to 20 (checked with 21 and -1), falls back to "Unknown GDI+
    // Error".
    const std::pair<int32_t, const char*> cases[] = {{0, "Unknown GDI+ Error"},
                                                     {1, "Generic Error"},
                                                     {2, "Invalid Parameter"},
                                                     {3, "Out Of Memory"},
                                                     {4, "Object Busy"},
                                                     {5, "Insufficient Buffer"},
                                                     {6, "Not Implemented"},
                                                     {7, "Win32 Error"},
                                                     {8, "Wrong State"},
                                                     {9, "Aborted"},
                                                     {10, "File Not Found"},
                                                     {11, "Value Overflow"},
                                                     {12, "Access Denied"},
                                                     {13, "Unknown Image Format"},
                                                     {14, "FontFamily Not Found"},
                                                     {15, "FontStyle Not Found"},
                                                     {16, "Not TrueType Font"},
                                                     {17, "Unsupported Gdiplus Version"},
                                                     {18, "Gdiplus Not Initialized"},
                                                     {19, "Property Not Found"},
                                                     {20, "Property Not Supported"},
                                                     {21, "Unknown GDI+ Error"},
                                                     {-1, "Unknown GDI+ Error"}};
    for (const auto& [status, text] : cases) EXPECT_EQ(gdip.GdiErrorString(status), text) << status;
}

}  // namespace
}  // namespace kelvo::codecs::testing

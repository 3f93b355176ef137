// What a loaded page's elements cost in memory, seen from the process, and a page that needs more
// memory than the machine can give.

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <fstream>
#include <sstream>

#include "output/base64.h"
#include "reader/fixtures.h"
#include "reader/reader.h"
#include "reader/reader_p.h"
#include "shared/machine_memory.h"
#include "support/bmp_bytes.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

// The canvas in pixels, and a picture of it at four bytes a pixel.
constexpr int CanvasW = 1024, CanvasH = 2500;
constexpr long long CanvasBytes = 4LL * CanvasW * CanvasH;

// A figure of /proc/self/status in bytes ("VmRSS:", "VmHWM:").
long long StatusBytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) {
            long long kb = 0;
            std::istringstream(line.substr(key.size())) >> kb;
            return kb * 1024;
        }
    return -1;
}

// The process's resident peak starts again from what it holds now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A BMP of one colour (blue, green, red bytes).
std::string PlainBmp(int w, int h, unsigned char b, unsigned char g, unsigned char r) {
    return Bmp24Bytes(uint32_t(w), uint32_t(h), [&, row = (w * 3 + 3) / 4 * 4](std::size_t k) {
        const std::size_t x = k % std::size_t(row);
        if (x >= std::size_t(w) * 3) return char(0);
        const unsigned char bgr[3] = {b, g, r};
        return char(bgr[x % 3]);
    });
}

class LoadMemory : public EditorFixture {
protected:
    void TearDown() override {
        reader::MachineMemory() = MemoryTheMachineCanGive;
        EditorFixture::TearDown();
    }
    void Load(const std::string& file, const std::string& bytes) {
        writeFile(file, bytes);
        loadPage(path(file), workDir());
    }
    static void AddHotspot(std::vector<std::string>& blocks, int i, int l, int t, int w, int h) {
        for (const auto& line : HotspotBlock(i, "<a href='www.example.com'>" + Img(), l, t, w, h))
            blocks.push_back(line);
    }
};

// Hotspots and pictures as large as the canvas, all over each other: a hotspot shows the one
// hatch picture and holds no pixels of its own, a picture its own pixels once; the page still
// shows the hatch's lines over the picture, and the picture through the hatch's holes.
TEST_F(LoadMemory, CanvasSizedHotspotsHoldNoPixelsAndPicturesTheirsOnce) {
    constexpr int Hotspots = 32, Pictures = 2;
    std::vector<std::string> blocks;
    for (int i = 1; i <= Pictures; ++i)
        blocks.push_back(PictureLine(i, "file://red.bmp", 0, 0, CanvasW, CanvasH));
    for (int i = 1; i <= Hotspots; ++i) AddHotspot(blocks, i, 0, 0, CanvasW, CanvasH);
    const std::string page =
        Archive(Page(BodyLine(""), blocks),
                {{"red.bmp", output::Base64Lines(PlainBmp(CanvasW, CanvasH, 0, 0, 255))}});
    blocks.clear();
    const long long before = StatusBytes("VmRSS:");
    ResetPeak();
    Load("canvas.mht", page);
    const long long grown = StatusBytes("VmHWM:") - before;

    ASSERT_TRUE(ui().msgBoxes.empty());
    ASSERT_EQ(S().HotspotCount, Hotspots);
    ASSERT_EQ(S().PicCount, Pictures);
    // Each picture's pixels, the hatch and what the load holds for a while (a picture's decoding):
    // below two canvas-sized images a picture and a quarter of one a hotspot. A hotspot held three
    // of its own before.
    EXPECT_LT(grown, (2 * Pictures + Hotspots / 4) * CanvasBytes) << grown / (1 << 20) << " MB";

    // What the canvas shows at a point: on a line of the shipped hatch where (x + y) % 16 is 0, else
    // the picture through a hole.
    const auto shown = [&](int x, int y) {
        return form().PictureGrid.widget()->grab(QRect(x, y, 1, 1)).toImage().pixel(0, 0) | 0xFF000000u;
    };
    EXPECT_EQ(shown(8, 8), qRgb(96, 112, 160));
    EXPECT_EQ(shown(1000, 2008), qRgb(96, 112, 160));
    EXPECT_EQ(shown(4, 8), qRgb(255, 0, 0));
    EXPECT_EQ(shown(1000, 2000), qRgb(255, 0, 0));
}

// A page needing more memory than the machine gives (here 1 MB): the elements are made in the
// page's order while they fit, hotspots of a size already made cost nothing more, and what was
// left out is said once with the page's need.
TEST_F(LoadMemory, ElementsBeyondWhatTheMachineGivesAreLeftOutAndSaid) {
    reader::MachineMemory() = [] { return std::optional<std::int64_t>(1 << 20); };
    // Of 1 MB the load may take 768 KB: two pictures of 360 000 bytes fit, a third does not.
    std::vector<std::string> blocks;
    for (int i = 1; i <= 3; ++i) blocks.push_back(PictureLine(i, "file://p.bmp", 10 * i, 10, 300, 300));
    AddHotspot(blocks, 1, 5, 5, 100, 100);    // its mask 20 KB
    AddHotspot(blocks, 2, 50, 50, 200, 200);  // 80 KB: left out
    AddHotspot(blocks, 3, 70, 70, 100, 100);  // the first one's size again
    Load("big.mht", Archive(Page(BodyLine(""), blocks),
                            {{"p.bmp", output::Base64Lines(PlainBmp(300, 300, 0, 255, 0))}}));

    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "The webpage needs about 2 MB of memory, more than the 1 MB this computer had free; these "
              "of its elements were left out:\r\n1 picture\r\n1 hotspot\r\n\r\nAll of it is still in " +
                  path("big.mht") +
                  ", which the load leaves as it is: save under another name to keep that file whole.");
    EXPECT_EQ(S().PicCount, 2);
    EXPECT_EQ(S().HotspotCount, 2);
    EXPECT_FALSE(form().Pic.at(3));
    EXPECT_EQ(form().Hotspot(2).Left(), 70 * 15);
    EXPECT_EQ(form().Hotspot(2).Width(), 100 * 15);
}

// Pictures whose headers declare more pixels than a picture may hold: each costs the most a
// picture may (256 MB) whatever its header says, so none lets what follows in. Here every one is
// left out and so is the hotspot after them.
TEST_F(LoadMemory, APictureDeclaringMoreThanAPictureMayHoldCostsTheBound) {
    reader::MachineMemory() = [] { return std::optional<std::int64_t>(1 << 20); };
    const std::pair<std::uint32_t, std::uint32_t> headers[] = {
        {2147483647, 2147483647}, {4294967295u, 1}, {8193, 8192}, {8192, 8192}};
    std::vector<std::string> blocks;
    std::vector<Part> files;
    for (int i = 1; i <= 4; ++i) {
        const auto [w, h] = headers[i - 1];
        std::string png = "\x89PNG\r\n\x1a\n";
        png += std::string("\0\0\0\x0dIHDR", 8);
        for (const std::uint32_t side : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) png += char(side >> shift);
        png += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
        const std::string name = "p" + std::to_string(i) + ".png";
        blocks.push_back(PictureLine(i, "file://" + name, 10, 10, 100, 100));
        files.push_back({name, output::Base64Lines(png)});
    }
    AddHotspot(blocks, 1, 5, 5, 1000, 1000);  // its mask 2 MB
    Load("huge.mht", Archive(Page(BodyLine(""), blocks), files));

    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    EXPECT_EQ(ui().msgBoxes[0].prompt,
              "The webpage needs about 1026 MB of memory, more than the 1 MB this computer had free; these "
              "of its elements were left out:\r\n4 pictures\r\n1 hotspot\r\n\r\nAll of it is still in " +
                  path("huge.mht") +
                  ", which the load leaves as it is: save under another name to keep that file whole.");
    EXPECT_EQ(S().PicCount, 0);
    EXPECT_EQ(S().HotspotCount, 0);
}

}  // namespace
}  // namespace kelvo::test

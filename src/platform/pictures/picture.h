#pragma once
// A picture (the program's StdPicture): an image shared by value, empty when nothing
// was loaded. LoadPicture reads BMP, GIF, JPEG and ICO; SavePicture writes BMP.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/vb.h"

class QImage;

namespace kelvo::platform {

class Picture {
public:
    Picture();  // the empty picture, LoadPicture()
    ~Picture();
    Picture(const Picture&);
    Picture& operator=(const Picture&);

    bool empty() const;
    int widthPx() const;
    int heightPx() const;
    float WidthTwips() const { return float(widthPx() * TwipsPerPixel); }
    float HeightTwips() const { return float(heightPx() * TwipsPerPixel); }

    // The colour at a pixel as &H00BBGGRR; -1 outside the picture.
    std::int64_t pixelBGR(int x, int y) const;
    // Pixels as 0xAARRGGBB, row by row, top row first.
    std::vector<std::uint32_t> argb() const;
    // The pixels where the picture holds them, for reading in place: the top row's first pixel
    // (0xAARRGGBB), the pixels from one row to the next, and the holder that keeps them alive and
    // unchanged; and whether every alpha is 0xFF. nullopt for an empty picture or one kept in
    // another pixel format (argb() then).
    struct PixelsInPlace {
        const std::uint32_t* first = nullptr;
        std::size_t stride = 0;
        std::shared_ptr<const void> holder;
        bool opaque = false;
    };
    std::optional<PixelsInPlace> pixelsInPlace() const;
    // Rows `stride` pixels apart (0: one after the other).
    static Picture FromArgb(int width, int height, const std::uint32_t* pixels, std::size_t stride = 0);
    // A picture of one colour.
    static Picture Filled(int width, int height, Color c);

    // Qt side (platform and control libraries).
    const QImage& image() const;
    static Picture FromImage(const QImage& img);

private:
    std::shared_ptr<const QImage> img_;
};

// Reads a picture file (BMP, GIF, JPEG, ICO; the format is found from the content), named by its
// bytes (a name need not be UTF-8). nullopt when the file is missing or cannot be read, is not a
// picture these formats know (WMF among them), its header declares more pixels than a picture may
// hold, or it is a BMP that ends before the pixels its header declares (shared/picture_header.h):
// neither of the last two is decoded.
std::optional<Picture> LoadPicture(const std::string& path);
// The same, read on a thread of its own while `meanwhile` runs on the caller's; returns once both
// are done. What `meanwhile` throws is passed on once the read has ended.
std::optional<Picture> LoadPicture(const std::string& path, const std::function<void()>& meanwhile);
// A GIF file as LoadPicture reads it (the same pixels, the same 32-bit format), decoded here
// without the toolkit's image plugins, whose loading costs a start-up more than its pictures'
// decoding: a GIF whose first frame fills its screen, is not interlaced and uses only colours
// of its table. Any other file goes to LoadPicture.
std::optional<Picture> LoadGifPicture(const std::string& path);
// The bytes of a Windows BMP (24-bit) of the picture; empty for an empty picture or when it
// cannot be made.
std::string BmpBytes(const Picture& pic);
// Writes BmpBytes to the file; false on failure or for an empty picture.
bool SavePicture(const Picture& pic, const std::string& path);

}  // namespace kelvo::platform

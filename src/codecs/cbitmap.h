#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "picture_surface.h"

namespace kelvo::codecs {

// The bitmap routines through which the PNG decoder puts a picture on a picture box: one bitmap description
// per pixel depth with its colour table, one pending bitmap made from DIB rows, and drawing it into a box.
namespace CBitmap {

struct BitmapInfoHeader {
    int32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;  // negative: rows from the top down
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

struct RgbQuad {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

struct BitmapInfo {
    BitmapInfoHeader header;
    std::vector<RgbQuad> colours;  // 2, 16 or 256 entries; none for true colour
};

// The module's descriptions: 1, 4, 8, 24 and 32 bits per pixel.
BitmapInfo& Info(int bitsPerPixel);

// The pending bitmap (DibHandle); null when there is none.
const PixelImage* Pending();
// A picture made elsewhere becomes the pending bitmap, as CreateDIB24 (mode 1) would have made it
// from its rows.
void CreateFromPixels(PixelImage&& picture, int16_t topDown);

void GreyPalette1Bit(int16_t mode);
void Palette1Bit(const std::vector<uint8_t>& palette);
void Palette4Bit(const std::vector<uint8_t>& palette);
void Palette8Bit(const std::vector<uint8_t>& palette);
std::vector<uint8_t> GreyPalette(int16_t bits, int16_t into8Bit);

void CreateDIB1(const uint8_t* pixels, size_t size, int32_t width, int32_t height, int16_t topDown,
                int32_t coloursUsed);
void CreateDIB4(const uint8_t* pixels, size_t size, int32_t width, int32_t height, int16_t topDown,
                int32_t coloursUsed);
void CreateDIB8(const uint8_t* pixels, size_t size, int32_t width, int32_t height, int16_t topDown,
                int32_t coloursUsed);
void CreateDIB24(const uint8_t* pixels, size_t size, int32_t width, int32_t height, int16_t topDown,
                 int16_t mode);

void DrawToPicture(int32_t width, int32_t height, PictureSurface* target, int16_t pixelSize, int32_t x,
                   int32_t y, int16_t keepSize);

std::pair<int32_t, int32_t> PixelsToTwips(int32_t x, int32_t y);
std::pair<int32_t, int32_t> TwipsToPixels(int32_t x, int32_t y);

// Row length of a DIB of the given width and bits per pixel: a multiple of four bytes.
inline int64_t DIBRowBytes(int64_t width, int bitsPerPixel) { return ((bitsPerPixel * width + 31) / 32) * 4; }

}  // namespace CBitmap
}  // namespace kelvo::codecs

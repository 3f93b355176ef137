#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/pixel_memory.h"

namespace kelvo::codecs {

// Twips per pixel of the screen, across and down.
inline constexpr int kTwipsPerPixel = 15;

// A picture of 32-bit pixels 0x00RRGGBB, rows from the top, no gaps.
struct PixelImage {
    int width = 0;
    int height = 0;
    PixelVector pixels;

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// What the codecs need of a picture box: the platform's picture box implements it. Geometry in twips, drawing
// in pixels of the box's drawing area.
class PictureSurface {
public:
    virtual ~PictureSurface() = default;

    // Outer size (Width, Height) in twips.
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual void SetWidth(double twips) = 0;
    virtual void SetHeight(double twips) = 0;
    // Size of the drawing area in twips; smaller than the outer size when the box has a border.
    virtual double InnerWidth() const = 0;
    virtual double InnerHeight() const = 0;

    // Cls: the persistent image is cleared to the background colour.
    virtual void Cls() = 0;
    // Copies w x h pixels of the persistent image from (x, y); false when the image cannot be read.
    virtual bool CopyPixels(int x, int y, int w, int h, PixelImage& out) const = 0;
    // The colour (0x00RRGGBB) of every pixel of that block when the image there is known to be one colour
    // (a box cleared and not drawn on): read in place of a copy. nullopt: copy the block.
    virtual std::optional<uint32_t> PlainColour(int, int, int, int) const { return std::nullopt; }
    // Draws picture into the persistent image at (x, y), scaled to destWidth x destHeight pixels.
    virtual void DrawPixels(const PixelImage& picture, int x, int y, int destWidth, int destHeight) = 0;
    // The same unscaled, for a picture that is not needed afterwards: a box may take its pixels as its
    // image instead of copying them. Leaves picture empty or as it was.
    virtual void DrawPixels(PixelImage&& picture, int x, int y) {
        DrawPixels(picture, x, y, picture.width, picture.height);
    }
    // Picture = Image: what was drawn becomes the box's picture.
    virtual void PictureFromImage() = 0;
    // The box's picture; false when it has none.
    virtual bool GetPicture(PixelImage& out) const = 0;
};

}  // namespace kelvo::codecs

/*
 * An in-memory PictureSurface for tests. It keeps its outer size in twips and a pixel image sized
 * to the inner area, which is the outer size minus the border on both sides. Each size change
 * rebuilds the image, keeping the overlapping top-left pixels and filling new ones with the
 * background. DrawPixels writes scaled pixels into the image and counts its calls in draws.
 * PictureFromImage copies the image into a separate stored picture, and GetPicture returns that
 * copy until PictureFromImage runs again.
 */
#pragma once

#include <algorithm>

#include "picture_surface.h"

namespace kelvo::codecs::testing {

// A picture box held in memory: outer size in twips, an optional border, a background colour and a persistent
// image of 0x00RRGGBB pixels that grows (in the background colour) with the box.
class MemoryPictureBox : public PictureSurface {
public:
    // Sizes are given in pixels and stored in twips. Resize builds the image, then Cls fills it
    // with the background colour.
    MemoryPictureBox(int widthPx, int heightPx, uint32_t backColour, int borderPx = 0)
        : width_(widthPx * kTwipsPerPixel),
          height_(heightPx * kTwipsPerPixel),
          back_(backColour),
          border_(borderPx) {
        Resize();
        Cls();
    }

    double Width() const override { return width_; }
    double Height() const override { return height_; }
    void SetWidth(double twips) override {
        width_ = twips;
        Resize();
    }
    void SetHeight(double twips) override {
        height_ = twips;
        Resize();
    }
    // The border is counted in pixels on both sides, and the result is clamped at zero, so a
    // border wider than the box leaves an empty image.
    double InnerWidth() const override { return std::max(0.0, width_ - 2.0 * border_ * kTwipsPerPixel); }
    double InnerHeight() const override { return std::max(0.0, height_ - 2.0 * border_ * kTwipsPerPixel); }

    void Cls() override { std::fill(image_.pixels.begin(), image_.pixels.end(), back_); }
    // Pixels outside the image come back in the background colour, and the call always returns
    // true.
    bool CopyPixels(int x, int y, int w, int h, PixelImage& out) const override {
        out.width = w;
        out.height = h;
        out.pixels.assign(size_t(w) * size_t(h), back_);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                if (x + c < image_.width && y + r < image_.height && x + c >= 0 && y + r >= 0)
                    out.pixels[size_t(r) * w + c] = image_.At(x + c, y + r);
        return true;
    }
    // Scaling picks the nearest source pixel at c * p.width / dw. For example, drawing 3 columns
    // into 6 reads source columns 0, 0, 1, 1, 2, 2. Pixels past the right or bottom edge are
    // dropped.
    void DrawPixels(const PixelImage& p, int x, int y, int dw, int dh) override {
        ++draws;
        for (int r = 0; r < dh; ++r)
            for (int c = 0; c < dw; ++c) {
                const int sx = int(int64_t(c) * p.width / std::max(dw, 1)),
                          sy = int(int64_t(r) * p.height / std::max(dh, 1));
                if (x + c < image_.width && y + r < image_.height)
                    image_.pixels[size_t(y + r) * image_.width + (x + c)] = p.At(sx, sy);
            }
    }
    void PictureFromImage() override {
        picture_ = image_;
        hasPicture_ = true;
    }
    bool GetPicture(PixelImage& out) const override {
        if (!hasPicture_) return false;
        out = picture_;
        return true;
    }

    PixelImage& Image() { return image_; }
    uint32_t Pixel(int x, int y) const { return image_.At(x, y); }
    int WidthPx() const { return image_.width; }
    int HeightPx() const { return image_.height; }
    // Counts DrawPixels calls, so a test can check that nothing was drawn.
    int draws = 0;

private:
    // The inner size is truncated to whole pixels; for example, 100 twips gives 100 / 15 = 6 px.
    void Resize() {
        const int w = std::max(0, int(InnerWidth()) / kTwipsPerPixel),
                  h = std::max(0, int(InnerHeight()) / kTwipsPerPixel);
        PixelImage next;
        next.width = w;
        next.height = h;
        next.pixels.assign(size_t(w) * size_t(h), back_);
        for (int r = 0; r < std::min(h, image_.height); ++r)
            for (int c = 0; c < std::min(w, image_.width); ++c)
                next.pixels[size_t(r) * w + c] = image_.At(c, r);
        image_ = std::move(next);
    }

    double width_, height_;
    uint32_t back_;
    int border_;
    PixelImage image_;
    PixelImage picture_;
    bool hasPicture_ = false;
};

}  // namespace kelvo::codecs::testing

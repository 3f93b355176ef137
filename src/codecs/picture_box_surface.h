#pragma once
// The platform's picture box as the decoder's drawing target.

#include "picture_surface.h"

namespace kelvo::platform {
class PictureBox;
}

namespace kelvo::codecs {

class PictureBoxSurface : public PictureSurface {
public:
    explicit PictureBoxSurface(platform::PictureBox& box) : box_(box) {}

    double Width() const override;
    double Height() const override;
    void SetWidth(double twips) override;
    void SetHeight(double twips) override;
    double InnerWidth() const override;
    double InnerHeight() const override;
    void Cls() override;
    bool CopyPixels(int x, int y, int w, int h, PixelImage& out) const override;
    std::optional<uint32_t> PlainColour(int x, int y, int w, int h) const override;
    void DrawPixels(const PixelImage& picture, int x, int y, int destWidth, int destHeight) override;
    void DrawPixels(PixelImage&& picture, int x, int y) override;
    void PictureFromImage() override;
    bool GetPicture(PixelImage& out) const override;

private:
    platform::PictureBox& box_;
};

}  // namespace kelvo::codecs

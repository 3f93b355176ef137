#include "picture_box_surface.h"

#include "platform/pictures/picture.h"
#include "platform/widgets/picturebox.h"

namespace kelvo::codecs {
namespace {

// The box keeps 0xAARRGGBB with an opaque alpha; the decoder works in 0x00RRGGBB.
void FromBox(PixelVector argb, int w, int h, PixelImage& out) {
    for (auto& p : argb) p &= 0x00FFFFFFu;
    out.width = w;
    out.height = h;
    out.pixels = std::move(argb);
}
void FromBox(const std::vector<uint32_t>& argb, int w, int h, PixelImage& out) {
    PixelVector pixels;
    pixels.reserve(argb.size());
    for (const uint32_t p : argb) pixels.push_back(p & 0x00FFFFFFu);
    out.width = w;
    out.height = h;
    out.pixels = std::move(pixels);
}

}  // namespace

double PictureBoxSurface::Width() const { return box_.Width(); }
double PictureBoxSurface::Height() const { return box_.Height(); }
void PictureBoxSurface::SetWidth(double twips) { box_.setWidth(float(twips)); }
void PictureBoxSurface::SetHeight(double twips) { box_.setHeight(float(twips)); }
double PictureBoxSurface::InnerWidth() const { return double(box_.ClientWidthPx()) * kTwipsPerPixel; }
double PictureBoxSurface::InnerHeight() const { return double(box_.ClientHeightPx()) * kTwipsPerPixel; }
void PictureBoxSurface::Cls() { box_.Cls(); }

bool PictureBoxSurface::CopyPixels(int x, int y, int w, int h, PixelImage& out) const {
    if (w <= 0 || h <= 0) return false;
    FromBox(box_.CopyPixels(x, y, w, h), w, h, out);
    return true;
}

std::optional<uint32_t> PictureBoxSurface::PlainColour(int x, int y, int w, int h) const {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > box_.ClientWidthPx() || y + h > box_.ClientHeightPx())
        return std::nullopt;
    const auto plain = box_.PlainColour();
    if (!plain) return std::nullopt;
    return *plain & 0x00FFFFFFu;
}

void PictureBoxSurface::DrawPixels(const PixelImage& picture, int x, int y, int destWidth, int destHeight) {
    if (picture.width <= 0 || picture.height <= 0) return;
    if (destWidth == picture.width && destHeight == picture.height) {
        box_.DrawOpaquePixels(x, y, picture.width, picture.height, picture.pixels.data());
        return;
    }
    std::vector<uint32_t> opaque(picture.pixels.begin(), picture.pixels.end());
    for (auto& p : opaque) p |= 0xFF000000u;
    box_.DrawPixels(x, y, picture.width, picture.height, opaque.data(), destWidth, destHeight);
}

void PictureBoxSurface::DrawPixels(PixelImage&& picture, int x, int y) {
    if (picture.width <= 0 || picture.height <= 0) return;
    if (box_.AdoptPixels(x, y, picture.width, picture.height, picture.pixels)) return;
    DrawPixels(picture, x, y, picture.width, picture.height);
}

void PictureBoxSurface::PictureFromImage() { box_.setPicture(box_.Image()); }

bool PictureBoxSurface::GetPicture(PixelImage& out) const {
    const platform::Picture& pic = box_.picture();
    if (pic.empty()) return false;
    FromBox(pic.argb(), pic.widthPx(), pic.heightPx(), out);
    return true;
}

}  // namespace kelvo::codecs

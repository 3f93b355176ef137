// Feeds arbitrary bytes to the PNG decoder: a refusal or a raised error is fine, a crash, a hang or an
// out-of-bounds access is not.
#include <cstddef>
#include <cstdint>

#include "cbitmap.h"
#include "decode_error.h"
#include "load_png.h"
#include "picture_surface.h"

namespace {

// A picture box that only keeps what is drawn into it.
class Surface : public kelvo::codecs::PictureSurface {
public:
    double Width() const override { return w_; }
    double Height() const override { return h_; }
    void SetWidth(double t) override { w_ = t; }
    void SetHeight(double t) override { h_ = t; }
    double InnerWidth() const override { return w_; }
    double InnerHeight() const override { return h_; }
    void Cls() override {}
    bool CopyPixels(int, int, int w, int h, kelvo::codecs::PixelImage& out) const override {
        out.width = w;
        out.height = h;
        out.pixels.assign(size_t(w) * size_t(h), 0x808080);
        return true;
    }
    void DrawPixels(const kelvo::codecs::PixelImage& p, int, int, int, int) override {
        checksum_ = p.pixels.empty() ? 0 : p.pixels.front() ^ p.pixels.back();
    }
    void PictureFromImage() override {}
    bool GetPicture(kelvo::codecs::PixelImage&) const override { return false; }
    uint32_t checksum_ = 0;

private:
    double w_ = 150, h_ = 150;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh decoder each time: the texts of every file opened would pile up in a shared one.
    kelvo::codecs::LoadPNG decoder;
    decoder.SetAlpha(size & 1);
    decoder.SetTrans(size & 2);
    Surface box;
    decoder.PicBox(&box);
    decoder.BackgroundPicture(size & 4 ? &box : nullptr);
    decoder.SetToBkgrnd(size & 8 ? -1 : 0, 0, 0);
    kelvo::codecs::DecodedDib dib;
    try {
        if (decoder.Decode(data, size, dib)) {
            // Draw the rows through the bitmap routines as the decoder would.
            using namespace kelvo::codecs;
            const int16_t top = dib.topDown ? -1 : 0;
            switch (dib.bitsPerPixel) {
                case 1:
                    CBitmap::Palette1Bit(decoder.PaletteBytes());
                    CBitmap::CreateDIB1(dib.rows.data(), dib.rows.size(), dib.width, dib.height, top, 0);
                    break;
                case 4:
                    CBitmap::Palette4Bit(decoder.PaletteBytes());
                    CBitmap::CreateDIB4(dib.rows.data(), dib.rows.size(), dib.width, dib.height, top, 0);
                    break;
                case 8:
                    CBitmap::Palette8Bit(decoder.PaletteBytes());
                    CBitmap::CreateDIB8(dib.rows.data(), dib.rows.size(), dib.width, dib.height, top, 0);
                    break;
                default:
                    CBitmap::CreateDIB24(dib.rows.data(), dib.rows.size(), dib.width, dib.height, top,
                                         dib.bitsPerPixel == 24 ? 1 : 0);
                    break;
            }
            CBitmap::DrawToPicture(dib.width, dib.height, &box, -1, 0, 0, size & 8 ? -1 : 0);
        }
    } catch (const kelvo::codecs::DecodeError&) {}
    return 0;
}

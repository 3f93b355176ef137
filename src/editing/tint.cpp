// The greyscale mask of a rendering and the blend of the rendering with the tint picture
// through that mask. The mask is made in-process; temp2.bmp is still written, for whoever
// looks at the working files, but whole under a scratch name and then renamed into place.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "editing/editing.h"
#include "forms/forms.h"
#include "platform/core/made_ahead.h"
#include "platform/engine/webbrowser.h"
#include "platform/pictures/picture.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"

namespace kelvo::editing {

PixelBuffer ToPixels(const platform::Picture& p) {
    PixelBuffer b;
    if (p.empty()) return b;
    b.width = p.widthPx();
    b.height = p.heightPx();
    const std::vector<std::uint32_t> argb = p.argb();
    b.bgra.resize(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint32_t v = argb[i];
        b.bgra[i * 4 + 0] = std::uint8_t(v);
        b.bgra[i * 4 + 1] = std::uint8_t(v >> 8);
        b.bgra[i * 4 + 2] = std::uint8_t(v >> 16);
        b.bgra[i * 4 + 3] = std::uint8_t(v >> 24);
    }
    return b;
}

platform::Picture ToPicture(const PixelBuffer& b) {
    if (b.width <= 0 || b.height <= 0) return {};
    std::vector<std::uint32_t> argb(std::size_t(b.width) * b.height);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint8_t* px = &b.bgra[i * 4];
        // The reserved byte is not an alpha: the picture is shown opaque.
        argb[i] = 0xFF000000u | std::uint32_t(px[2]) << 16 | std::uint32_t(px[1]) << 8 | px[0];
    }
    return platform::Picture::FromArgb(b.width, b.height, argb.data());
}

PixelBuffer Make_Greyscale_Mask(const PixelBuffer& rendering) {
    PixelBuffer mask = rendering;
    for (std::size_t i = 0; i + 3 < mask.bgra.size(); i += 4) {
        std::uint8_t* px = &mask.bgra[i];
        // Rec. 601 luma, in integers: white stays 255 and black 0.
        const int grey = (px[2] * 299 + px[1] * 587 + px[0] * 114 + 500) / 1000;
        px[0] = px[1] = px[2] = std::uint8_t(grey);
    }
    return mask;
}

namespace {

// min(255, round((a*m + b*(256-m)) / 255)) in integers: the quotient is never within 1/510 of a
// half, so rounding (2N + 255) / 510 down gives the same byte as rounding the exact value.
std::uint8_t Blend_Byte(int a, int b, int m) {
    const int n = a * m + b * (256 - m);
    return std::uint8_t(std::min(255, (2 * n + 255) / 510));
}

}  // namespace

void Merge_Pictures_Through_Mask(PixelBuffer& A, const PixelBuffer& B, const PixelBuffer& M,
                                 std::int16_t Invert) {
    for (int y = 0; y < A.height; ++y) {
        for (int x = 0; x < A.width; ++x) {
            const bool inMask = x < M.width && y < M.height;
            const bool inTint = x < B.width && y < B.height;
            // Outside the mask: background, as a white pixel of the rendering would be.
            int m = inMask ? M.at(x, y)[0] : (Invert == -1 ? 255 : 0);
            if (Invert == -1) m = 255 - m;
            std::uint8_t* a = A.at(x, y);
            for (int c = 0; c < 3; ++c) {
                const int bByte = inTint ? B.at(x, y)[c] : 255;
                a[c] = Blend_Byte(a[c], bByte, m);
            }
        }
    }
}

namespace {

// Written beside under a hidden scratch name and renamed into place (FileBeside).
bool SaveAtomically(const platform::Picture& pic, const std::string& path) {
    return !pic.empty() && ReplaceFileBeside(path, platform::BmpBytes(pic), LinkAtTarget::Replace);
}

// green.bmp is shipped and read only: decoded once, on a thread of its own ahead of the first
// rendering (Prepare_Rendering), else by the first rendering that finds it.
struct Tint {
    platform::Picture picture;
    PixelBuffer pixels;
};

std::optional<Tint> Read_Tint(const std::string& file) {
    if (const auto green = platform::LoadPicture(file)) return Tint{*green, ToPixels(*green)};
    return std::nullopt;
}

struct TintCache {
    std::optional<Tint> tint;
    std::unique_ptr<platform::MadeAhead<std::optional<Tint>>> ahead;
};
TintCache& Tints() {
    static TintCache cache;
    return cache;
}

const Tint* Tint_Picture() {
    TintCache& c = Tints();
    if (!c.tint) {
        if (c.ahead) {
            c.tint = c.ahead->take();
            c.ahead.reset();
        } else {
            c.tint = Read_Tint(AppPath("green.bmp"));
        }
    }
    return c.tint ? &*c.tint : nullptr;
}

// The tint fills a canvas-sized box: set once, it stays as it is.
void Show_Tint(Form1& f, const Tint* green) {
    if (green && &f.MergePicture2.picture().image() != &green->picture.image())
        f.MergePicture2.setPicture(green->picture);
}

// Decodes the tint on a thread of its own and shows it once decoded: 10 MB of pixels, which held
// the window's thread for a tenth of a second and more.
void Read_Tint_Ahead() {
    TintCache& c = Tints();
    if (c.tint) {
        if (Form1* f = Forms().Form1.ifLoaded()) Show_Tint(*f, &*c.tint);
        return;
    }
    if (c.ahead) return;
    c.ahead = std::make_unique<platform::MadeAhead<std::optional<Tint>>>(
        [file = AppPath("green.bmp")] { return Read_Tint(file); },
        [] {
            if (Form1* f = Forms().Form1.ifLoaded()) Show_Tint(*f, Tint_Picture());
        });
}

}  // namespace

void Prepare_Rendering() {
    platform::StartBrowserEngine(Sample_Text_Page());
    Read_Tint_Ahead();
}

void Make_Greyscale_Tint(const platform::Picture& rendering) {
    Form1& f = Forms().Form1();
    f.MergePicture1.setPicture(rendering);
    const Tint* green = Tint_Picture();
    Show_Tint(f, green);

    PixelBuffer a = ToPixels(rendering);
    const PixelBuffer mask = Make_Greyscale_Mask(a);
    std::remove(AppPath("temp2.bmp").c_str());
    const platform::Picture maskPicture = ToPicture(mask);
    SaveAtomically(maskPicture, AppPath("temp2.bmp"));
    f.MergePicture3.setPicture(maskPicture);

    static const PixelBuffer noTint;
    // Both sides lvalues: the canvas-sized tint is read where it lies, never copied.
    Merge_Pictures_Through_Mask(a, green ? green->pixels : noTint, mask, -1);
    f.MergePicture1.Cls();
    f.MergePicture1.setPicture(ToPicture(a));
}

}  // namespace kelvo::editing

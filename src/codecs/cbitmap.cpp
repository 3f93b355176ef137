/*
 * Turns device-independent bitmap rows into an image of 0x00RRGGBB pixels, held as a single
 * pending bitmap, and then draws that image into a picture surface. One function-local Module
 * keeps a description for each depth (1, 4, 8, 24 and 32 bits). The palette calls fill each
 * description's colour table, and the table stays between calls, so a palette must be set before
 * the CreateDIB call of its depth reads it. Each accepted CreateDIB call rewrites the header and
 * either rebuilds the pending image or clears it. DrawToPicture then consumes the pending image.
 */
#include "cbitmap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "decode_error.h"

namespace kelvo::codecs::CBitmap {

namespace {

// Colour tables are sized once here: 2, 16 and 256 entries, and none for 24 and 32 bits.
// FromPalette and GreyPalette index into them without resizing.
struct Module {
    BitmapInfo info1, info4, info8, info24, info32;
    // The bitmap waiting for DrawToPicture; null after a failed creation and once it has been
    // drawn.
    std::unique_ptr<PixelImage> pending;
    Module() {
        info1.header.biBitCount = 1;
        info1.colours.resize(2);
        info4.header.biBitCount = 4;
        info4.colours.resize(16);
        info8.header.biBitCount = 8;
        info8.colours.resize(256);
        info24.header.biBitCount = 24;
        info32.header.biBitCount = 32;
    }
};

// Built on first use and shared by every call in the module, so the descriptions and the pending
// bitmap last from one call to the next.
Module& M() {
    static Module m;
    return m;
}

// Palette bytes are red, green, blue triples, while RgbQuad stores blue first, hence the reversed
// indices. Table entries past the palette become black, and palette entries past the table are
// ignored. A trailing partial triple is dropped by the division: 7 bytes give 2 entries.
void FromPalette(std::vector<RgbQuad>& table, const std::vector<uint8_t>& palette) {
    const size_t entries = palette.size() / 3;
    for (size_t k = 0; k < table.size(); ++k) {
        if (k < entries)
            table[k] = RgbQuad{palette[3 * k + 2], palette[3 * k + 1], palette[3 * k], 0};
        else
            table[k] = RgbQuad{};
    }
}

// A nonzero topDown stores the height negated, which Create reads back as top-down row order.
// Width and height are stored without any check.
void Describe(BitmapInfo& info, int32_t width, int32_t height, int16_t topDown, uint32_t used) {
    info.header.biWidth = width;
    info.header.biHeight = topDown ? -height : height;
    info.header.biPlanes = 1;
    info.header.biCompression = 0;
    info.header.biSizeImage = 0;
    info.header.biClrUsed = used;
    info.header.biClrImportant = 0;
}

// The device bitmap: the rows read through the description into plain pixels. A description the rows cannot
// fill leaves no bitmap, like a failed creation.
void Create(const BitmapInfo& info, const uint8_t* rows, size_t size) {
    auto& m = M();
    // Cleared first so that any early return below leaves no bitmap from an earlier call.
    m.pending.reset();
    const int32_t width = info.header.biWidth;
    const int32_t height = info.header.biHeight < 0 ? -info.header.biHeight : info.header.biHeight;
    const bool topDown = info.header.biHeight < 0;
    const int bpp = info.header.biBitCount;
    if (width <= 0 || height <= 0) return;
    // Example: width 10 at 4 bits is 40 bits, rounded up to 64, so each row takes 8 bytes and the
    // buffer must hold at least 8 times the height.
    const int64_t stride = DIBRowBytes(width, bpp);
    if (int64_t(size) < stride * height) return;
    auto img = std::make_unique<PixelImage>();
    img->width = width;
    img->height = height;
    // Built row by row, each pixel written once.
    img->pixels.reserve(size_t(width) * size_t(height));
    // Indexes past the used colours stay zero, so pixel values outside the table draw black. A
    // zero biClrUsed means the whole table is used.
    uint32_t table[256] = {};
    const size_t used = info.header.biClrUsed ? std::min<size_t>(info.header.biClrUsed, info.colours.size())
                                              : info.colours.size();
    for (size_t k = 0; k < used; ++k)
        table[k] = (uint32_t(info.colours[k].red) << 16) | (uint32_t(info.colours[k].green) << 8) |
                   info.colours[k].blue;
    for (int32_t y = 0; y < height; ++y) {
        // Bottom-up rows are stored last row first: with height 3, output row 0 reads stored row
        // 2.
        const uint8_t* src = rows + (topDown ? y : height - 1 - y) * stride;
        const size_t at = img->pixels.size();
        img->pixels.resize(at + size_t(width));  // unwritten: the row goes in next
        uint32_t* dst = img->pixels.data() + at;
        switch (bpp) {
            case 1:
                // The most significant bit is the leftmost pixel: x 10 reads byte 1, shifted right
                // by 5.
                for (int32_t x = 0; x < width; ++x) dst[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // The high nibble holds the even pixel and the low nibble the odd one.
                for (int32_t x = 0; x < width; ++x)
                    dst[x] = table[(x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4)];
                break;
            case 8:
                for (int32_t x = 0; x < width; ++x) dst[x] = table[src[x]];
                break;
            case 24:
                // Stored bytes are in blue, green, red order, so src[2] is red.
                for (int32_t x = 0; x < width; ++x, src += 3)
                    dst[x] = (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
                break;
            case 32:
                // The fourth byte of each pixel is skipped.
                for (int32_t x = 0; x < width; ++x, src += 4)
                    dst[x] = (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
                break;
            default:
                // Any other depth returns before the image is kept, which leaves no pending
                // bitmap.
                return;
        }
    }
    m.pending = std::move(img);
}

// The header of `info` set for the rows, then the pending bitmap made from them: every depth's
// CreateDIB.
void CreateDescribed(BitmapInfo& info, const uint8_t* rows, size_t size, int32_t width, int32_t height,
                     int16_t topDown, uint32_t coloursUsed) {
    Describe(info, width, height, topDown, coloursUsed);
    Create(info, rows, size);
}

}  // namespace

// Any depth other than 1, 4, 8 or 24 gets the 32-bit description.
BitmapInfo& Info(int bitsPerPixel) {
    auto& m = M();
    switch (bitsPerPixel) {
        case 1:
            return m.info1;
        case 4:
            return m.info4;
        case 8:
            return m.info8;
        case 24:
            return m.info24;
        default:
            return m.info32;
    }
}

const PixelImage* Pending() { return M().pending.get(); }

// The picture is kept as given; its pixels are not checked against the 24-bit header written here.
void CreateFromPixels(PixelImage&& picture, int16_t topDown) {
    Describe(M().info24, picture.width, picture.height, topDown, 0);
    M().pending = std::make_unique<PixelImage>(std::move(picture));
}

// Mode 0 makes index 0 white and index 1 black, mode 1 does the reverse, and any other mode makes
// both black.
void GreyPalette1Bit(int16_t mode) {
    auto& t = M().info1.colours;
    const RgbQuad white{255, 255, 255, 0}, black{};
    if (mode == 0) {
        t[0] = white;
        t[1] = black;
    } else if (mode == 1) {
        t[0] = black;
        t[1] = white;
    } else {
        t[0] = black;
        t[1] = black;
    }
}

void Palette1Bit(const std::vector<uint8_t>& palette) {
    // Entries the palette lacks are black, as at the other depths (a one-entry palette is a valid file).
    if (palette.size() < 3) {
        GreyPalette1Bit(1);
        return;
    }
    // Only the first two palette entries reach the table; the rest are ignored.
    FromPalette(M().info1.colours, palette);
}

void Palette4Bit(const std::vector<uint8_t>& palette) { FromPalette(M().info4.colours, palette); }

void Palette8Bit(const std::vector<uint8_t>& palette) { FromPalette(M().info8.colours, palette); }

// Returns an RGB ramp of 2^bits levels (256 for 16 bits, empty for other depths) and writes the
// same greys into the table that depth draws with. The step is 255/(levels-1), rounded: 2 bits
// give 85, so the greys are 0, 85, 170 and 255, while 3 bits give 36, so the ramp ends at 252.
std::vector<uint8_t> GreyPalette(int16_t bits, int16_t into8Bit) {
    const int levels = bits == 16 ? 256 : (bits >= 1 && bits <= 8 ? 1 << bits : 0);
    if (levels == 0) return {};
    const int step = int(std::lround(255.0 / (levels - 1)));
    std::vector<uint8_t> ramp(size_t(levels) * 3);
    std::vector<RgbQuad>* table = nullptr;
    int count = 0;
    auto& m = M();
    // For 1 bit, the greys go into the 8-bit table only on request. Otherwise, and for 16 bits or
    // any other depth, only the ramp is returned and no table changes.
    if (bits == 1 && into8Bit) {
        table = &m.info8.colours;
        count = 2;
    } else if (bits == 2) {
        table = &m.info8.colours;
        count = 4;
    } else if (bits == 4) {
        table = into8Bit ? &m.info8.colours : &m.info4.colours;
        count = 16;
    } else if (bits == 8) {
        table = &m.info8.colours;
        count = 256;
    }
    for (int k = 0; k < levels; ++k) {
        const uint8_t g = uint8_t(k * step);
        ramp[3 * k] = ramp[3 * k + 1] = ramp[3 * k + 2] = g;
        if (table && k < count) (*table)[k] = RgbQuad{g, g, g, 0};
    }
    return ramp;
}

void CreateDIB1(const uint8_t* pixels, size_t size, int32_t width, int32_t height, int16_t topDown,
                int32_t coloursUsed) {
    CreateDescribed(M().info1, pixels, size, width, height, topDown, uint32_t(coloursUsed));
}

void CreateDIB4(const uint8_t* pixels, size_t size, int32_t width, int32_t height, int16_t topDown,
                int32_t coloursUsed) {
    CreateDescribed(M().info4, pixels, size, width, height, topDown, uint32_t(coloursUsed));
}

void CreateDIB8(const uint8_t* pixels, size_t size, int32_t width, int32_t height, int16_t topDown,
                int32_t coloursUsed) {
    CreateDescribed(M().info8, pixels, size, width, height, topDown, uint32_t(coloursUsed));
}

// Mode 0 reads 32-bit rows and mode 1 reads 24-bit rows. Any other mode returns without clearing
// an earlier pending bitmap.
void CreateDIB24(const uint8_t* pixels, size_t size, int32_t width, int32_t height, int16_t topDown,
                 int16_t mode) {
    if (mode != 0 && mode != 1) return;
    CreateDescribed(mode == 0 ? M().info32 : M().info24, pixels, size, width, height, topDown, 0);
}

std::pair<int32_t, int32_t> PixelsToTwips(int32_t x, int32_t y) {
    return {x * kTwipsPerPixel, y * kTwipsPerPixel};
}

std::pair<int32_t, int32_t> TwipsToPixels(int32_t x, int32_t y) {
    auto round = [](int32_t v) {
        return int32_t(std::nearbyint(double(v) / kTwipsPerPixel));
    };  // halves to even
    return {round(x), round(y)};
}

void DrawToPicture(int32_t width, int32_t height, PictureSurface* target, int16_t pixelSize, int32_t x,
                   int32_t y, int16_t keepSize) {
    // A null surface throws before anything is cleared or drawn.
    if (!target) throw DecodeError(91, "Object variable not set");
    auto& m = M();
    target->Cls();
    int32_t tw = width, th = height;
    // Sizes given in pixels are turned into twips for the surface; otherwise width and height are
    // taken as twips already.
    if (pixelSize) std::tie(tw, th) = PixelsToTwips(width, height);
    int destW = width, destH = height;
    if (!keepSize) {
        target->SetWidth(tw);
        target->SetHeight(th);
        // A border makes the inner size smaller than the outer one. The target pixel size is then
        // taken from the outer size, and the outer size grows by the border. For example, outer
        // 3000 with inner 2940 becomes 3060, so the inner area matches the requested size.
        if (target->InnerHeight() != target->Height()) {
            std::tie(destW, destH) = TwipsToPixels(int32_t(target->Width()), int32_t(target->Height()));
            const double h = target->Height(), w = target->Width();
            target->SetHeight(h + h - target->InnerHeight());
            target->SetWidth(w + w - target->InnerWidth());
        } else {
            destW = int(target->InnerWidth() / kTwipsPerPixel);
            destH = int(target->InnerHeight() / kTwipsPerPixel);
        }
    }
    if (m.pending) {
        // A draw at the same size hands the pixels over, and any other size draws a scaled copy.
        // Either way the pending bitmap is dropped afterwards, so a second draw needs a new
        // CreateDIB call.
        if (keepSize || (destW == m.pending->width && destH == m.pending->height))
            target->DrawPixels(std::move(*m.pending), x, y);
        else
            target->DrawPixels(*m.pending, x, y, destW, destH);
        m.pending.reset();
    }
    target->PictureFromImage();
}

}  // namespace kelvo::codecs::CBitmap

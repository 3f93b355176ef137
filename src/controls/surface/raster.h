#pragma once
// The surface's pixels: pictures as Qt images and back, the colour properties' byte order, and the
// raster operations that combine a pen or a picture with what is drawn.

#include <QImage>

#include <cstdint>

#include "std_objects.h"

namespace kelvo::surface {

// Pixels of the picture objects as Qt images and back.
QImage ToImage(const StdPicture& picture);
// The picture's pixels read in place as an image, no copy (of an opaque picture, an image without
// alpha): valid while the picture lives and its pixels stay as they are. Null for a picture without
// pixels.
QImage ImageOver(const StdPicture& picture);
PicturePtr FromImage(const QImage& image);

// A colour as the colour properties hold it (0x00BBGGRR) and as Qt does (opaque 0xFFRRGGBB).
inline std::uint32_t RgbToBgr(QRgb rgb) { return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16); }
inline QRgb BgrToRgb(std::uint32_t bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Binary raster operation (DrawMode, codes 1-16): bit (pen<<1 | dest) of code-1 gives the result bit.
std::uint32_t Rop2(int code, std::uint32_t pen, std::uint32_t dst);
// Ternary raster operation (PaintPicture's opcode): bit (pattern<<2 | source<<1 | dest) of the code's
// third byte.
std::uint32_t Rop3(std::uint32_t code, std::uint32_t pat, std::uint32_t src, std::uint32_t dst);
// The opcode that copies the source.
inline constexpr std::uint32_t kSrcCopy = 0x00CC0020u;

// Source-over of one ARGB pixel onto another.
QRgb Over(QRgb src, QRgb dst);

}  // namespace kelvo::surface

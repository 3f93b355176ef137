#include "raster.h"

namespace kelvo::surface {

QImage ToImage(const StdPicture& p) { return ImageOver(p).copy(); }

QImage ImageOver(const StdPicture& p) {
    if (p.Width <= 0 || p.Height <= 0) return QImage();
    return QImage(reinterpret_cast<const uchar*>(p.Row(0)), p.Width, p.Height,
                  static_cast<qsizetype>(p.Stride() * sizeof(std::uint32_t)),
                  p.IsOpaque() ? QImage::Format_RGB32 : QImage::Format_ARGB32);
}

PicturePtr FromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    auto p = StdPicture::Create(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) p->setPixel(x, y, line[x]);
    }
    return p;
}

std::uint32_t Rop2(int code, std::uint32_t pen, std::uint32_t dst) {
    unsigned t = static_cast<unsigned>(code - 1);
    std::uint32_t r = 0;
    if (t & 1) r |= ~pen & ~dst;
    if (t & 2) r |= ~pen & dst;
    if (t & 4) r |= pen & ~dst;
    if (t & 8) r |= pen & dst;
    return r & 0xFFFFFFu;
}

std::uint32_t Rop3(std::uint32_t code, std::uint32_t pat, std::uint32_t src, std::uint32_t dst) {
    unsigned t = (code >> 16) & 0xFF;
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(t & (1u << i))) continue;
        std::uint32_t p = (i & 4) ? pat : ~pat;
        std::uint32_t s = (i & 2) ? src : ~src;
        std::uint32_t d = (i & 1) ? dst : ~dst;
        r |= p & s & d;
    }
    return r & 0xFFFFFFu;
}

QRgb Over(QRgb src, QRgb dst) {
    const int sa = qAlpha(src);
    if (sa == 255) return src;
    if (sa == 0) return dst;
    const int da = qAlpha(dst);
    const int oa = sa + da * (255 - sa) / 255;
    if (oa == 0) return 0;
    auto mix = [&](int s, int d) { return (s * sa + d * da * (255 - sa) / 255) / oa; };
    return qRgba(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)), mix(qBlue(src), qBlue(dst)), oa);
}

}  // namespace kelvo::surface

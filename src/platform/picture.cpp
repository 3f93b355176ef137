/*
 * A Picture is a shared, read-only QImage, so copies of a Picture share one image, and it is empty
 * when it has no image or a null one. Its pixels can be read one at a time packed by RGB() or as
 * rows of ARGB32 values, and it can be built from raw ARGB, from one colour or from a QImage.
 * LoadPicture reads only BMP, GIF, JPEG, ICO and CUR, with the format decided by the file's
 * content, and SavePicture always writes a 24-bit BMP.
 */
#include "platform/picture.h"

#include <QBuffer>
#include <QFile>
#include <cstring>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "platform/platform_p.h"
#include "shared/vbfile.h"

namespace kelvo::platform {

namespace {
// A single static null image, so image() can hand back a reference even when the picture holds
// none.
const QImage& EmptyImage() {
    static const QImage empty;
    return empty;
}
}  // namespace

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;

bool Picture::empty() const { return !img_ || img_->isNull(); }
int Picture::widthPx() const { return empty() ? 0 : img_->width(); }
int Picture::heightPx() const { return empty() ? 0 : img_->height(); }

// -1 for an empty picture or a point outside it; otherwise the pixel's red, green and blue packed
// by RGB(), with alpha dropped.
std::int64_t Picture::pixelBGR(int x, int y) const {
    if (empty() || x < 0 || y < 0 || x >= img_->width() || y >= img_->height()) return -1;
    QRgb p = img_->pixel(x, y);
    return std::int64_t(RGB(qRed(p), qGreen(p), qBlue(p)));
}

std::vector<std::uint32_t> Picture::argb() const {
    std::vector<std::uint32_t> out;
    if (empty()) return out;
    // Converted to ARGB32 so that each row is width QRgb values, appended top row first; a 3x2
    // picture gives 6 entries.
    QImage c = img_->convertToFormat(QImage::Format_ARGB32);
    out.reserve(size_t(c.width()) * size_t(c.height()));
    for (int y = 0; y < c.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(c.constScanLine(y));
        out.insert(out.end(), row, row + c.width());
    }
    return out;
}

// `pixels` must hold width*height values, row after row; each row is copied as width*4 bytes. A
// null QImage, for instance when the allocation is too large, gives the empty picture.
Picture Picture::FromArgb(int width, int height, const std::uint32_t* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return Picture();
    QImage img(width, height, QImage::Format_ARGB32);
    if (img.isNull()) return Picture();
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), pixels + size_t(y) * size_t(width), size_t(width) * 4);
    return FromImage(img);
}

Picture Picture::Filled(int width, int height, Color c) {
    if (width <= 0 || height <= 0) return Picture();
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(ToQColor(c));
    return FromImage(img);
}

const QImage& Picture::image() const { return img_ ? *img_ : EmptyImage(); }

Picture Picture::FromImage(const QImage& img) {
    Picture p;
    if (!img.isNull()) p.img_ = std::make_shared<const QImage>(img);
    return p;
}

std::optional<Picture> LoadPicture(const std::string& path) {
    if (path.empty()) return Picture();  // LoadPicture("") gives the empty picture
    QImageReader r(QFile::decodeName(path.c_str()));
    // The format comes from the bytes, so a file whose extension does not match its content still
    // loads by its content.
    r.setDecideFormatFromContent(true);
    const QByteArray fmt = r.format();
    // Any other format, PNG included, gives nullopt, as does a failed read; only "" gives the
    // empty picture.
    if (fmt != "bmp" && fmt != "gif" && fmt != "jpeg" && fmt != "jpg" && fmt != "ico" && fmt != "cur")
        return std::nullopt;
    QImage img = r.read();
    if (img.isNull()) return std::nullopt;
    // Boxes keep 32-bit images: converted once here rather than at every drawing.
    if (img.format() == QImage::Format_RGB888) img.convertTo(QImage::Format_RGB32);
    return Picture::FromImage(img);
}

bool SavePicture(const Picture& pic, const std::string& path) {
    if (pic.empty()) return false;
    // Encoded into memory first, so a failed encode writes no file at all.
    QImage img = pic.image().convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, "bmp");
    return w.write(img) &&
           WriteWholeFile(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

}  // namespace kelvo::platform

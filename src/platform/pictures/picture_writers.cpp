/*
 * Writes a Picture as JPEG through Qt's writer or as GIF through giflib. Both first make the
 * target an empty file with CanCreate and, on any later failure, remove it with Fail. A target
 * that cannot be created gives CannotCreate; any failure after creation, including an empty
 * picture, gives Failed and removes the file.
 */
#include "platform/pictures/picture_writers.h"

#include <gif_lib.h>

#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "shared/file_ops.h"

namespace kelvo::platform {

namespace {

// Makes the target an empty file of its own: a link standing at its name goes (never written
// through), so the encoder that opens the name next writes this file.
bool CanCreate(const std::string& path) { return WriteWholeFile(path, ""); }

WriteResult Fail(const std::string& path) {
    std::remove(path.c_str());
    return WriteResult::Failed;
}

}  // namespace

WriteResult WriteJpeg(const Picture& pic, const std::string& path, int quality, bool progressive) {
    if (!CanCreate(path)) return WriteResult::CannotCreate;
    if (pic.empty()) return Fail(path);
    QImageWriter writer(QString::fromStdString(path), "jpg");
    writer.setQuality(std::clamp(quality, 0, 100));
    writer.setProgressiveScanWrite(progressive);
    // Converting to RGB888 drops alpha before encoding.
    if (!writer.write(pic.image().convertToFormat(QImage::Format_RGB888))) return Fail(path);
    return WriteResult::Ok;
}

WriteResult WriteGif(const Picture& pic, const std::string& path) {
    if (!CanCreate(path)) return WriteResult::CannotCreate;
    if (pic.empty()) return Fail(path);
    const QImage img = pic.image().convertToFormat(QImage::Format_RGB888);
    const int w = img.width(), h = img.height();
    const size_t n = size_t(w) * size_t(h);
    // giflib's quantizer takes separate red, green and blue planes. Pixel (x, y) goes to index y *
    // w + x; in RGB888 its bytes start at 3 * x, so x = 2 starts at byte 6.
    std::vector<GifByteType> r(n), g(n), b(n), indices(n);
    for (int y = 0; y < h; ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            r[i] = line[3 * x];
            g[i] = line[3 * x + 1];
            b[i] = line[3 * x + 2];
        }
    }
    // The map is made with 256 entries whatever size the quantizer reports. colours starts zeroed,
    // and the 8 passed to EGifPutScreenDesc matches a 256-entry map.
    int mapSize = 256;
    std::vector<GifColorType> colours(256);
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &mapSize, r.data(), g.data(), b.data(), indices.data(),
                          colours.data()) == GIF_ERROR)
        return Fail(path);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    if (!map) return Fail(path);
    int error = 0;
    // false skips giflib's existence test, so the empty file CanCreate made is overwritten.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return Fail(path);
    }
    // true selects the GIF89 version.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(w), w) != GIF_ERROR;
    // The file is closed even after a failed line, so the handle is always released; ok stays
    // false if either step failed.
    ok = EGifCloseFile(gif, &error) != GIF_ERROR && ok;
    GifFreeMapObject(map);
    return ok ? WriteResult::Ok : Fail(path);
}

}  // namespace kelvo::platform

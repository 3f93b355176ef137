#include "platform/pictures/picture.h"

#include <gif_lib.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <future>
#include <system_error>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/pictures/picture_p.h"
#include "shared/file_ops.h"
#include "shared/picture_header.h"
#include "shared/pixel_memory.h"

namespace kelvo::platform {

// A 32-bit image of a picture's size, its pixels not yet written. A large one takes picture memory
// (shared/pixel_memory.h): huge pages, a page fault per 2 MiB instead of one per 4 KiB.
QColor ToQColor(Color c) {
    Color r = ResolveColor(c);
    return QColor(int(r & 0xFF), int((r >> 8) & 0xFF), int((r >> 16) & 0xFF));
}

QImage NewImage(int width, int height, QImage::Format format) {
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (width <= 0 || height <= 0 || bytes < kLargePixelBlock || bytes / 4 / size_t(width) != size_t(height))
        return QImage(width, height, format);
    struct Block {
        void* p;
        size_t bytes;
    };
    auto* block = new Block{TakePixelMemory(bytes), bytes};
    if (!block->p) {
        delete block;
        return QImage();
    }
    return QImage(
        static_cast<uchar*>(block->p), width, height, qsizetype(width) * 4, format,
        [](void* info) {
            auto* b = static_cast<Block*>(info);
            GivePixelMemory(b->p, b->bytes);
            delete b;
        },
        block);
}

namespace {
const QImage& EmptyImage() {
    static const QImage empty;
    return empty;
}
// libjpeg reports a fatal error by jumping back to the decode.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
};
[[noreturn]] void JpegFail(j_common_ptr info) {
    std::longjmp(static_cast<JpegErrors*>(info->client_data)->back, 1);
}
void JpegQuiet(j_common_ptr) {}

// The pixels libjpeg-turbo decodes, written as blue, green, red and a spare byte straight into the 32-bit
// image a box keeps (Qt's reader makes 24-bit rows and widens them). False, image null, for what it does
// not decode this way (CMYK, a picture beyond limitMb) and for a file it cannot decode: Qt's reader then
// decides, as before. The image is the caller's: no object of this frame changes between setjmp and longjmp.
bool DecodeJpeg(std::FILE* file, int limitMb, QImage& image) {
    jpeg_decompress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegFail;
    errors.mgr.output_message =
        JpegQuiet;  // a warning (a short file) leaves the rest grey, as Qt's reader does
    info.client_data = &errors;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        image = QImage();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    const double megabytes = double(info.image_width) * info.image_height * 4 / (1024 * 1024);
    const bool direct = info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB ||
                        info.jpeg_color_space == JCS_GRAYSCALE;
    if (!direct || (limitMb > 0 && megabytes > limitMb)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    image = NewImage(int(info.output_width), int(info.output_height));
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The file starts with the start-of-image marker, as Qt's reader tells a JPEG (no other format it
// knows starts so). Read without the stream: its buffer is not yet chosen.
bool StartsAsJpeg(std::FILE* file) {
    unsigned char head[2];
    return ::pread(fileno(file), head, sizeof head, 0) == ssize_t(sizeof head) && head[0] == 0xFF &&
           head[1] == 0xD8;
}

// The first frame of a GIF as the toolkit's reader decodes it: 32-bit, opaque colours from the
// frame's table (else the screen's), the transparent index keeping its colour at alpha 0. Null
// for what is left to that reader (see LoadGifPicture).
QImage DecodeSimpleGif(GifFileType* gif) {
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) return QImage();
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& desc = frame.ImageDesc;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || desc.Interlace || desc.Left != 0 || desc.Top != 0 || desc.Width != gif->SWidth ||
        desc.Height != gif->SHeight || desc.Width <= 0 || desc.Height <= 0)
        return QImage();
    GraphicsControlBlock control{};
    const int transparent =
        DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK ? control.TransparentColor : NO_TRANSPARENT_COLOR;
    QImage img(desc.Width, desc.Height,
               transparent == NO_TRANSPARENT_COLOR ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (img.isNull()) return QImage();
    QRgb colours[256];
    for (int i = 0; i < map->ColorCount && i < 256; ++i) {
        const GifColorType& c = map->Colors[i];
        colours[i] = qRgb(c.Red, c.Green, c.Blue);
    }
    if (transparent >= 0 && transparent < map->ColorCount) colours[transparent] &= 0x00FFFFFF;
    const GifByteType* index = frame.RasterBits;
    for (int y = 0; y < desc.Height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < desc.Width; ++x, ++index) {
            if (*index >= map->ColorCount) return QImage();
            row[x] = colours[*index];
        }
    }
    return img;
}

}  // namespace

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;

bool Picture::empty() const { return !img_ || img_->isNull(); }
int Picture::widthPx() const { return empty() ? 0 : img_->width(); }
int Picture::heightPx() const { return empty() ? 0 : img_->height(); }

std::int64_t Picture::pixelBGR(int x, int y) const {
    if (empty() || x < 0 || y < 0 || x >= img_->width() || y >= img_->height()) return -1;
    QRgb p = img_->pixel(x, y);
    return std::int64_t(RGB(qRed(p), qGreen(p), qBlue(p)));
}

std::vector<std::uint32_t> Picture::argb() const {
    std::vector<std::uint32_t> out;
    if (empty()) return out;
    QImage c = img_->convertToFormat(QImage::Format_ARGB32);
    out.reserve(size_t(c.width()) * size_t(c.height()));
    for (int y = 0; y < c.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(c.constScanLine(y));
        out.insert(out.end(), row, row + c.width());
    }
    return out;
}

std::optional<Picture::PixelsInPlace> Picture::pixelsInPlace() const {
    if (empty()) return std::nullopt;
    const QImage::Format f = img_->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32) return std::nullopt;
    if (img_->bytesPerLine() % 4 != 0) return std::nullopt;
    return PixelsInPlace{reinterpret_cast<const std::uint32_t*>(img_->constBits()),
                         std::size_t(img_->bytesPerLine() / 4), img_, f == QImage::Format_RGB32};
}

Picture Picture::FromArgb(int width, int height, const std::uint32_t* pixels, std::size_t stride) {
    if (width <= 0 || height <= 0 || !pixels) return Picture();
    QImage img = NewImage(width, height, QImage::Format_ARGB32);
    if (img.isNull()) return Picture();
    if (stride == 0) stride = size_t(width);
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), pixels + size_t(y) * stride, size_t(width) * 4);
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
    // Opened by its bytes: a name that is no UTF-8 (an old archive's "caf\xE9.bmp") is the file's
    // all the same, where a name made text would name another, or none.
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) return std::nullopt;
    // A header declaring more than a picture may hold is refused before a byte is decoded; a BMP
    // shorter than its header says would be made up where its pixels are missing.
    if (PictureFileTooBig(path) || BmpFileCutShort(path)) {
        std::fclose(file);
        return std::nullopt;
    }
    QImage img;
    // A JPEG goes straight to its decoder, read as it is decoded (no buffer of the whole file);
    // what it leaves, and every other file, goes to Qt's reader, which finds the format anew.
    if (StartsAsJpeg(file)) {
        // libjpeg asks for 4 KiB at a time: read in larger pieces, fewer system calls.
        std::setvbuf(file, nullptr, _IOFBF, std::size_t(64) << 10);
        DecodeJpeg(file, QImageReader::allocationLimit(), img);
    }
    if (img.isNull() && ::lseek(fileno(file), 0, SEEK_SET) == 0) {
        QFile opened;
        if (opened.open(fileno(file), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            QImageReader r(&opened);
            r.setDecideFormatFromContent(true);
            const QByteArray fmt = r.format();
            if (fmt == "bmp" || fmt == "gif" || fmt == "jpeg" || fmt == "jpg" || fmt == "ico" || fmt == "cur")
                img = r.read();
        }
    }
    std::fclose(file);
    if (img.isNull()) return std::nullopt;
    // Boxes keep 32-bit images: converted once here rather than at every drawing.
    if (img.format() == QImage::Format_RGB888) img.convertTo(QImage::Format_RGB32);
    return Picture::FromImage(img);
}

std::optional<Picture> LoadGifPicture(const std::string& path) {
    int error = 0;
    if (GifFileType* gif = DGifOpenFileName(path.c_str(), &error)) {
        QImage img = DecodeSimpleGif(gif);
        DGifCloseFile(gif, &error);
        if (!img.isNull()) return Picture::FromImage(img);
    }
    return LoadPicture(path);
}

std::optional<Picture> LoadPicture(const std::string& path, const std::function<void()>& meanwhile) {
    std::future<std::optional<Picture>> read;
    try {
        read = std::async(std::launch::async, [&path] { return LoadPicture(path); });
    } catch (const std::system_error&) {  // no thread to be had: one after the other
        meanwhile();
        return LoadPicture(path);
    }
    meanwhile();  // on a throw, the future's destructor waits for the read
    return read.get();
}

std::string BmpBytes(const Picture& pic) {
    if (pic.empty()) return {};
    QImage img = pic.image().convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, "bmp");
    if (!w.write(img)) return {};
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

bool SavePicture(const Picture& pic, const std::string& path) {
    const std::string bytes = BmpBytes(pic);
    return !bytes.empty() && WriteWholeFile(path, bytes);
}

}  // namespace kelvo::platform

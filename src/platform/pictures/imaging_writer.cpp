/*
 * Presents Qt's image writers through the start-up, encoder-list and save calls of an imaging
 * library. Start-up hands out increasing tokens and counts live start-ups; listing and saving
 * return kImagingNotInitialized while that count is zero. Each listed encoder carries a class id
 * made by ClassIdOf from its table index, and saving maps the id back to that table entry. Saving
 * checks the parameters, encodes into memory, writes the bytes with WriteWholeFile and turns Qt
 * writer errors into statuses.
 */
#include "platform/pictures/imaging_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>

#include <cstring>

#include "shared/file_ops.h"

namespace kelvo::platform {

namespace {

struct Family {
    const char* description;
    const char* mime;
    const char* patterns;
    const char* qtFormat;
};

// The encoders a Windows imaging library lists, in its order; those Qt cannot write are left out.
constexpr Family kFamilies[] = {
    {"BMP", "image/bmp", "*.BMP;*.DIB;*.RLE", "bmp"},
    {"JPEG", "image/jpeg", "*.JPG;*.JPEG;*.JPE;*.JFIF", "jpeg"},
    {"GIF", "image/gif", "*.GIF", "gif"},
    {"TIFF", "image/tiff", "*.TIF;*.TIFF", "tiff"},
    {"PNG", "image/png", "*.PNG", "png"},
};

// Our own class identities: "KELVOIMG" followed by the family's number.
ImagingGuid ClassIdOf(size_t family) {
    ImagingGuid id{};
    std::memcpy(id.data(), "KELVOIMG", 8);
    // The last byte is the table index plus one: BMP (index 0) gets 1 and PNG (index 4) gets 5.
    // Bytes 8 to 14 stay zero.
    id[15] = uint8_t(family + 1);
    return id;
}

// Start-ups not yet shut down. nextToken starts at 1, so start-up never gives token 0.
int liveStartups = 0;
uintptr_t nextToken = 1;

}  // namespace

const ImagingGuid& ImagingQualityParameter() {
    // {1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}: the first three groups little-endian, the rest as written.
    static const ImagingGuid g = {0xB5, 0xE4, 0x5B, 0x1D, 0x4A, 0xFA, 0x2D, 0x45,
                                  0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB};
    return g;
}

int32_t ImagingStartup(uintptr_t& token) {
    token = nextToken++;
    ++liveStartups;
    return kImagingOk;
}

void ImagingShutdown(uintptr_t token) {
    // The token is not matched against issued ones: any token but 0 ends one start-up, and the
    // count never goes below zero.
    if (token != 0 && liveStartups > 0) --liveStartups;
}

int32_t ImagingGetEncoders(std::vector<ImageEncoderInfo>& encoders) {
    if (liveStartups == 0) return kImagingNotInitialized;
    encoders.clear();
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    // Formats Qt lacks are skipped, so a position in the list can differ from the table index; the
    // class id keeps the table index.
    for (size_t i = 0; i < std::size(kFamilies); ++i) {
        if (!writable.contains(QByteArray(kFamilies[i].qtFormat))) continue;
        encoders.push_back(
            {ClassIdOf(i), kFamilies[i].description, kFamilies[i].mime, kFamilies[i].patterns});
    }
    return kImagingOk;
}

int32_t ImagingSaveToFile(int32_t width, int32_t height, const uint32_t* pixels, const std::string& path,
                          const ImagingGuid& classId,
                          const std::vector<ImagingEncoderParameter>& parameters) {
    if (liveStartups == 0) return kImagingNotInitialized;
    if (width <= 0 || height <= 0 || !pixels || path.empty()) return kImagingInvalidParameter;
    const Family* family = nullptr;
    // No loop ends early, but class ids are distinct, so at most one entry matches.
    for (size_t i = 0; i < std::size(kFamilies); ++i)
        if (ClassIdOf(i) == classId) family = &kFamilies[i];
    if (!family) return kImagingUnknownImageFormat;
    int quality = -1;
    // Each parameter must be the quality one, given for JPEG, of type 4, from 0 to 100; anything
    // else fails the whole call. With repeats the last one wins, and with none quality stays -1
    // and the writer's default holds.
    for (const auto& p : parameters) {
        if (p.guid != ImagingQualityParameter()) return kImagingInvalidParameter;
        if (std::strcmp(family->qtFormat, "jpeg") != 0) return kImagingInvalidParameter;
        if (p.type != 4 || p.value < 0 || p.value > 100) return kImagingInvalidParameter;
        quality = p.value;
    }
    // The image reads the caller's buffer in place, rows packed width * 4 bytes apart. RGB32
    // ignores the top byte.
    QImage image(reinterpret_cast<const uchar*>(pixels), width, height, int(width) * 4, QImage::Format_RGB32);
    // Encoded in memory, then written as a file of its own: never through a link at its name.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray(family->qtFormat));
    if (quality >= 0) writer.setQuality(quality);
    // Encoding can succeed and the file write still fail; that failure is reported as
    // kImagingWin32Error.
    if (writer.write(image))
        return WriteWholeFile(path, std::string_view(bytes.constData(), std::size_t(bytes.size())))
                   ? kImagingOk
                   : kImagingWin32Error;
    switch (writer.error()) {
        case QImageWriter::DeviceError:
            return kImagingWin32Error;
        case QImageWriter::UnsupportedFormatError:
            return kImagingUnknownImageFormat;
        case QImageWriter::InvalidImageError:
            return kImagingInvalidParameter;
        default:
            return kImagingGenericError;
    }
}

}  // namespace kelvo::platform

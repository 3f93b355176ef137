#pragma once
// A picture file's size as its header declares it, read before anything is decoded, and the bound
// on what a picture may hold in memory. A header costs a few bytes to read; a picture it lies about
// would cost its declared size in memory at the decoding, so the bound is applied to the header.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// The most pixels a picture may have: 64 M, 256 MiB at four bytes a pixel (the PNG decoder's bound too).
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 26;

struct PictureHeaderSize {
    std::int64_t width = 0, height = 0;
};

// The size in pixels a PNG (IHDR), JPEG (the first frame header), GIF (the logical screen, or the
// first image where it reaches further) or BMP (its information header) declares, told by the
// content whatever the name. Only the header is read. nullopt when the file is missing, is none of
// these, is cut short before the size, or declares a width or height of 0.
std::optional<PictureHeaderSize> ReadPictureHeaderSize(const std::string& path);

// The type the file's content shows, as the working folders name it: ".png", ".jpg", ".gif" or
// ".bmp" (a file ReadPictureHeaderSize reads a size from); nullopt for any other.
std::optional<std::string> PictureFileType(const std::string& path);

// More pixels than kMaxPicturePixels: the one bound on the size of a picture the editor takes in
// (import, paste) and of an element a page it reads claims.
bool ExceedsPictureMemory(std::int64_t width, std::int64_t height);
// True when the file's header declares more pixels than kMaxPicturePixels; false when it declares
// fewer or its size cannot be told (the decoder then decides).
bool PictureFileTooBig(const std::string& path);

// True when the bytes are a BMP that ends before the pixels its header declares: rows of its
// width and bit depth for each row of its height (the last row's padding may be missing), or, for
// a compressed one, the image size its header states, after where its pixels begin. A decoder
// would make the missing rows up, black, as if the picture held them. `bytes` holds at least the
// file's first 54 bytes (all of them when the file is shorter); `fileBytes` is the file's size.
// False for any other file, for one cut before its header gives the size and bit depth, and for
// a size past the memory bound (refused as too big).
bool BmpCutShort(std::string_view bytes, std::uint64_t fileBytes);
// The same for a file; false when it cannot be read.
bool BmpFileCutShort(const std::string& path);

}  // namespace kelvo

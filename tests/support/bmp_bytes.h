#pragma once
// The bytes of a 24-bit bottom-up BMP file, for tests and benchmarks that need picture files of
// a given size without an encoder.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvo::test {

// A BMP of width x height: the 54-byte header, then rows padded to four bytes; pixel byte k
// (counted from the first row's first byte, padding included) is pixelByte(k).
template <class PixelByte>
std::string Bmp24Bytes(uint32_t width, uint32_t height, PixelByte pixelByte) {
    const uint32_t row = (width * 3 + 3) / 4 * 4, pixels = row * height;
    std::string bytes(54 + std::size_t(pixels), '\0');
    auto put = [&bytes](std::size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; ++k) bytes[at + std::size_t(k)] = static_cast<char>(v >> (8 * k));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, uint32_t(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    for (std::size_t k = 0; k < pixels; ++k) bytes[54 + k] = static_cast<char>(pixelByte(k));
    return bytes;
}

}  // namespace kelvo::test

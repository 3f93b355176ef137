#pragma once
// The page of recovery_kill_test.cpp: large pictures whose bytes both sides can make.

#include <cstdint>
#include <string>

namespace kelvo::test {

inline constexpr int RecoveryPictures = 12;

inline std::string RecoveryPictureName(int i) {
    return std::to_string(i) + "_a_photo" + std::to_string(i) + ".bmp";
}

// A 24-bit BMP of about 2 MB with pixels of its own, so that the page reader can show it when
// the page comes back from the recovery archive.
inline std::string RecoveryPictureBytes(int i) {
    const uint32_t width = 816, height = 816 + uint32_t(i), pixels = width * 3 * height;
    std::string bytes(54 + pixels, '\0');
    auto put = [&bytes](std::size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; ++k) bytes[at + k] = static_cast<char>(v >> (8 * k));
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
    for (std::size_t k = 54; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>((k * 2654435761u + uint32_t(i)) >> 13);
    return bytes;
}

}  // namespace kelvo::test

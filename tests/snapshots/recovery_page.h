#pragma once
// The page of recovery_kill_test.cpp: large pictures whose bytes both sides can make.

#include <cstdint>
#include <string>

#include "support/bmp_bytes.h"

namespace kelvo::test {

inline constexpr int RecoveryPictures = 12;

inline std::string RecoveryPictureName(int i) {
    return std::to_string(i) + "_a_photo" + std::to_string(i) + ".bmp";
}

// A 24-bit BMP of about 2 MB with pixels of its own, so that the page reader can show it when
// the page comes back from the recovery archive.
inline std::string RecoveryPictureBytes(int i) {
    return Bmp24Bytes(816, 816 + uint32_t(i), [i](std::size_t k) {
        return static_cast<char>(((k + 54) * 2654435761u + uint32_t(i)) >> 13);
    });
}

}  // namespace kelvo::test

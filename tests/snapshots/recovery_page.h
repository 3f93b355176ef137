#pragma once
// The page of recovery_kill_test.cpp: large pictures whose bytes both sides can make.

#include <string>

namespace kelvo::test {

inline constexpr int RecoveryPictures = 12;

inline std::string RecoveryPictureName(int i) {
    return std::to_string(i) + "_a_photo" + std::to_string(i) + ".bmp";
}

inline std::string RecoveryPictureBytes(int i) {
    std::string bytes(2'000'000 + i, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 2654435761u + i) >> 13);
    return bytes;
}

}  // namespace kelvo::test

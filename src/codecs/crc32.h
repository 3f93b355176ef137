#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvo::codecs {

// The CRC-32 of PNG chunks (ISO 3309), as a register carried over pieces: start with 0xFFFFFFFF, and invert
// the register after the last piece to get the check value.
uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t length);

}  // namespace kelvo::codecs

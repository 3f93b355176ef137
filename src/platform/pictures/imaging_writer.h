#pragma once

// The platform's image writers, in the shape the PNG encoder wrapper expects of an imaging library: start-up
// and shut-down, the list of encoders with their file-name patterns, and saving pixels to a file through one
// encoder with optional parameters. No Qt in this header.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvo::platform {

// Statuses, by the numbers the PNG encoder wrapper has an error text for (0 is success).
enum ImagingStatus : int32_t {
    kImagingOk = 0,
    kImagingGenericError = 1,
    kImagingInvalidParameter = 2,
    kImagingOutOfMemory = 3,
    kImagingWin32Error = 7,
    kImagingFileNotFound = 10,
    kImagingAccessDenied = 12,
    kImagingUnknownImageFormat = 13,
    kImagingNotInitialized = 18,
};

using ImagingGuid = std::array<uint8_t, 16>;

struct ImageEncoderInfo {
    ImagingGuid classId{};
    std::string formatDescription;  // "PNG"
    std::string mimeType;           // "image/png"
    std::string filenameExtension;  // "*.BMP;*.DIB;*.RLE"
};

// One encoder parameter; the only one the writers take is the JPEG quality (a 32-bit integer, type 4).
struct ImagingEncoderParameter {
    ImagingGuid guid{};
    int32_t type = 0;
    int32_t value = 0;
};

// The quality parameter's identity, {1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}, in its 16 bytes.
const ImagingGuid& ImagingQualityParameter();

// Start-up gives a token that is not 0; every call but start-up needs one live token.
int32_t ImagingStartup(uintptr_t& token);
void ImagingShutdown(uintptr_t token);

int32_t ImagingGetEncoders(std::vector<ImageEncoderInfo>& encoders);

// Writes width x height pixels (0x00RRGGBB, rows from the top) to path with the encoder named by classId.
int32_t ImagingSaveToFile(int32_t width, int32_t height, const uint32_t* pixels, const std::string& path,
                          const ImagingGuid& classId, const std::vector<ImagingEncoderParameter>& parameters);

}  // namespace kelvo::platform

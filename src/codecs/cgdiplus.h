#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "picture_surface.h"
#include "platform/pictures/imaging_writer.h"

namespace kelvo::codecs {

// Writes the picture of a picture box to a file through the platform's image writers; the file's extension
// chooses the encoder, and a JPEG target gets the quality. Failures: the Boolean result and the Error event.
class cGdiPlus {
public:
    cGdiPlus();
    ~cGdiPlus();
    cGdiPlus(const cGdiPlus&) = delete;
    cGdiPlus& operator=(const cGdiPlus&) = delete;

    bool PictureBoxToFile(PictureSurface* Pic, const std::string& sFilename, int32_t lQuality);
    std::string GdiErrorString(int32_t lError) const;

    // The Error event (status, its text). Raised during construction it reaches no handler.
    std::function<void(int32_t lGdiError, const std::string& sErrorDesc)> Error;

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void RaiseError(int32_t status);
    void LoadEncoders();
    void SplitToCollection(const std::string& list, char separator, int32_t index);
    int32_t EncoderIndex(const std::string& key) const;
    static platform::ImagingGuid StrToCLSID(const std::string& text);
    static std::string FileExtension(const std::string& path);

    uintptr_t token_ = 0;
    std::vector<platform::ImagingGuid> encoders_;
    int32_t encoderCount_ = 0;
    std::unique_ptr<std::map<std::string, int32_t, NoCase>> map_;
};

}  // namespace kelvo::codecs

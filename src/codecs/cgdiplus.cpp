/*
 * Saves the pixels of a picture surface to a file through the platform imaging writer. The
 * constructor starts the imaging library and keeps the token that the destructor shuts down. It
 * then builds a case-insensitive map from each encoder's extension patterns, such as *.JPG, to
 * that encoder's index in encoders_. PictureBoxToFile looks up the target's extension in that map,
 * reads the surface's pixels, adds a quality parameter for extensions starting with J, and saves.
 * Failures come back as false and, except for an unknown extension, through the Error callback.
 */
#include "cgdiplus.h"

#include <algorithm>

#include "decode_error.h"
#include "shared/vbstring.h"

namespace kelvo::codecs {

namespace {
constexpr const char* kQualityParameter = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";
}

// Orders keys by ASCII upper case, compared as unsigned bytes, with a shorter prefix first, so
// *.jpg and *.JPG are the same key.
bool cGdiPlus::NoCase::operator()(const std::string& a, const std::string& b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int x = static_cast<unsigned char>(UpperAscii(a[i])),
                  y = static_cast<unsigned char>(UpperAscii(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

cGdiPlus::cGdiPlus() {
    // If startup fails, no encoders are loaded and map_ stays null, so every later save returns
    // false without an event.
    const int32_t status = platform::ImagingStartup(token_);
    if (status == platform::kImagingOk)
        LoadEncoders();
    else
        RaiseError(status);
}

cGdiPlus::~cGdiPlus() {
    if (token_ != 0) platform::ImagingShutdown(token_);
}

void cGdiPlus::RaiseError(int32_t status) {
    if (Error) Error(status, GdiErrorString(status));
}

void cGdiPlus::LoadEncoders() {
    std::vector<platform::ImageEncoderInfo> list;
    const int32_t status = platform::ImagingGetEncoders(list);
    if (status != platform::kImagingOk) {
        RaiseError(status);
        return;
    }
    encoderCount_ = int32_t(list.size());
    // Positions in encoders_ match the platform list, so the index stored in the map picks the
    // class id to save with.
    encoders_.assign(list.size(), {});
    map_ = std::make_unique<std::map<std::string, int32_t, NoCase>>();
    for (int32_t i = encoderCount_ - 1; i >= 0; --i) {
        encoders_[size_t(i)] = list[size_t(i)].classId;
        SplitToCollection(list[size_t(i)].filenameExtension, ';', i);
    }
}

void cGdiPlus::SplitToCollection(const std::string& list, char separator, int32_t index) {
    auto add = [&](const std::string& key) {
        // A pattern that is already present throws, so two encoders listing the same extension
        // make the constructor throw.
        if (!map_->emplace(key, index).second)
            throw DecodeError(457, "This key is already associated with an element");
    };
    // Pieces before each separator are added as found, untrimmed and even if empty. Only the final
    // piece is trimmed of spaces and skipped when empty, so "*.TIF;*.TIFF " adds *.TIF and *.TIFF.
    size_t start = 0;
    for (size_t sep; (sep = list.find(separator, start)) != std::string::npos; start = sep + 1)
        add(list.substr(start, sep - start));
    std::string last = list.substr(start);
    const size_t a = last.find_first_not_of(' ');
    last = a == std::string::npos ? std::string() : last.substr(a, last.find_last_not_of(' ') - a + 1);
    if (!last.empty()) add(last);
}

int32_t cGdiPlus::EncoderIndex(const std::string& key) const {
    // Before the encoders load, or after a failed startup, every lookup misses.
    if (!map_) return -1;
    const auto it = map_->find(key);
    return it == map_->end() ? -1 : it->second;
}

platform::ImagingGuid cGdiPlus::StrToCLSID(const std::string& text) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: the first three groups are stored little-endian.
    platform::ImagingGuid g{};
    std::string hex;
    for (char c : text)
        if (IsAsciiHexDigit(c)) hex.push_back(c);
    // Only the length and the count of hex digits are checked, not where the braces and dashes
    // stand.
    if (text.size() != 38 || hex.size() != 32)
        throw DecodeError(kErrInvalidCall, "Invalid class identity text");
    uint8_t b[16];
    for (int i = 0; i < 16; ++i) b[i] = uint8_t(std::stoi(hex.substr(size_t(2 * i), 2), nullptr, 16));
    // Example: {00112233-4455-6677-8899-AABBCCDDEEFF} gives the bytes 33 22 11 00 55 44 77 66 88
    // 99 AA BB CC DD EE FF.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i) g[size_t(i)] = b[order[i]];
    return g;
}

std::string cGdiPlus::FileExtension(const std::string& path) {
    // Example: C:\pics\a.PNG gives PNG, while C:\v1.2\photo and a name with no dot both give an
    // empty extension.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    // A separator after the last dot: the dot belongs to a folder name.
    if (path.find_first_of("\\/", dot) != std::string::npos) return {};
    return path.substr(dot + 1);
}

bool cGdiPlus::PictureBoxToFile(PictureSurface* Pic, const std::string& sFilename, int32_t lQuality) {
    const std::string ext = FileExtension(sFilename);
    const int32_t i = EncoderIndex("*." + ext);
    // An extension that no encoder lists, including an empty one, returns false without raising
    // the Error event.
    if (i < 0) return false;
    PixelImage picture;
    if (!Pic || !Pic->GetPicture(picture) || picture.width <= 0 || picture.height <= 0) {
        RaiseError(platform::kImagingInvalidParameter);
        return false;
    }
    std::vector<platform::ImagingEncoderParameter> parameters;
    // Every extension starting with J or j gets the quality parameter, and lQuality is passed on
    // unchanged.
    if (!ext.empty() && (ext[0] == 'J' || ext[0] == 'j'))
        parameters.push_back({StrToCLSID(kQualityParameter), 4, lQuality});
    const int32_t status = platform::ImagingSaveToFile(picture.width, picture.height, picture.pixels.data(),
                                                       sFilename, encoders_[size_t(i)], parameters);
    if (status == platform::kImagingOk) return true;
    RaiseError(status);
    return false;
}

// Codes 1 to 20 each have their own text; zero, negative and larger codes share the default text.
std::string cGdiPlus::GdiErrorString(int32_t lError) const {
    switch (lError) {
        case 1:
            return "Generic Error";
        case 2:
            return "Invalid Parameter";
        case 3:
            return "Out Of Memory";
        case 4:
            return "Object Busy";
        case 5:
            return "Insufficient Buffer";
        case 6:
            return "Not Implemented";
        case 7:
            return "Win32 Error";
        case 8:
            return "Wrong State";
        case 9:
            return "Aborted";
        case 10:
            return "File Not Found";
        case 11:
            return "Value Overflow";
        case 12:
            return "Access Denied";
        case 13:
            return "Unknown Image Format";
        case 14:
            return "FontFamily Not Found";
        case 15:
            return "FontStyle Not Found";
        case 16:
            return "Not TrueType Font";
        case 17:
            return "Unsupported Gdiplus Version";
        case 18:
            return "Gdiplus Not Initialized";
        case 19:
            return "Property Not Found";
        case 20:
            return "Property Not Supported";
        default:
            return "Unknown GDI+ Error";
    }
}

}  // namespace kelvo::codecs

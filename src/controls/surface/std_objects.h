#pragma once
// The automation objects the surface control hands across its interface: pictures, fonts and the
// drag-and-drop data object. Plain C++ so that hosts need no Qt to use them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "glimmerax_api.h"

namespace kelvo::surface {

// 32-bit colour: 0x00BBGGRR, or 0x800000nn for system colour nn.
using OLE_COLOR = std::uint32_t;

// A picture object. Shared by reference, like the automation object it stands for: assigning it to a
// control hands over the object, not a copy.
struct GLIMMERAX_API StdPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;  // 0xAARRGGBB, row after row
    int HotSpotX = -1;                  // cursor hot spot, -1 for the centre
    int HotSpotY = -1;

    static std::shared_ptr<StdPicture> Create(int width, int height, std::uint32_t argb = 0xFF000000u);
    std::uint32_t pixel(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    void setPixel(int x, int y, std::uint32_t argb) {
        Pixels[static_cast<std::size_t>(y) * Width + x] = argb;
    }
};
using PicturePtr = std::shared_ptr<StdPicture>;

// A font object. Mutable and shared: a change made through the object reaches every holder.
struct GLIMMERAX_API StdFont {
    std::string Name = "MS Sans Serif";
    float Size = 8.25f;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    std::int16_t Charset = 0;

    std::shared_ptr<StdFont> Clone() const { return std::make_shared<StdFont>(*this); }
    bool operator==(const StdFont&) const = default;
};
using FontPtr = std::shared_ptr<StdFont>;

// Clipboard format numbers of the data object.
enum ClipFormat : std::int16_t {
    vbCFText = 1,
    vbCFBitmap = 2,
    vbCFDIB = 8,
    vbCFFiles = 15,
    vbCFRTF = -16639,
};

// Drop effects.
enum DropEffect : std::int32_t {
    vbDropEffectNone = 0,
    vbDropEffectCopy = 1,
    vbDropEffectMove = 2,
    vbDropEffectScroll = static_cast<std::int32_t>(0x80000000u),
};

// The drag-and-drop data object. A format may be declared without data (SetData with no value); its data
// is then asked for from the source when a target reads it.
class GLIMMERAX_API DataObject {
public:
    using Value = std::variant<std::string, PicturePtr>;

    void Clear();
    // The data in the format, asking the source for declared-but-missing data first.
    std::optional<Value> GetData(std::int16_t format);
    bool GetFormat(std::int16_t format) const;
    // No data: declares the format. No format: text for strings, bitmap for pictures.
    void SetData(std::optional<Value> data = std::nullopt, std::optional<std::int16_t> format = std::nullopt);
    std::vector<std::string> Files;

    // Set by the drag source: called with the format whose declared data a target asks for.
    std::function<void(DataObject&, std::int16_t&)> RequestData;

    std::vector<std::int16_t> formats() const;

private:
    std::map<std::int16_t, std::optional<Value>> data_;
};

}  // namespace kelvo::surface

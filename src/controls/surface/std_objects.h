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
// Its pixels are its own (Pixels), or those of a picture its host holds, read in place (a view): a
// host hands a large picture over without a copy, and many objects may show the same pixels. A view
// reads through Row() and pixel() (its Pixels stay empty) and takes pixels of its own at its first
// setPixel.
struct GLIMMERAX_API StdPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;  // 0xAARRGGBB, row after row; empty while a view
    int HotSpotX = -1;                  // cursor hot spot, -1 for the centre
    int HotSpotY = -1;

    static std::shared_ptr<StdPicture> Create(int width, int height, std::uint32_t argb = 0xFF000000u);
    // A view of width x height pixels (0xAARRGGBB) starting at `first`, rows `stride` pixels apart.
    // `owner` keeps them alive; nobody may change them while it lives. `opaque`: every alpha is
    // 0xFF (the host's picture has none), so the view is drawn without blending. Null for no pixels
    // or a stride shorter than a row.
    static std::shared_ptr<StdPicture> View(int width, int height, const std::uint32_t* first,
                                            std::size_t stride, std::shared_ptr<const void> owner,
                                            bool opaque = false);

    bool IsView() const { return viewFirst_ != nullptr; }
    // Known to hold no pixel that is not fully opaque.
    bool IsOpaque() const { return viewOpaque_; }
    // Who holds a view's pixels; null for a picture with pixels of its own.
    const std::shared_ptr<const void>& ViewOwner() const { return viewOwner_; }
    // Pixels from one row to the next.
    std::size_t Stride() const { return viewFirst_ ? viewStride_ : static_cast<std::size_t>(Width); }
    const std::uint32_t* Row(int y) const {
        return (viewFirst_ ? viewFirst_ : Pixels.data()) + static_cast<std::size_t>(y) * Stride();
    }
    std::uint32_t pixel(int x, int y) const { return Row(y)[x]; }
    void setPixel(int x, int y, std::uint32_t argb) {
        if (viewFirst_) OwnPixels();
        Pixels[static_cast<std::size_t>(y) * Width + x] = argb;
    }

private:
    void OwnPixels();
    const std::uint32_t* viewFirst_ = nullptr;
    std::size_t viewStride_ = 0;
    std::shared_ptr<const void> viewOwner_;
    bool viewOpaque_ = false;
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

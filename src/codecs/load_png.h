#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "inflate.h"
#include "picture_surface.h"
#include "shared/picture_header.h"

namespace kelvo::codecs {

// DIB rows as the decoder hands them to the bitmap routines, with the colour table the drawing needs.
struct DecodedDib {
    enum class Table { None, GreyOneBit, Grey, Palette };
    int bitsPerPixel = 0;  // 1, 4, 8, 24 or 32
    int32_t width = 0;
    int32_t height = 0;
    bool topDown = true;
    ByteBuffer rows;
    Table table = Table::None;
    int16_t greyBits = 0;  // Table::Grey: the ramp's bits and whether it goes into the 8-bit table
    int16_t greyInto8 = 0;
    // Drawing only: the 24-bit picture made straight as the bitmap routines would make it from rows.
    bool direct = false;
    PixelImage pixels;
};

// Largest picture the decoder takes on, in pixels; larger ones are refused before anything is allocated.
inline constexpr int64_t kMaxPixels = kMaxPicturePixels;

// The program's own PNG reader: reads the chunks, inflates the image data, reconstructs the rows, converts
// the samples to DIB rows, applies transparency and alpha against a background and draws into a picture box.
class LoadPNG {
public:
    LoadPNG();
    ~LoadPNG();
    LoadPNG(const LoadPNG&) = delete;
    LoadPNG& operator=(const LoadPNG&) = delete;

    // Opens, reads, decodes and draws the file; always returns 0. A failed open sets ErrorNumber (1, 3, 4)
    // and draws nothing; an error raised while decoding (DecodeError) ends the call and reaches the caller.
    int32_t OpenPNG(const std::string& PicturePathAndName);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Bitdepht() const { return bitDepth_; }
    int32_t ColorType() const { return colorType_; }
    int32_t Compression() const { return compression_; }
    int32_t Filter() const { return filter_; }
    int32_t Interlacing() const { return interlace_; }
    int32_t ErrorNumber() const { return errorNumber_; }
    bool HaveAlpha() const { return hasAlpha_; }
    bool HaveTransparence() const { return hasTransparency_; }
    void SetTrans(bool on) { useTransparency_ = on; }
    void SetAlpha(bool on) { useAlpha_ = on; }
    bool HasBKGDChunk() const { return hasBackgroundChunk_; }
    int32_t BkgdColor() const { return backgroundColour_; }
    const std::string& Text() const { return text_; }
    const std::string& zText() const { return compressedText_; }
    const std::string& ModiTime() const { return modificationTime_; }
    double gama() const { return gamma_ / 100000.0; }
    void BackgroundPicture(PictureSurface* box) { backgroundBox_ = box; }
    void SetOwnBkgndColor(int16_t OwnBkgndOn, int32_t BackColor) {
        ownBackgroundOn_ = OwnBkgndOn != 0;
        ownBackgroundColour_ = BackColor;
    }
    void PicBox(PictureSurface* box) { targetBox_ = box; }
    void SetToBkgrnd(int16_t SetToBG, int32_t X, int32_t Y) {
        keepBoxSize_ = SetToBG != 0;
        drawX_ = X;
        drawY_ = Y;
    }

    // The open without the drawing: reads a whole PNG file held in memory and builds the DIB that OpenPNG
    // would draw. Returns false when the open failed with an error number; raises DecodeError like OpenPNG.
    bool Decode(const uint8_t* file, size_t size, DecodedDib& dib);
    // The same reading the file as needed (OpenPNG's way): the image data is never held whole.
    bool DecodeFile(const std::string& path, DecodedDib& dib);

    class Input;

    // Shows the inflate's tree-creation message (a message box with an OK button in the program).
    void SetMessageBox(std::function<void(const std::string&)> show) {
        inflater_.MessageBox = std::move(show);
    }

    // The palette bytes as the last file left them.
    const std::vector<uint8_t>& PaletteBytes() const { return palette_; }

private:
    bool Decode(Input& input, DecodedDib& dib);
    bool ReadChunks(Input& input);
    void ReadIHDR(const uint8_t* d);
    void ReadZTXt(const uint8_t* d, size_t n);
    void ReadBKGD();
    void DecodeImage(DecodedDib& dib);
    // What each row becomes in dib: convert takes it unfiltered (srcDepth bits a sample), or filtered takes
    // it as it came, its filter byte first, and undoes the filter itself; finish runs once the image data
    // proved whole.
    struct RowPlan {
        std::function<void(int64_t, const uint8_t*)> convert;
        std::function<void(int64_t, const uint8_t*)> filtered;
        std::function<void()> finish;
    };
    void PlanConversion(DecodedDib& dib, int srcDepth, bool trans, RowPlan& plan);
    void Draw(DecodedDib& dib);
    void StartPixels(DecodedDib& dib);

    int32_t width_ = 0, height_ = 0;
    int32_t bitDepth_ = 0, colorType_ = 0, compression_ = 0, filter_ = 0, interlace_ = 0;
    int32_t errorNumber_ = 0;
    struct ImageData {         // where the image data lies in the file: a run of IDAT chunks
        size_t first = 0;      // the first chunk's start
        size_t size = 0;       // their data's bytes
        size_t chunks = 0;     // those with data
        size_t firstData = 0;  // where the first of those has its data
    } imageData_;
    Input* input_ = nullptr;      // the file being decoded
    std::vector<uint8_t> chunk_;  // a chunk's data read from a file
    std::vector<uint8_t> palette_;
    std::vector<uint8_t> transparency_;
    bool hasTransparency_ = false;
    std::vector<uint8_t> background_;
    bool hasBackgroundChunk_ = false;
    int32_t backgroundColour_ = 0;
    std::string text_;
    std::string compressedText_;
    std::string modificationTime_;
    int32_t gamma_ = 0;
    bool hasAlpha_ = false;
    bool useTransparency_ = false, useAlpha_ = false;
    PictureSurface* targetBox_ = nullptr;
    PictureSurface* backgroundBox_ = nullptr;
    int32_t drawX_ = 0, drawY_ = 0;
    bool keepBoxSize_ = false;
    bool direct_ = false;  // decoding for OpenPNG's drawing
    bool ownBackgroundOn_ = false;
    int32_t ownBackgroundColour_ = 0;
    int32_t workingDepth_ = 0;
    Inflater inflater_;
    // Working buffers, kept from one file to the next.
    ByteBuffer deinterlaced_;
    ByteBuffer alpha_;  // alphas of the rows still to blend over the background box
    std::vector<uint32_t> line_;
};

// The program's single decoder, created on first use.
LoadPNG& PngLoader();

}  // namespace kelvo::codecs

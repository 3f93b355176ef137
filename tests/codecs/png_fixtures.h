#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo::codecs::testing {

using Bytes = std::vector<uint8_t>;

// What a test PNG holds; written through libpng, so the files are what a common encoder makes.
struct PngRecipe {
    int width = 1, height = 1, colorType = 0, bitDepth = 8;
    bool interlace = false;
    int zlibLevel = 6;
    int zlibStrategy =
        0;               // Z_DEFAULT_STRATEGY; Z_FIXED for fixed Huffman blocks; level 0 gives stored blocks
    int filters = 0xF8;  // PNG_ALL_FILTERS, or one PNG_FILTER_* to force a filter type
    size_t idatSize = 8192;         // bytes of image data per IDAT chunk
    std::vector<uint16_t> samples;  // width x height x channels sample values, rows from the top
    Bytes palette;                  // red, green, blue per entry
    Bytes paletteAlpha;             // tRNS of a palette image
    bool trns = false;              // tRNS of a grey or truecolour image
    uint16_t trnsValue[3] = {0, 0, 0};
    bool bkgd = false;
    uint16_t bkgdValue[3] = {0, 0, 0};  // grey in [0], or red, green, blue; a palette index in [0]
};

int Channels(int colorType);

// Random samples (seeded) with runs and gradients so that every filter and match kind is used; palette images
// get a palette of `entries` colours.
PngRecipe RandomRecipe(int colorType, int bitDepth, int width, int height, unsigned seed, int entries = 0);

Bytes WritePng(const PngRecipe& recipe);

// libpng's reading of a file as 8-bit red, green, blue, alpha: palettes and grey expanded, tRNS turned into
// alpha, 16-bit samples cut to their high byte, no gamma.
struct Rgba {
    int width = 0, height = 0;
    Bytes pixels;
    const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};
bool ReadWithLibpng(const Bytes& file, Rgba& out);

// Raw file building for cases no encoder makes.
Bytes Chunk(const std::string& type, const Bytes& data);
Bytes Signature();
Bytes Ihdr(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0);
Bytes ZlibCompress(const Bytes& raw, int level = 6, int strategy = 0);
Bytes Concat(std::initializer_list<Bytes> parts);
// A whole file from filtered rows (each starting with its filter byte).
Bytes RawPng(uint32_t width, uint32_t height, int depth, int colorType, const Bytes& filteredRows,
             const Bytes& palette = {});

void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace kelvo::codecs::testing

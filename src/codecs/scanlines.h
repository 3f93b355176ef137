#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvo::codecs::scanlines {

// Undoes one row filter in place; prior is the previous unfiltered row (all zero for the first row of an
// image or of a pass), distance the filter distance in bytes. Types 0 and above 4 leave the row as it is.
void UnfilterRow(uint8_t* row, const uint8_t* prior, size_t length, unsigned type, unsigned distance);

// Undoes one row filter of 8-bit red, green, blue pixels (row: the filtered samples, without the filter
// byte) and writes them in blue, green, red order to out, outBytes (3 or 4) bytes a pixel, the fourth 0.
// prior is the previous row as this call wrote it, null for the first row of an image. Reads up to eight
// bytes past the end of row and of prior; with three bytes a pixel writes one byte past the last pixel.
void UnfilterRgbRow(const uint8_t* row, const uint8_t* prior, uint8_t* out, size_t width, unsigned type,
                    unsigned outBytes);

// One Adam7 pass: first column and row, and the steps between them.
struct Pass {
    unsigned x0, y0, dx, dy;
};
extern const Pass kAdam7[7];

// Pixels in a pass across an image width (or rows down a height), counted by the column (row) sets of the
// pass.
int64_t PassExtent(int64_t size, unsigned start, unsigned step);

}  // namespace kelvo::codecs::scanlines

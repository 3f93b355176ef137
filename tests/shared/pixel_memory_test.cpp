// Picture memory: small and large blocks hold what is written, a picture grown row by row across the
// large size keeps its rows, and a large block starts on a huge-page boundary.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "shared/pixel_memory.h"

namespace kelvo {
namespace {

TEST(PixelMemory, APictureGrownRowByRowKeepsItsRowsAcrossTheLargeSize) {
    struct Size {
        const char* name;
        std::size_t width, rows;
    };
    const Size sizes[] = {{"one pixel", 1, 1},
                          {"just under the large size", kLargePixelBlock / 4 / 512 - 1, 512},
                          {"across the large size", 4096, 300},
                          {"a 16 MP photo", 4096, 4096}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        PixelVector px;
        for (std::size_t row = 0; row < s.rows; ++row) {
            const std::size_t at = px.size();
            px.resize(at + s.width);  // unwritten until the row goes in, as the decoders do
            for (std::size_t x = 0; x < s.width; ++x) px[at + x] = uint32_t(row * 7919 + x);
        }
        ASSERT_EQ(px.size(), s.width * s.rows);
        std::size_t wrong = 0;
        for (std::size_t row = 0; row < s.rows; ++row)
            for (std::size_t x = 0; x < s.width; ++x)
                wrong += px[row * s.width + x] != uint32_t(row * 7919 + x);
        EXPECT_EQ(wrong, 0u);
        if (px.capacity() * 4 >= kLargePixelBlock) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(px.data()) % kLargePixelBlock, 0u);
        }
    }
}

}  // namespace
}  // namespace kelvo

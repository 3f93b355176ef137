// Picture memory: small and large blocks hold what is written, a picture grown row by row across the
// large size keeps its rows, a large block starts on a huge-page boundary, and a block given back
// and handed out again belongs to one picture at a time.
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

TEST(PixelMemory, ABlockGivenBackServesOnePictureAtATime) {
    const std::size_t bytes = std::size_t(4096) * 4096 * 4;
    auto fill = [](void* p, std::size_t size, uint32_t seed) {
        auto* px = static_cast<uint32_t*>(p);
        for (std::size_t i = 0; i < size / 4; i += 997) px[i] = seed + uint32_t(i);
    };
    auto holds = [](const void* p, std::size_t size, uint32_t seed) {
        const auto* px = static_cast<const uint32_t*>(p);
        for (std::size_t i = 0; i < size / 4; i += 997)
            if (px[i] != seed + uint32_t(i)) return false;
        return true;
    };
    GivePixelMemory(TakePixelMemory(bytes), bytes);
    // Two pictures of the size just given back, then one of another size: three blocks.
    void* first = TakePixelMemory(bytes);
    void* second = TakePixelMemory(bytes);
    void* other = TakePixelMemory(bytes / 2);
    ASSERT_TRUE(first && second && other);
    EXPECT_NE(first, second);
    fill(first, bytes, 1);
    fill(second, bytes, 2);
    fill(other, bytes / 2, 3);
    EXPECT_TRUE(holds(first, bytes, 1));
    EXPECT_TRUE(holds(second, bytes, 2));
    EXPECT_TRUE(holds(other, bytes / 2, 3));
    // Given back in turn, and taken again: each block still writable and whole.
    GivePixelMemory(first, bytes);
    GivePixelMemory(other, bytes / 2);
    void* again = TakePixelMemory(bytes);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, second);
    fill(again, bytes, 4);
    EXPECT_TRUE(holds(again, bytes, 4));
    EXPECT_TRUE(holds(second, bytes, 2));
    GivePixelMemory(again, bytes);
    GivePixelMemory(second, bytes);
}

}  // namespace
}  // namespace kelvo

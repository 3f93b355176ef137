// Picture memory: which request gets the block of a picture just let go, and how much is ever kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstring>

#include "shared/pixel_memory.h"

namespace kelvo {
namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;

struct Reuse {
    const char* name;
    std::size_t first, next;
    bool kept, reused;
};
constexpr Reuse kReuse[] = {
    {"the same size", 64 * MiB, 64 * MiB, true, true},
    {"a little smaller", 64 * MiB, 48 * MiB, true, true},
    {"half the size or less", 64 * MiB, 32 * MiB, true, false},
    {"larger", 16 * MiB, 17 * MiB, true, false},
    {"small pictures are never kept", MiB, MiB, false, false},
};

TEST(PixelMemory, ABlockLetGoServesTheNextPictureOfTheSameOrASomewhatSmallerSize) {
    for (const Reuse& c : kReuse) {
        SCOPED_TRACE(c.name);
        TrimKeptPixelMemory(std::chrono::milliseconds(0));
        void* first = TakePixelMemory(c.first);
        ASSERT_NE(first, nullptr);
        std::memset(first, 0xAB, c.first);  // written through: the block is usable as it stands
        GivePixelMemory(first, c.first);
        EXPECT_EQ(KeptPixelMemory() > 0, c.kept);
        void* next = TakePixelMemory(c.next);
        ASSERT_NE(next, nullptr);
        if (c.kept) {
            EXPECT_EQ(next == first, c.reused);
        }
        // A block that does not fit is given back, not held beside the new one.
        EXPECT_EQ(KeptPixelMemory(), 0u);
        std::memset(next, 0xCD, c.next);
        GivePixelMemory(next, c.next);
    }
    TrimKeptPixelMemory(std::chrono::milliseconds(0));
}

TEST(PixelMemory, KeepsAFewBlocksAndGivesThemBackWhenAskedOrAfterAWhile) {
    TrimKeptPixelMemory(std::chrono::milliseconds(0));
    int asked = 0;
    SetPixelMemoryKeepHook([&] { ++asked; });
    void* blocks[3];
    for (void*& b : blocks) b = TakePixelMemory(4 * MiB);
    for (void* b : blocks) GivePixelMemory(b, 4 * MiB);
    EXPECT_EQ(KeptPixelMemory(), kKeptBlocks * 4 * MiB) << "the oldest beyond the bound went";
    EXPECT_EQ(asked, 1) << "one trim asked for while one is pending";

    TrimKeptPixelMemory();  // none kept long enough yet
    EXPECT_EQ(KeptPixelMemory(), kKeptBlocks * 4 * MiB);
    PixelMemoryTrimDone();
    EXPECT_EQ(asked, 2) << "blocks still kept: the next trim is asked for";
    TrimKeptPixelMemory(std::chrono::milliseconds(0));
    EXPECT_EQ(KeptPixelMemory(), 0u);
    SetPixelMemoryKeepHook(nullptr);
}

}  // namespace
}  // namespace kelvo

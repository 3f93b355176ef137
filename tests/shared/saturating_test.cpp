// Sums and products of sizes at the edges of what 64 bits hold: the sides a picture header can
// declare, the picture bound, zero and the ends of the range.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "shared/picture_header.h"
#include "shared/saturating.h"

namespace kelvo {
namespace {

constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t Side = std::numeric_limits<std::int32_t>::max();  // the largest side a PNG declares

TEST(Saturating, SumsAndProductsStayAtTheEndsOfTheRange) {
    struct Row {
        const char* name;
        std::int64_t a, b, sum, product;
    };
    const Row rows[] = {
        {"zero", 0, 0, 0, 0},
        {"zero and the largest", 0, Max, Max, 0},
        {"the largest sides", Side, Side, 2 * Side, Side * Side},
        {"a side just past", Side + 1, Side + 1, 2 * Side + 2, std::int64_t(1) << 62},
        {"the largest area at four bytes a pixel", Side * Side, 4, Side * Side + 4, Max},
        {"the largest area twice", Side * Side, Side * Side, 2 * Side * Side, Max},
        {"the picture bound at four bytes a pixel", kMaxPicturePixels, 4, kMaxPicturePixels + 4,
         kMaxPicturePixels * 4},
        {"the largest and one", Max, 1, Max, Max},
        {"the smallest and minus one", Min, -1, Min, Max},
        {"the largest and minus two", Max, -2, Max - 2, Min},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(SaturatingAdd(r.a, r.b), r.sum);
        EXPECT_EQ(SaturatingMul(r.a, r.b), r.product);
    }
}

}  // namespace
}  // namespace kelvo

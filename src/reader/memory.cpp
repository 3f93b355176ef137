// The memory a load may take for its elements: each element's need estimated before it is made,
// taken from what the machine could give when the rebuild began; what does not fit is left out
// and said once, in the load's message.

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "reader/reader_p.h"
#include "shared/machine_memory.h"
#include "shared/picture_header.h"
#include "shared/saturating.h"

namespace kelvo::reader {

namespace {

constexpr std::int64_t MB = std::int64_t(1) << 20;
// Of what the machine can give, the part left to the editor's own work and the browser engine:
// a quarter, at most this much.
constexpr std::int64_t KeptForTheEditor = 256 * MB;
// A picture's pixels, and each of a text face's images at once (its drawing by the engine, the
// face made ahead and the face shown).
constexpr std::int64_t BytesPerPixel = 4;
constexpr std::int64_t TextImagesAtOnce = 3;
// A hotspot shows the one hatch picture: what it holds is its mask's shape, a rectangle of 16
// bytes for every 8 pixels of the shipped hatch, shared by the hotspots of its size.
constexpr std::int64_t HotspotShapeBytesPerPixel = 2;

struct Budget {
    std::optional<std::int64_t> machine;  // what the machine could give at the start; none: no bound
    std::int64_t left = 0;
    std::int64_t needed = 0;  // by the elements of this load, made or left out
    std::set<std::pair<std::int64_t, std::int64_t>> hotspotSizes;
    // Elements left out, counted per kind in the order the kinds came.
    std::vector<std::pair<std::string, long long>> leftOut;
};

Budget& TheBudget() {
    static Budget budget;
    return budget;
}

std::int64_t Area(std::int64_t w, std::int64_t h) {
    return SaturatingMul(std::max<std::int64_t>(w, 0), std::max<std::int64_t>(h, 0));
}

bool Take(std::string_view kind, std::int64_t bytes) {
    Budget& b = TheBudget();
    b.needed = SaturatingAdd(b.needed, bytes);
    if (!b.machine || bytes <= b.left) {
        b.left -= bytes;
        return true;
    }
    auto it =
        std::find_if(b.leftOut.begin(), b.leftOut.end(), [&](const auto& c) { return c.first == kind; });
    if (it == b.leftOut.end()) it = b.leftOut.insert(b.leftOut.end(), {std::string(kind), 0});
    ++it->second;
    return false;
}

}  // namespace

std::function<std::optional<std::int64_t>()>& MachineMemory() {
    static std::function<std::optional<std::int64_t>()> given = MemoryTheMachineCanGive;
    return given;
}

void StartMemoryBudget() {
    Budget& b = TheBudget();
    b.machine = MachineMemory() ? MachineMemory()() : std::nullopt;
    b.left = b.machine ? *b.machine - std::min(*b.machine / 4, KeptForTheEditor) : 0;
    b.needed = 0;
    b.hotspotSizes.clear();
}

bool TakePictureMemory(const std::string& file, std::int64_t w, std::int64_t h) {
    const auto size = ReadPictureHeaderSize(file);
    // A header declaring more than a picture may hold is refused at the decoding; until then it
    // counts as the most a picture may cost.
    const std::int64_t picture = size ? std::min(Area(size->width, size->height), kMaxPicturePixels) : 0;
    // A box larger than its picture has an image of its own, the picture drawn on it.
    const bool larger = !size || w > size->width || h > size->height;
    return Take("picture", SaturatingMul(BytesPerPixel, SaturatingAdd(picture, larger ? Area(w, h) : 0)));
}

bool TakeTextMemory(std::int64_t w, std::int64_t h) {
    return Take("text", SaturatingMul(TextImagesAtOnce * BytesPerPixel, Area(w, h)));
}

bool TakeHotspotMemory(std::int64_t w, std::int64_t h) {
    Budget& b = TheBudget();
    if (b.hotspotSizes.count({w, h})) return true;
    if (!Take("hotspot", SaturatingMul(HotspotShapeBytesPerPixel, Area(w, h)))) return false;
    b.hotspotSizes.insert({w, h});
    return true;
}

std::string BeyondMemoryText() {
    const Budget& b = TheBudget();
    if (b.leftOut.empty() || !b.machine) return {};
    std::string text = "The webpage needs about " + std::to_string(b.needed / MB + (b.needed % MB != 0)) +
                       " MB of memory, more than the " + std::to_string(*b.machine / MB) +
                       " MB this computer had free; these of its elements were left out:";
    for (const auto& [kind, count] : b.leftOut)
        text += "\r\n" + std::to_string(count) + " " + kind + (count == 1 ? "" : "s");
    return text;
}

void ForgetBeyondMemory() { TheBudget() = Budget{}; }

}  // namespace kelvo::reader

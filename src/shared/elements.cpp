/*
 * Builds the working-area relative file names that belong to an element and takes apart picture
 * leaf names of the form index, marker, name.
 */
#include "shared/elements.h"

namespace kelvo {

std::string PictureFileName(int index, std::string_view marker, std::string_view name) {
    std::string r = "pictures/" + std::to_string(index);
    r += marker;
    r += name;
    return r;
}

std::string TextRtfFileName(int index) { return "RTFs/" + std::to_string(index) + ".rtf"; }
std::string TextHtmFileName(int index) { return "RTFs/" + std::to_string(index) + ".htm"; }
std::string TextBmpFileName(int index) { return "RTFs/" + std::to_string(index) + ".bmp"; }
std::string HotspotLinkFileName(int index) { return "hotspots/" + std::to_string(index) + ".txt"; }
std::string SnapshotFolderName(long long step) { return "snapshots/" + std::to_string(step); }

int PictureIndexOfName(std::string_view leaf) {
    long long v = 0;
    size_t i = 0;
    // The limit stops appending once the value passes 1000000, so no overflow: "12_a_x.jpg" gives
    // 12, "abc" gives 0.
    while (i < leaf.size() && leaf[i] >= '0' && leaf[i] <= '9' && v <= 1000000) {
        v = v * 10 + (leaf[i] - '0');
        ++i;
    }
    return static_cast<int>(v);
}

std::string PictureNameTail(std::string_view leaf) {
    size_t p = leaf.find('_');
    return p == std::string_view::npos ? std::string() : std::string(leaf.substr(p));
}

std::string PictureOwnName(std::string_view leaf) {
    size_t p = leaf.find('_');
    if (p == std::string_view::npos) return std::string(leaf);
    // Two underscores are needed, marker included, before anything is cut.
    size_t q = leaf.find('_', p + 1);
    if (q == std::string_view::npos) return std::string(leaf);
    return std::string(leaf.substr(q + 1));
}

bool PictureNameHasIndex(std::string_view leaf, int index) {
    std::string prefix = std::to_string(index) + "_";
    // A leaf shorter than the prefix just compares unequal, since substr clamps.
    return leaf.substr(0, prefix.size()) == prefix;
}

// Truncates: 29 twips gives 1 pixel.
int TwipsToPixels(long long twips) { return static_cast<int>(twips / TwipsPerPixel); }

}  // namespace kelvo

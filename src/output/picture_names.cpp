#include "output/picture_names.h"

#include <set>

#include "shared/vbstring.h"

namespace kelvo::output {

std::vector<std::string> DistinctPictureNames(const std::vector<std::string>& ownNames,
                                              const std::vector<std::string>& reserved) {
    std::set<std::string> used;
    for (const auto& r : reserved) used.insert(LCase(r));
    std::vector<std::string> names(ownNames.size());
    std::vector<bool> keeps(ownNames.size(), false);
    // Own names first, so that only a repeated name moves (and "logo_2.gif" stays itself).
    for (std::size_t k = 0; k < ownNames.size(); ++k)
        if (used.insert(LCase(ownNames[k])).second) {
            names[k] = ownNames[k];
            keeps[k] = true;
        }
    for (std::size_t k = 0; k < ownNames.size(); ++k) {
        if (keeps[k]) continue;
        const std::string& wanted = ownNames[k];
        const auto dot = wanted.rfind('.');
        const bool hasExt = dot != std::string::npos && dot != 0;
        const std::string stem = hasExt ? wanted.substr(0, dot) : wanted;
        const std::string ext = hasExt ? wanted.substr(dot) : "";
        for (int i = 2;; ++i) {
            std::string candidate = stem + "_" + std::to_string(i) + ext;
            if (used.insert(LCase(candidate)).second) {
                names[k] = std::move(candidate);
                break;
            }
        }
    }
    return names;
}

}  // namespace kelvo::output

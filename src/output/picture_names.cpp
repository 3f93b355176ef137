#include "output/picture_names.h"

#include <set>

#include "shared/file_names.h"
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
    NameSuffixes tried;  // many pictures of one name cost a try each
    for (std::size_t k = 0; k < ownNames.size(); ++k) {
        if (keeps[k]) continue;
        names[k] = FreeFileName(
            ownNames[k], [&](const std::string& n) { return used.count(LCase(n)) > 0; }, MaxFileNameBytes,
            &tried);
        used.insert(LCase(names[k]));
    }
    return names;
}

}  // namespace kelvo::output

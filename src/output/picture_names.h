#pragma once
// The names under which a page's pictures travel (copies beside the saved page, parts of the
// archive): every picture keeps its own name unless another file of the page already holds
// it, so that no picture stands in for another.

#include <string>
#include <vector>

namespace kelvo::output {

// For picture own names in page order: the name each travels under. Names are compared
// without letter case (the folder may end up on a server that ignores it). `reserved` names
// (the wallpaper, the hotspot picture) are never given to a picture; of pictures sharing a
// name the first keeps it, a later one becomes "stem_2.ext", "stem_3.ext" ..., skipping every
// name in use (FreeFileName: the name fits in a file name, and is no scratch file's).
std::vector<std::string> DistinctPictureNames(const std::vector<std::string>& ownNames,
                                              const std::vector<std::string>& reserved);

}  // namespace kelvo::output

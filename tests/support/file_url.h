#pragma once
// The file URL of an absolute path, for tests that hand a file to a browser or expect its URL in
// a page: the pages' picture-URL encoding behind "file://".

#include <string>

#include "shared/picture_url.h"

namespace kelvo::test {

inline std::string FileUrl(const std::string& absolutePath) {
    return std::string(FileUrlPrefix) + UrlEncodePath(absolutePath);
}

}  // namespace kelvo::test

#pragma once
// Picture references in pages: file URLs and the one percent codec every writer and reader
// of them shares.
//
// Encoding escapes blank (%20), '(' (%28), ')' (%29), '\'' (%27), '%' (%25) and '\\' (%5C);
// '/' stays. Decoding turns every %hh (two hex digits, any case) back into its byte; any other
// '%' stays as it is.
//
//   POSIX:   /opt/My Editor/snapshots/3/pictures/2_a_sun set.jpg
//        <-> file:///opt/My%20Editor/snapshots/3/pictures/2_a_sun%20set.jpg
//   Windows: C:\My Editor\snapshots\3\pictures/2_a_sun set.jpg
//        <-> file:///C:%5CMy%20Editor%5Csnapshots%5C3%5Cpictures/2_a_sun%20set.jpg
//            (decoded with every '/' as '\': C:\My Editor\snapshots\3\pictures\2_a_sun set.jpg)

#include <string>
#include <string_view>

namespace kelvo {

inline constexpr std::string_view FileUrlPrefix = "file://";

std::string UrlEncodePath(std::string_view path);
std::string UrlDecodePath(std::string_view text);

// The path from the text that follows "file:///" in a page (up to the closing ")"):
// "C:%5C..." gives a Windows path with '\' separators, anything else the POSIX path "/...".
std::string FileUrlRestToPath(std::string_view afterTripleSlash);

}  // namespace kelvo

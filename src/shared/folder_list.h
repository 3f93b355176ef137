#pragma once
// Folder listings as the file and folder list boxes showed them: ';'-separated wildcard
// patterns matched case-insensitively, and the platform's list order (case-insensitive;
// punctuation before digits before letters), so "1_a_x.jpg" comes before "12_a_y.jpg".

#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// One wildcard ('*' any run, '?' one character), case-insensitive. "*.*" matches every name,
// also one without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);
// Any of the ';'-separated patterns ("*.jpg;*.gif"); blanks around each are ignored.
// An empty pattern list matches every name.
bool PatternListMatch(std::string_view patterns, std::string_view name);

// <0, 0, >0: the list order of two names.
int CompareListOrder(std::string_view a, std::string_view b);
inline bool ListOrderLess(std::string_view a, std::string_view b) { return CompareListOrder(a, b) < 0; }

// Leaf names of the regular files in `folder` that match `patterns`, in list order.
// Hidden files (leading '.') are left out, as the list box left hidden files out.
// `ok` (when given) is false when the folder cannot be read; the list is then empty.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view patterns = "*.*",
                                   bool* ok = nullptr);
// Leaf names of the subfolders of `folder` (no "." or "..", none hidden), in list order.
std::vector<std::string> ListSubfolders(const std::string& folder, bool* ok = nullptr);

}  // namespace kelvo

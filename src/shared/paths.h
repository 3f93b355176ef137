#pragma once
// Path text helpers. Files name paths with '/'; the formats carry Windows text such as
// "download\\name" that is mapped only where a path reaches the file system.

#include <string>
#include <string_view>

namespace kelvo {

// "\\" -> "/" (a path text from a format, made usable on the file system).
std::string ToFsPath(std::string_view formatPath);

// Joins with one '/' between parts; each part after the first goes through ToFsPath and loses
// leading/trailing separators. An empty part is skipped.
std::string JoinPath(std::string_view base, std::string_view name);
template <typename... Names>
std::string JoinPath(std::string_view base, std::string_view name, Names... rest) {
    return JoinPath(JoinPath(base, name), rest...);
}

// Text before the last separator ('/' or '\\'); "" when there is none. "/a/b.htm" -> "/a",
// "/b.htm" -> "", "c:\\x\\y.htm" -> "c:\\x".
std::string FolderOf(std::string_view path);
// Text after the last separator ('/' or '\\'); the whole text when there is none.
std::string LeafOf(std::string_view path);
// A name from outside input (a page, an archive) made safe to create inside a folder: its leaf
// after the last '/' or '\\'; "" when that is empty, "." or "..", or holds a NUL byte.
std::string SafeLeafName(std::string_view name);
// The extension of the leaf from its last '.', with the dot (".jpg"); "" when none.
std::string ExtensionOf(std::string_view path);

}  // namespace kelvo

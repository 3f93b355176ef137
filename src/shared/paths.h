#pragma once
// Path text helpers. Files name paths with '/'; the formats carry Windows text such as
// "download\\name" that is mapped only where a path reaches the file system, by ToFsPath, and
// only for the formats' own fixed paths. A name read from a folder or a list is one leaf: a
// '\\' in it is a character of the name (legal on Linux), never a separator.

#include <string>
#include <string_view>

namespace kelvo {

// "\\" -> "/" (one of the formats' fixed path texts, made usable on the file system). Never
// for names read from folders, lists, pages or archives.
std::string ToFsPath(std::string_view formatPath);

// Joins with one '/' between parts; each part after the first loses leading and trailing '/'.
// A '\\' stays a character of the name. An empty part is skipped.
std::string JoinPath(std::string_view base, std::string_view name);
template <typename... Names>
std::string JoinPath(std::string_view base, std::string_view name, Names... rest) {
    return JoinPath(JoinPath(base, name), rest...);
}

// Text before the last '/'; "" when there is none. "/a/b.htm" -> "/a", "/b.htm" -> "".
std::string FolderOf(std::string_view path);
// Text after the last '/'; the whole text when there is none. "/a/b\\c.jpg" -> "b\\c.jpg".
std::string LeafOf(std::string_view path);
// A file name with each control character (below 0x20, and 0x7F) made '_', the rest as it is:
// the name a picture's copy gets, so that pages name it as it stands. "tab\there.jpg" ->
// "tab_here.jpg".
std::string PlainFileName(std::string_view name);
// The extension of the leaf from its last '.', with the dot (".jpg"); "" when none.
std::string ExtensionOf(std::string_view path);

}  // namespace kelvo

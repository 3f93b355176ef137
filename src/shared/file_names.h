#pragma once
// The names the program gives files it writes under names it did not choose: a page's pictures
// in download/, a picture imported into pictures/, the pictures beside a saved page and in an
// archive, a copy kept aside. One rule for all of them:
//  - a name fits: at most MaxFileNameBytes once the program's own prefix stands before it (the
//    caller says how many bytes are left, `limit`); a longer name loses the end of its stem, cut
//    on a whole UTF-8 character, and keeps its extension;
//  - a name moves only to stay clear of another: "stem.ext" becomes "stem_2.ext", "stem_3.ext",
//    ..., each fitted the same way;
//  - a name is never one already taken in its folder (a file there, or a name given to another
//    source), nor one of the program's scratch files (IsScratchFileName), whose hidden names are
//    theirs alone: no scratch file is ever made at a picture's name, nor a picture at a scratch
//    file's.
// Nothing here throws; the folder is looked at, never changed, but by MoveAside.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace kelvo {

// The most bytes a name may have on the file systems the program writes to.
inline constexpr std::size_t MaxFileNameBytes = 255;
// The most bytes the program puts before a picture's own name in pictures/ ("9999_n_").
inline constexpr std::size_t PicturePrefixBytes = 7;
// The most bytes of a picture's own name (with its extension), so that the picture's file in
// pictures/ fits under every index, and its copy beside a saved page with a "_N" added.
inline constexpr std::size_t MaxOwnNameBytes = MaxFileNameBytes - PicturePrefixBytes;

// `name` as it stands when it has at most `limit` bytes; otherwise its stem cut so that stem and
// extension have `limit` bytes or a few fewer (the cut never splits a UTF-8 character). The
// extension is the text from the last '.', when that is not the first character and the
// extension has at most 32 bytes; a name without one is cut at its end.
std::string FittedFileName(std::string_view name, std::size_t limit = MaxOwnNameBytes);

// The suffix each wanted name goes on from, for a caller that gives many names clear of a set
// that only grows (names once taken stay taken): a name tried and found taken is not tried again,
// so that giving n names that clash costs n tries, not n * n.
class NameSuffixes {
public:
    // The first suffix (2 and up) not yet found taken for `wanted`.
    unsigned long long& NextFor(std::string_view wanted);
    void Forget() { next_.clear(); }

private:
    std::map<std::string, unsigned long long, std::less<>> next_;
};

// The first of FittedFileName(wanted), "stem_2.ext", "stem_3.ext", ... (each within `limit`)
// that `taken` does not hold and that is no scratch file's name; with `tried`, the suffixes go on
// from where the last name wanted so stopped (`taken` must then hold every name it held before).
// A name holding a NUL names no file (a file name would end there, at another file's name): it
// is refused, and the result is empty.
std::string FreeFileName(std::string_view wanted, const std::function<bool(const std::string&)>& taken,
                         std::size_t limit = MaxOwnNameBytes, NameSuffixes* tried = nullptr);

// The names given in one folder to files that come from outside, one per source: the same
// source always gets the same name, distinct sources distinct names. A new name is
// FreeFileName of the name the file comes under, clear of every name given before and of every
// entry the folder holds (a file, a folder, a link). What a source is, is the caller's to say
// (a page's picture by its decoded name). Names that clash cost one try each, however many.
class FolderNames {
public:
    explicit FolderNames(std::string folder, std::size_t limit = MaxOwnNameBytes)
        : folder_(std::move(folder)), limit_(limit) {}
    // The name given to `source`; empty, and nothing remembered, when `wanted` holds a NUL.
    std::string NameOf(const std::string& source, std::string_view wanted);
    // The name given to `source`; nullopt when none was.
    std::optional<std::string> Given(const std::string& source) const;
    // Every name given is forgotten: for a folder emptied of them.
    void Forget();

private:
    std::string folder_;
    std::size_t limit_;
    std::map<std::string, std::string> bySource_;
    std::set<std::string> given_;
    NameSuffixes tried_;
};

// The first free name FreeFileName gives `wanted` in `folder` (a name no entry there holds);
// empty when `wanted` holds a NUL.
std::string FreeNameIn(const std::string& folder, std::string_view wanted,
                       std::size_t limit = MaxFileNameBytes);

// Renames `from` to `to`, never over an entry that stands at `to` (a copy kept aside never
// replaces another): false with `error` (EEXIST when `to` is taken) and `from` as it was.
bool RenameWithoutReplacing(const std::string& from, const std::string& to, std::error_code& error);

// Moves `file` into `folder` under FreeNameIn(folder, wanted), taking the next free name should
// one be taken meanwhile; the new path, or nullopt with `error` and the file where it was
// (EINVAL for a name holding a NUL).
std::optional<std::string> MoveAside(const std::string& file, const std::string& folder,
                                     std::string_view wanted, std::error_code& error);

}  // namespace kelvo

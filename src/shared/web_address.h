#pragma once
// Web addresses and the user name and password their authority may hold: one reading of them for
// what the editor shows (questions, window captions, messages, the save tray), for what a download
// logs in with, and for where an address's folder ends and its file's name begins, so that the
// three never disagree and no name or folder shown is cut out of the user information.

#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// The reading. Blanks, tabs and quotes the address begins with (a page may hold
// "url( http://...)") are passed over. The authority follows the scheme (two or more characters,
// so that a drive letter is none) and the slashes after it ("http://"; backslashes and any count
// of either taken as slashes), or the two slashes of a reference without a scheme ("//host/a"),
// or, with neither, begins the address; it ends at the
// first '/', '?' or '#'. Everything in it up to its LAST '@' is the user information (a name or a
// password may hold an '@'); its first ':' parts user name from password.
struct AddressLogin {
    // The address without the user information and its '@'; all else as it stands.
    std::string address;
    // Percent-escapes decoded; no user without an '@', no password without a ':' before it.
    std::optional<std::string> user;
    std::optional<std::string> password;
    // False when the user name or the password holds a NUL once decoded ("a%00b"): a login goes to
    // the server as a C string, which would end there, so the server would be sent another login
    // than the address names. Such a login is never sent.
    bool Sendable() const;
};
AddressLogin SplitAddressLogin(std::string_view address);

// `address` without the user name and password its authority may hold, for the screen only (the
// address itself, sent to the server, keeps them): SplitAddressLogin's address. Every caption,
// question and message that shows an address shows it through this.
//   http://user:secret@example.com:8080/pics -> http://example.com:8080/pics
//   http://us@er:se@cret@example.com/p       -> http://example.com/p
//   user:secret@example.com/pics             -> example.com/pics
std::string AddressWithoutCredentials(std::string_view address);

// A name as a message shows it, which may be an address or a file's own name: an address (a
// scheme and its slashes, or "//", before the authority) without its login, as
// AddressWithoutCredentials; any other name whole: an '@' in a file's name or a path is its own.
//   http://user:secret@example.com/a.gif -> http://example.com/a.gif
//   a%2Fme@2x.gif -> a%2Fme@2x.gif      C:\Users\me@corp\a.gif -> C:\Users\me@corp\a.gif
std::string ShownName(std::string_view name);

// An address parted into the folder and the name of the file in it, at its last separator ('/',
// with `backslashToo` also '\\'). In an address with a scheme, only a separator after the
// authority (SplitAddressLogin's) parts it: an address whose authority no separator follows names
// no file, its folder the whole address and its name empty. So the name never holds the user
// information, and the folder, shown through AddressWithoutCredentials, never half of it. An
// address without a scheme (nor "//") is a path: with no separator its folder is empty and its
// name all of it.
//   http://user:secret@example.com:8080/pics/a.gif -> http://user:secret@example.com:8080/pics, a.gif
//   http://user:secret@example.com:8080            -> http://user:secret@example.com:8080, (empty)
//   http://user:se/cret@example.com                -> http://user:se, cret@example.com
//   pictures/a.gif -> pictures, a.gif          a.gif -> (empty), a.gif
struct AddressFolderAndName {
    std::string folder;  // without the separator before the name
    std::string name;
};
AddressFolderAndName SplitFolderAndName(std::string_view address, bool backslashToo = false);

// The file name for what an address without a path stands for (its server's root, asked for as
// "/"): its host and port without the login, every character but a letter, a digit, '.' and '-'
// as '_'. Empty for an address that has a path, a query or a fragment, and for a name.
//   http://user:secret@127.0.0.1:8080 -> 127.0.0.1_8080      http://example.com/a.gif -> (empty)
std::string RootFileName(std::string_view address);

// The name of the file an address names: SplitFolderAndName's name, or, for an address without a
// path, RootFileName's. Empty only where neither gives one ("http://example.com/pics/").
std::string AddressFileName(std::string_view address, bool backslashToo = false);

}  // namespace kelvo

#pragma once
// Web addresses and the user name and password their authority may hold: one reading of them for
// what the editor shows (questions, window captions, messages, the save tray) and for what a
// download logs in with, so that the two never disagree.

#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// The reading. Blanks, tabs and quotes the address begins with (a page may hold
// "url( http://...)") are passed over. The authority follows the scheme and the slashes after it
// ("http://"; backslashes and any count of either taken as slashes), or, with no scheme so
// followed, begins the address; it ends at the first '/', '?' or '#'. Everything in it up to its
// LAST '@' is the user information (a name or a password may hold an '@'); its first ':' parts
// user name from password.
struct AddressLogin {
    // The address without the user information and its '@'; all else as it stands.
    std::string address;
    // Percent-escapes decoded; no user without an '@', no password without a ':' before it.
    std::optional<std::string> user;
    std::optional<std::string> password;
};
AddressLogin SplitAddressLogin(std::string_view address);

// `address` without the user name and password its authority may hold, for the screen only (the
// address itself, sent to the server, keeps them): SplitAddressLogin's address.
//   http://user:secret@example.com:8080/pics -> http://example.com:8080/pics
//   http://us@er:se@cret@example.com/p       -> http://example.com/p
//   user:secret@example.com/pics             -> example.com/pics
std::string AddressWithoutCredentials(std::string_view address);

}  // namespace kelvo

#pragma once
// Web addresses as the editor shows them: in questions, window captions and messages.

#include <string>
#include <string_view>

namespace kelvo {

// `address` without the user name and password its authority may hold, for the screen only (the
// address itself, sent to the server, keeps them). The authority follows the scheme and the
// slashes after it ("http://"; backslashes and any count of either taken as slashes), or, with no
// scheme so followed, begins the address; it ends at the first '/', '\\', '?' or '#'. Everything
// in it up to its last '@' goes; the rest of the address stays as it stands.
//   http://user:secret@example.com:8080/pics -> http://example.com:8080/pics
//   user:secret@example.com/pics             -> example.com/pics
std::string AddressWithoutCredentials(std::string_view address);

}  // namespace kelvo

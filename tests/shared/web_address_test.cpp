// Web addresses as the editor shows them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shared/web_address.h"

namespace kelvo {
namespace {

TEST(WebAddress, ShownWithoutCredentials) {
    struct Case {
        const char* address;
        const char* shown;
    } cases[] = {
        {"http://user:secret@example.com:8080/pics", "http://example.com:8080/pics"},
        {"HTTPS://user@example.com/a.gif", "HTTPS://example.com/a.gif"},
        {"http://us@er:se@cret@example.com/p", "http://example.com/p"},
        {"http:\\\\user:secret@example.com\\p", "http:\\\\example.com\\p"},
        {"http://example.com\\user:secret@other.example.com/p", "http://other.example.com/p"},
        {" http://user:secret@example.com/p", " http://example.com/p"},
        {"\t'http://user:secret@example.com/p'", "\t'http://example.com/p'"},
        {"\"user:secret@www.example.com/pics", "\"www.example.com/pics"},
        {"http:/user:secret@example.com", "http:/example.com"},
        {"user:secret@www.example.com/pics", "www.example.com/pics"},
        {"http://example.com/a@b.gif", "http://example.com/a@b.gif"},
        {"http://example.com?to=a@b", "http://example.com?to=a@b"},
        {"http://example.com#a@b", "http://example.com#a@b"},
        {"www.example.com/pics", "www.example.com/pics"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressWithoutCredentials(c.address), c.shown) << c.address;
}

// The user name and password a download logs in with: what the shown address leaves out.
TEST(WebAddress, LoginIsWhatTheShownAddressLeavesOut) {
    struct Case {
        const char* address;
        std::optional<std::string> user, password;
    } cases[] = {
        {"http://us@er:se@cret@example.com/p", "us@er", "se@cret"},
        {"http://user:p%40ss%3Aw@example.com/p", "user", "p@ss:w"},
        {" http://user@example.com/p", "user", std::nullopt},
        {"http://:secret@example.com/p", "", "secret"},
        {"http://example.com/a@b.gif", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const AddressLogin login = SplitAddressLogin(c.address);
        EXPECT_EQ(login.address, AddressWithoutCredentials(c.address)) << c.address;
        EXPECT_EQ(login.user, c.user) << c.address;
        EXPECT_EQ(login.password, c.password) << c.address;
    }
}

}  // namespace
}  // namespace kelvo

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
        {"http://user:secret@127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"c:\\user:secret@example.com\\p", "example.com\\p"},
        {"user:secret@www.example.com/pics", "www.example.com/pics"},
        {"http://example.com/a@b.gif", "http://example.com/a@b.gif"},
        {"http://example.com?to=a@b", "http://example.com?to=a@b"},
        {"http://example.com#a@b", "http://example.com#a@b"},
        {"www.example.com/pics", "www.example.com/pics"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressWithoutCredentials(c.address), c.shown) << c.address;
}

// A name in a message is shown whole unless it is an address: an '@' in a file's name or a path
// is no login.
TEST(WebAddress, OnlyAnAddressLosesItsLoginForTheScreen) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"a%2Fme@2x.gif", "a%2Fme@2x.gif"},
        {"C:\\Users\\me@corp\\a.gif", "C:\\Users\\me@corp\\a.gif"},
        {"me:secret@example.com/a.gif", "me:secret@example.com/a.gif"},
        {"http://me:secret@example.com/a.gif", "http://example.com/a.gif"},
        {" ftp://me@example.com", " ftp://example.com"},
        {"//me:secret@example.com/a.gif", "//example.com/a.gif"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.name;
    // A reference without a scheme names no file in its host's place, nor shows its password.
    EXPECT_EQ(AddressWithoutCredentials("//me:secret@example.com/p"), "//example.com/p");
    const AddressFolderAndName root = SplitFolderAndName("//me:secret@example.com");
    EXPECT_EQ(root.folder, "//me:secret@example.com");
    EXPECT_EQ(root.name, "");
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

// A login that a C string would cut short is refused whole, never sent as its first part.
TEST(WebAddress, ALoginHoldingANulCannotBeSent) {
    const struct {
        const char* address;
        bool sendable;
    } cases[] = {
        {"http://a%00b:pw@example.com/", false},
        {"http://ab:p%00w@example.com/", false},
        {"http://%00@example.com/", false},
        {"http://ab:pw@example.com/%00.gif", true},
        {"http://ab:pw%2500@example.com/", true},
        {"http://example.com/", true},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitAddressLogin(c.address).Sendable(), c.sendable) << c.address;
}

// Where an address's folder ends and its file's name begins: never inside the authority, so that
// neither a name nor a folder shown without the user information holds any of it.
TEST(WebAddress, FolderAndNameAreSplitOnTheAddressAsAnAddress) {
    const struct {
        const char* address;
        bool backslashToo;
        const char *folder, *name;
    } cases[] = {
        {"http://user:secret@example.com:8080/pics/a.gif", false, "http://user:secret@example.com:8080/pics",
         "a.gif"},
        {"http://user:secret@127.0.0.1:8080", false, "http://user:secret@127.0.0.1:8080", ""},
        {"http://user:secret@127.0.0.1:8080/", false, "http://user:secret@127.0.0.1:8080", ""},
        {" http://user:secret@example.com", false, " http://user:secret@example.com", ""},
        {"http://us@er:se@cret@example.com/p/a.gif", false, "http://us@er:se@cret@example.com/p", "a.gif"},
        {"http://user:p%2Fsecret@example.com/a%20b.gif", false, "http://user:p%2Fsecret@example.com",
         "a%20b.gif"},
        {"http://user:secret@example.com?f=a/b.gif", false, "http://user:secret@example.com?f=a", "b.gif"},
        {"http:\\\\user:secret@example.com\\p\\a.gif", true,
         "http:\\\\user:secret@example.com\\p\\a.gif", ""},
        {"http://example.com\\user:secret@example.org", true, "http://example.com\\user:secret@example.org", ""},
        {"http://example.com/p\\a.gif", true, "http://example.com/p", "a.gif"},
        {"http://example.com/p\\a.gif", false, "http://example.com", "p\\a.gif"},
        {"user:secret@www.example.com/pics/a.gif", false, "user:secret@www.example.com/pics", "a.gif"},
        {"pictures/a.gif", false, "pictures", "a.gif"},
        {"a.gif", false, "", "a.gif"},
        {"C:\\pics\\a.jpg", true, "C:\\pics", "a.jpg"},
        {"C:\\pics/sub\\a.jpg", true, "C:\\pics/sub", "a.jpg"},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        const AddressFolderAndName split = SplitFolderAndName(c.address, c.backslashToo);
        EXPECT_EQ(split.folder, c.folder) << c.address;
        EXPECT_EQ(split.name, c.name) << c.address;
        EXPECT_EQ(split.name.find("secret"), std::string::npos) << c.address;
        EXPECT_EQ(AddressWithoutCredentials(split.folder).find("secret"), std::string::npos) << c.address;
    }
}

}  // namespace
}  // namespace kelvo

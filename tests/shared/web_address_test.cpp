// Web addresses as the editor shows them.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelvo

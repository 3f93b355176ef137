// A fetch as the download control runs it: started, reported on and ended from the event loop, against
// loopback servers.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <string>

#include "platform/net/content_coding.h"
#include "platform/net/fetch.h"
#include "reader/loopback_server.h"

namespace kelvo::test {
namespace {

using platform::FetchRequest;
using platform::FetchResult;

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "fetch_object_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    (void)app;
}

// The caller may end a fetch from inside its progress report: nothing more is reported, and the
// fetch's memory is not touched again.
TEST(Fetch, DestroyingAFetchInsideItsProgressEndsIt) {
    EnsureApplication();
    LoopbackServer server;
    server.Set("/a.gif", {.body = std::string(100000, 'x'), .trickleMs = 50});
    int progressCalls = 0, doneCalls = 0;
    std::unique_ptr<platform::Fetch> fetch;
    QEventLoop loop;
    FetchRequest o;
    o.address = server.Base() + "/a.gif";
    std::string kept = "what the report holds";
    o.progress = [&, kept](std::int64_t, std::int64_t) {
        ++progressCalls;
        fetch.reset();
        EXPECT_EQ(kept, "what the report holds");
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
    };
    fetch = std::make_unique<platform::Fetch>(o, [&](FetchResult) { ++doneCalls; });
    loop.exec();
    EXPECT_EQ(progressCalls, 1);
    EXPECT_EQ(doneCalls, 0);
}

// A file whose length no one declared grows as it comes, and the room made for it never passes the
// cap, whatever the cap: a fast body without end holds no more than the cap at any time. It comes in
// small pieces, so the room doubles from the library's own small start.
TEST(Fetch, AFileOfUnknownLengthIsHeldInNoMoreThanTheCap) {
    const std::string piece(1000, 'p');
    for (const std::size_t cap : {std::size_t(64) << 20, (std::size_t(3) << 20) + 1}) {
        SCOPED_TRACE(cap);
        platform::ContentDecoder decoder("", cap);
        platform::ContentDecoding decoding = platform::ContentDecoding::Reading;
        std::size_t fed = 0;
        while (decoding == platform::ContentDecoding::Reading && fed <= cap) {
            decoding = decoder.Feed(piece, piece.size());
            fed += piece.size();
        }
        EXPECT_EQ(decoding, platform::ContentDecoding::TooLarge);
        const std::string file = decoder.TakeFile();
        EXPECT_LE(file.capacity(), cap);
        EXPECT_EQ(file.size(), cap / piece.size() * piece.size());
    }
}

// The address a result names: the downloads' own reading of it, without what would log in.
// A fetch's address is shown without its login by the rule the screen and the request's login use:
// a user information holding an '@' is never half shown.
TEST(Fetch, AnAddressIsShownWithoutCredentialsAsTheScreenShowsIt) {
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"http://kelvo:secret@127.0.0.1:8080/p/gone@2x.gif", "http://127.0.0.1:8080/p/gone@2x.gif"},
        {"https://kelvo@www.example.com/p/a b.gif?x=1", "https://www.example.com/p/a b.gif?x=1"},
        {"http://kelvo:secret;auth=NTLM@www.example.com/a.gif", "http://www.example.com/a.gif"},
        {"HTTP://www.example.com", "HTTP://www.example.com"},
        {"http://www.example.com/p/../a.gif", "http://www.example.com/p/../a.gif"},
        {"www.example.com/pictures", "www.example.com/pictures"},
        {"http://kelvo@secret@www.example.com/a.gif", "http://www.example.com/a.gif"},
        {"http://us@er:se@cret@www.example.com/a.gif", "http://www.example.com/a.gif"},
        {"http://kelvo:secret@www example com/a.gif", "http://www example com/a.gif"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::WithoutCredentials(c.address), c.shown) << c.address;
}

}  // namespace
}  // namespace kelvo::test

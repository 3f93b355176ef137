// The editor's web download (the platform's fetch, in the download module) against loopback
// servers: what it keeps, and every way a try ends without bytes.

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "platform/core/events.h"
#include "platform/net/web_download.h"
#include "reader/loopback_server.h"
#include "reader/ticket_flood_server.h"
#include "reader/unix_socks_proxy.h"
#include "support/temp_dir.h"

namespace kelvo::test {
namespace {

using platform::FetchError;
using platform::FetchRequest;
using platform::FetchResult;

FetchResult Get(const std::string& address, FetchRequest request = {},
                const std::function<bool()>& cancelled = {}) {
    request.address = address;
    return platform::DownloadFromWeb(request, cancelled);
}

// The memory the process holds: its resident size once the allocator has given back what no object
// holds any more.
long ResidentBytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// 2000 bytes that compress to several hundred.
std::string Picture() {
    std::string picture;
    for (int i = 0; i < 2000; ++i) picture += static_cast<char>(i * i % 251);
    return picture;
}

TEST(Fetch, ReturnsTheBodyAndReportsProgress) {
    LoopbackServer server;
    server.Set("/a.jpg", {.body = std::string(100000, 'x')});
    FetchRequest o;
    std::int64_t lastReceived = 0, lastTotal = 0;
    o.progress = [&](std::int64_t r, std::int64_t t) {
        lastReceived = r;
        lastTotal = t;
    };
    const auto r = Get(server.Base() + "/a.jpg", o);
    ASSERT_TRUE(r.ok()) << r.description;
    EXPECT_EQ(r.bytes, std::string(100000, 'x'));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(lastReceived, 100000);
    EXPECT_EQ(lastTotal, 100000);
}

TEST(Fetch, SendsBlanksAsPercent20) {
    LoopbackServer server;
    server.Set("/my%20tile.gif", {.body = "GIF"});
    const auto r = Get(server.Base() + "/my tile.gif");
    ASSERT_TRUE(r.ok()) << r.description;
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/my%20tile.gif"});
}

// Every way a try fails keeps no bytes and says what happened in a sentence that names the address.
TEST(Fetch, FailuresKeepNoBytes) {
    LoopbackServer server;
    server.Set("/stall.jpg", {.body = "late", .stallMs = 3000});
    server.Set("/big.jpg", {.body = std::string(5000, 'b')});
    server.Set("/claims.jpg", {.body = "small", .declaredLength = 1LL << 40});
    server.Set("/loop", {.status = 302, .location = "/loop"});
    server.Set("/tofile", {.status = 302, .location = "file:///etc/passwd"});
    server.Set("/gone.jpg", {.status = 404});
    server.Set("/cut.jpg", {.body = "the first half", .declaredLength = 1000});
    struct Case {
        std::string url;
        FetchError error;
    } cases[] = {
        {"file:///etc/passwd", FetchError::BadAddress},
        {"ftp://127.0.0.1/x.jpg", FetchError::BadAddress},
        {"javascript:alert(1)", FetchError::BadAddress},
        {"http://", FetchError::BadAddress},
        {server.Base() + "/big.jpg", FetchError::TooLarge},
        {server.Base() + "/claims.jpg", FetchError::TooLarge},
        {server.Base() + "/loop", FetchError::Redirects},
        {server.Base() + "/tofile", FetchError::BadAddress},
        {server.Base() + "/gone.jpg", FetchError::Status},
        {server.Base() + "/cut.jpg", FetchError::Network},
        {"http://127.0.0.1:1/refused.jpg", FetchError::Network},
        {server.Base() + "/stall.jpg", FetchError::Stalled},  // last: it holds the server up
    };
    FetchRequest o;
    o.stallMs = 500;
    o.maxBytes = 4096;
    o.maxRedirects = 3;
    for (const auto& c : cases) {
        const auto r = Get(c.url, o);
        EXPECT_EQ(r.error, c.error) << c.url << ": " << r.description;
        EXPECT_TRUE(r.bytes.empty()) << c.url;
        // The program's own sentence, naming the address.
        EXPECT_NE(r.description.find(c.url), std::string::npos) << c.url << ": " << r.description;
    }
    EXPECT_EQ(server.Hits("/loop"), 4);  // the first request and three redirects
}

// An answer that does not carry the file fails on its status, whatever its head declares of its body
// and however that body comes, in words that give the status; a redirect is followed whatever length
// its own body declares.
TEST(Fetch, AnAnswerWithoutTheFileFailsOnItsStatusWhateverItsBody) {
    const std::string picture = Picture();
    const std::string huge = "Content-Length: 100000000000\r\n";
    struct Case {
        const char* name;
        Route route;
        FetchError error;
        int status;
    } cases[] = {
        {"404 declaring 100 GB",
         {.raw = "HTTP/1.1 404 Not Found\r\n" + huge + "\r\n"},
         FetchError::Status,
         404},
        {"407 from the server itself",
         {.raw = "HTTP/1.1 407 Proxy Authentication Required\r\n" + huge + "\r\n"},
         FetchError::Status,
         407},
        {"302 without a place to go",
         {.raw = "HTTP/1.1 302 Found\r\n" + huge + "\r\n"},
         FetchError::Status,
         302},
        {"404 declaring 100 GB of gzip",
         {.raw = "HTTP/1.1 404 Not Found\r\nContent-Encoding: gzip\r\n" + huge + "\r\n"},
         FetchError::Status,
         404},
        {"404 in chunks without end",
         {.raw = "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n",
          .endlessLine = "10000\r\n" + std::string(0x10000, 'n') + "\r\n"},
         FetchError::Status,
         404},
        {"404 closed before its body",
         {.raw = "HTTP/1.1 404 Not Found\r\nContent-Length: 1000\r\n\r\n"},
         FetchError::Status,
         404},
        {"404 holding its body back", {.status = 404, .body = picture, .holdAt = 0}, FetchError::Status, 404},
        {"302 to nowhere, holding its body back",
         {.status = 302, .body = picture, .holdAt = 0},
         FetchError::Status,
         302},
        {"302 declaring 100 GB, to the picture",
         {.raw = "HTTP/1.1 302 Found\r\nLocation: /a.gif\r\n" + huge + "\r\n"},
         FetchError::None,
         200},
    };
    LoopbackServer server;
    server.Set("/a.gif", {.body = picture});
    FetchRequest o;
    o.maxBytes = 1 << 20;
    o.stallMs = 3000;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = server.Base() + "/" + std::to_string(++n) + ".gif";
        server.Set(address.substr(server.Base().size()), c.route);
        const auto r = Get(address, o);
        EXPECT_EQ(r.error, c.error) << r.description;
        EXPECT_EQ(r.status, c.status);
        if (c.error == FetchError::None) {
            EXPECT_TRUE(r.bytes == picture) << r.bytes.size() << " bytes";
        } else {
            EXPECT_EQ(r.description, "The server answered " + std::to_string(c.status) + " for " + address +
                                         ", not the file.");
            EXPECT_TRUE(r.bytes.empty());
        }
    }
    EXPECT_LT(server.BodyBytesSent(), 16LL << 20);
}

// A body counts only when whole, however the server frames and codes it: a server may send gzip or
// deflate though the file was asked for as it is, and a compressed body is whole only when its stream
// ends, also where the close alone ends the transfer.
TEST(Fetch, ABodyCountsOnlyWhenWholeWhateverItsCoding) {
    const std::string picture = Picture();
    const std::string gzip = Gzip(picture);
    const auto half = static_cast<long long>(gzip.size() / 2);
    const std::string twoMembers = Gzip(picture.substr(0, 900)) + Gzip(picture.substr(900));
    struct Case {
        const char* name;
        Route route;
        FetchError error;
    } cases[] = {
        {"gzip, whole", {.body = gzip, .coding = "gzip"}, FetchError::None},
        {"gzip, whole, chunked",
         {.body = gzip, .coding = "gzip", .framing = Framing::Chunked},
         FetchError::None},
        {"gzip, whole, closed",
         {.body = gzip, .coding = "gzip", .framing = Framing::Close},
         FetchError::None},
        {"gzip, two members", {.body = twoMembers, .coding = "gzip"}, FetchError::None},
        {"gzip, two members, closed",
         {.body = twoMembers, .coding = "x-gzip", .framing = Framing::Close},
         FetchError::None},
        {"deflate in zlib's wrapping, whole",
         {.body = Gzip(picture, MAX_WBITS), .coding = "Deflate"},
         FetchError::None},
        {"deflate raw, whole", {.body = Gzip(picture, -MAX_WBITS), .coding = "deflate"}, FetchError::None},
        {"gzip, cut", {.body = gzip, .coding = "gzip", .cutAt = half}, FetchError::Network},
        {"gzip, cut, chunked",
         {.body = gzip, .coding = "gzip", .framing = Framing::Chunked, .cutAt = half},
         FetchError::Network},
        {"gzip, cut, closed",
         {.body = gzip, .coding = "gzip", .framing = Framing::Close, .cutAt = half},
         FetchError::Network},
        {"gzip, cut in its second member, closed",
         {.body = twoMembers,
          .coding = "gzip",
          .framing = Framing::Close,
          .cutAt = static_cast<long long>(twoMembers.size()) - 10},
         FetchError::Network},
        {"deflate raw, cut, closed",
         {.body = Gzip(picture, -MAX_WBITS), .coding = "deflate", .framing = Framing::Close, .cutAt = 100},
         FetchError::Network},
        {"a coding not asked for nor read", {.body = picture, .coding = "br"}, FetchError::Network},
        {"gzip past the cap", {.body = Gzip(std::string(4097, 'z')), .coding = "gzip"}, FetchError::TooLarge},
    };
    LoopbackServer server;
    FetchRequest o;
    o.stallMs = 5000;
    o.maxBytes = 4096;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/" + std::to_string(++n) + ".jpg";
        server.Set(path, c.route);
        const auto r = Get(server.Base() + path, o);
        EXPECT_EQ(r.error, c.error) << r.description;
        if (c.error == FetchError::None) {
            EXPECT_EQ(r.bytes, picture);
        } else {
            EXPECT_TRUE(r.bytes.empty());
            EXPECT_FALSE(r.description.empty());
        }
    }
}

// A compressed body that stands for many slices of the file is decoded over many turns of the event
// loop, curl holding back what comes meanwhile: whole it is the file, however it is framed, and cut it
// fails as any cut body does.
TEST(Fetch, ABodyOfManySlicesCountsOnlyWhenWhole) {
    const std::string zeros = GzipZeros(24);
    const auto half = static_cast<long long>(zeros.size() / 2) - 10;  // inside a member
    struct Case {
        const char* name;
        Route route;
        FetchError error;
    } cases[] = {
        {"by its length", {.body = zeros, .coding = "gzip"}, FetchError::None},
        {"chunked", {.body = zeros, .coding = "gzip", .framing = Framing::Chunked}, FetchError::None},
        {"closed", {.body = zeros, .coding = "gzip", .framing = Framing::Close}, FetchError::None},
        {"trickled", {.body = zeros, .coding = "gzip", .trickleMs = 20}, FetchError::None},
        {"cut, by its length", {.body = zeros, .coding = "gzip", .cutAt = half}, FetchError::Network},
        {"cut, chunked",
         {.body = zeros, .coding = "gzip", .framing = Framing::Chunked, .cutAt = half},
         FetchError::Network},
        {"cut, closed",
         {.body = zeros, .coding = "gzip", .framing = Framing::Close, .cutAt = half},
         FetchError::Network},
    };
    LoopbackServer server;
    FetchRequest o;
    o.maxBytes = 32 << 20;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/" + std::to_string(++n) + ".bmp";
        server.Set(path, c.route);
        const auto r = Get(server.Base() + path, o);
        EXPECT_EQ(r.error, c.error) << r.description;
        const std::string file = c.error == FetchError::None ? std::string(std::size_t(24) << 20, '\0') : "";
        EXPECT_TRUE(r.bytes == file) << r.bytes.size() << " bytes";
    }
}

// A body sent in chunks is whole only with its last, empty chunk: a connection closed before it
// fails the try. Whether the close reaches the client apart from the last chunk sent or with it varies
// from read to read, so the cut body is read many times.
TEST(Fetch, AChunkedBodyCutBeforeItsLastChunkFailsEveryTime) {
    std::string picture;
    for (int i = 0; i < 3500; ++i) picture += static_cast<char>(i * 7 % 256);
    LoopbackServer server;
    server.Set("/whole.jpg", {.body = picture, .framing = Framing::Chunked});
    server.Set("/cut.jpg", {.body = picture, .framing = Framing::Chunked, .cutAt = 2000});
    FetchRequest o;
    o.stallMs = 5000;
    const auto whole = Get(server.Base() + "/whole.jpg", o);
    ASSERT_TRUE(whole.ok()) << whole.description;
    EXPECT_EQ(whole.bytes, picture);
    for (int read = 1; read <= 24; ++read) {
        const auto r = Get(server.Base() + "/cut.jpg", o);
        EXPECT_EQ(r.error, FetchError::Network) << "read " << read << ": " << r.description;
        EXPECT_TRUE(r.bytes.empty()) << "read " << read;
    }
}

// The file is asked for as it is. An answer that cannot be read, or whose head is past all reason, is a
// failed try; so is one whose framing is in doubt (a lone CR that may hide a Content-Length, an empty
// Content-Length): never part of the body taken for the whole.
TEST(Fetch, AsksForTheFileAsItIsAndTakesOnlyAnAnswerItCanRead) {
    const std::string picture = Picture();
    LoopbackServer server;
    server.Set("/a.gif", {.body = "GIF"});
    server.Set("/huge-head.gif", {.body = "GIF", .extraHead = "X-Big: " + std::string(200000, 'h') + "\r\n"});
    server.Set("/lone-cr.gif",
               {.raw = "HTTP/1.1 200 OK\rContent-Length: 2000\r\n\r\n" + picture.substr(0, 900)});
    server.Set("/empty-length.gif",
               {.raw = "HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n" + picture.substr(0, 900)});
    const auto r = Get(server.Base() + "/a.gif");
    ASSERT_TRUE(r.ok()) << r.description;
    EXPECT_EQ(r.bytes, "GIF");
    const std::string head = server.RequestHeads().at(0);
    for (const char* line :
         {"GET /a.gif HTTP/1.1\r\n", "\r\nUser-Agent: Mozilla/5.0\r\n", "\r\nAccept-Encoding: identity"})
        EXPECT_NE(head.find(line), std::string::npos) << line << " in " << head;
    for (const char* path : {"/huge-head.gif", "/lone-cr.gif", "/empty-length.gif"}) {
        const auto failed = Get(server.Base() + path);
        EXPECT_EQ(failed.error, FetchError::Network) << path << ": " << failed.description;
        EXPECT_TRUE(failed.bytes.empty()) << path;
    }
}

// What hostile servers send, and what each try gives: no answer holds the try past its limits, none
// gives coded, cut or partial bytes as the file, and each message says what happened, naming the
// address (ADDRESS below), in the program's own words.
TEST(Fetch, HostileAnswersEndWithWhatHappened) {
    const std::string picture = Picture();
    const std::string gzip = Gzip(picture);
    const std::string unreadable = "The server's answer for ADDRESS could not be read.";
    const std::string unknownCoding = "The server sent ADDRESS in a coding that is not read.";
    const std::string chunked = "7d0\r\n" + picture + "\r\n0\r\n\r\n";
    struct Case {
        const char* name;
        Route route;
        FetchError error;
        std::string description;  // "" when the picture comes whole
    } cases[] = {
        {"trailer lines without end", TrailersWithoutEnd(picture), FetchError::Network, unreadable},
        {"header lines without end",
         {.raw = "HTTP/1.1 200 OK\r\n", .endlessLine = "X-Field: " + std::string(100, 'f') + "\r\n"},
         FetchError::Network,
         unreadable},
        {"a header line of a megabyte",
         {.body = picture, .extraHead = "X-Big: " + std::string(1 << 20, 'h') + "\r\n"},
         FetchError::Network,
         unreadable},
        {"two lengths that disagree",
         {.raw =
              "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" +
              picture.substr(0, 1500)},
         FetchError::Network,
         unreadable},
        {"a length with letters after its digits",
         {.raw = "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\nConnection: close\r\n\r\n" + picture},
         FetchError::Network,
         unreadable},
        {"the same length twice",
         {.raw =
              "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\ncontent-length: 2000\r\nConnection: close\r\n\r\n" +
              picture},
         FetchError::None,
         ""},
        {"gzip in two fields over a body gzipped twice",
         {.body = Gzip(gzip), .extraHead = "Content-Encoding: gzip\r\nContent-Encoding: gzip\r\n"},
         FetchError::Network,
         unknownCoding},
        {"gzip, then identity in a field of its own",
         {.body = gzip, .extraHead = "Content-Encoding: gzip\r\nContent-Encoding: identity\r\n"},
         FetchError::None,
         ""},
        {"a coding folded onto a second line",
         {.body = gzip, .extraHead = "Content-Encoding: identity,\r\n gzip\r\n"},
         FetchError::Network,
         unreadable},
        {"gzip as the transfer coding",
         {.body = gzip, .framing = Framing::Close, .extraHead = "Transfer-Encoding: gzip\r\n"},
         FetchError::Network,
         unknownCoding},
        {"chunked twice",
         {.raw =
              "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, chunked\r\nConnection: close\r\n\r\n7d0\r\n" +
              picture + "\r\n0\r\n\r\n"},
         FetchError::Network,
         unknownCoding},
        {"a gzip body and bytes that start no member",
         {.body = gzip + std::string("\x1F\x00\x00\x00", 4), .coding = "gzip"},
         FetchError::None,
         ""},
        {"a gzip body and a lone first byte of a member",
         {.body = gzip + "\x1F", .coding = "gzip", .framing = Framing::Close},
         FetchError::None,
         ""},
        {"no status line", {.raw = picture}, FetchError::Network, unreadable},
        {"a head cut off by the close",
         {.raw = "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n"},
         FetchError::Network,
         "The download of ADDRESS ended before the whole file had arrived."},
        {"status 099",
         {.raw = "HTTP/1.1 099 Early\r\nContent-Length: 3\r\n\r\nGIF"},
         FetchError::Network,
         unreadable},
        {"status 2000",
         {.raw = "HTTP/1.1 2000 Big\r\nContent-Length: 3\r\n\r\nGIF"},
         FetchError::Network,
         unreadable},
        {"a redirect to a file",
         {.status = 302, .location = "file:///etc/passwd"},
         FetchError::BadAddress,
         "The server redirected ADDRESS to an address that is not http or https."},
        {"a part of the file",
         {.raw =
              "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/2000\r\nContent-Length: 10\r\n\r\n" +
              picture.substr(0, 10)},
         FetchError::Status,
         "The server answered 206 for ADDRESS, not the file."},
        {"chunked in an HTTP/1.0 answer",
         {.raw = "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked},
         FetchError::Network,
         unreadable},
        {"a length beside chunked",
         {.raw = "HTTP/1.1 200 OK\r\nContent-Length: 900\r\nTransfer-Encoding: chunked\r\nConnection: "
                 "close\r\n\r\n" +
                 chunked},
         FetchError::Network,
         unreadable},
        {"a trailer line past what the library holds",
         {.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n7d0\r\n" +
                 picture + "\r\n0\r\nX-Trailer: " + std::string(70000, 't') + "\r\n\r\n"},
         FetchError::Network,
         unreadable},
    };
    LoopbackServer server;
    FetchRequest o;
    o.stallMs = 10000;
    o.maxBytes = 4096;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/" + std::to_string(++n) + ".gif";
        server.Set(path, c.route);
        const auto r = Get(server.Base() + path, o);
        EXPECT_EQ(r.error, c.error) << r.description;
        std::string said = c.description;
        if (const auto at = said.find("ADDRESS"); at != std::string::npos)
            said.replace(at, 7, server.Base() + path);
        EXPECT_EQ(r.description, said);
        EXPECT_TRUE(r.bytes == (c.error == FetchError::None ? picture : "")) << r.bytes.size() << " bytes";
    }
    // Nothing without end was read for long: well short of what a stall limit's worth would bring.
    EXPECT_LT(server.BodyBytesSent(), 16LL << 20);
}

// The pictures of a page come from one host: they share one connection, as the server counts them.
TEST(Fetch, PicturesFromOneHostShareAConnection) {
    const std::string picture = Picture();
    LoopbackServer server(200, Connections::Kept);
    for (const char* path : {"/a.gif", "/b.gif", "/c.gif", "/d.gif"}) server.Set(path, {.body = picture});
    server.Set("/e.gif", {.body = picture, .framing = Framing::Chunked});
    for (const char* path : {"/a.gif", "/b.gif", "/c.gif", "/d.gif", "/e.gif", "/a.gif"}) {
        SCOPED_TRACE(path);
        const auto r = Get(server.Base() + path);
        ASSERT_TRUE(r.ok()) << r.description;
        EXPECT_EQ(r.bytes, picture);
    }
    EXPECT_EQ(server.Requests().size(), 6u);
    EXPECT_EQ(server.ConnectionsAccepted(), 1);
}

// A missing picture whose answer declares an empty body fails on its status and leaves its connection
// to the next picture.
TEST(Fetch, AMissingPictureWithAnEmptyAnswerLeavesTheConnectionToTheNext) {
    LoopbackServer server(200, Connections::Kept);
    server.Set("/a.gif", {.body = Picture()});
    const auto missing = Get(server.Base() + "/missing.gif");
    EXPECT_EQ(missing.error, FetchError::Status) << missing.description;
    EXPECT_EQ(missing.status, 404);
    const auto r = Get(server.Base() + "/a.gif");
    ASSERT_TRUE(r.ok()) << r.description;
    EXPECT_EQ(server.ConnectionsAccepted(), 1);
}

// A gzip bomb is decoded a slice at a time, the event loop running between slices: a cancel asked for
// once its first bytes have come ends the try as cancelled, long before the decoding could reach the cap.
TEST(Fetch, CancelDuringAGzipBombIsHonoured) {
    LoopbackServer server;
    server.Set("/bomb.gif", {.body = GzipZeros(1024), .coding = "gzip"});
    FetchRequest o;
    o.maxBytes = std::size_t(512) << 20;
    bool bodyCame = false;
    o.progress = [&](std::int64_t received, std::int64_t) { bodyCame = received > 0; };
    long residentAtCancel = 0;
    const long before = ResidentBytes();
    const auto r = Get(server.Base() + "/bomb.gif", o, [&] {
        if (bodyCame && residentAtCancel == 0) residentAtCancel = ResidentBytes();
        return bodyCame;
    });
    EXPECT_EQ(r.error, FetchError::Cancelled) << r.description;
    EXPECT_TRUE(r.bytes.empty());
    // What was decoded when the cancel was asked for, far below the cap.
    EXPECT_LT(residentAtCancel - before, static_cast<long>(o.maxBytes / 4))
        << (residentAtCancel >> 20) << " MB";
}

// Any cap is kept, the largest too: a gzip body under a cap of the whole address space is decoded whole.
TEST(Fetch, TheLargestCapStillDecodes) {
    const std::string picture = Picture();
    LoopbackServer server;
    server.Set("/a.gif", {.body = Gzip(picture), .coding = "gzip"});
    FetchRequest o;
    o.maxBytes = SIZE_MAX;
    const auto r = Get(server.Base() + "/a.gif", o);
    ASSERT_TRUE(r.ok()) << r.description;
    EXPECT_EQ(r.bytes, picture);
}

// A self-signed certificate made for these tests: "localhost", valid for a hundred years.
constexpr const char* kLocalhostCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBljCCATugAwIBAgIUKCisw++JfNTnxzcYMpQrprrNeGgwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTIxNTA1MzQzN1oYDzIxMjYxMTIx
MDUzNDM3WjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQSd/udWBn6CSF5A7/N8yc4jT2I9zvawB0sg0/a5SHDLSFD0nsElwlA
4EQiz8cNnfu+0r89qv4akMXb0SlSZRRSo2kwZzAdBgNVHQ4EFgQUIMuAG9ndgXDw
dHQ/VSIxeFQxSr4wHwYDVR0jBBgwFoAUIMuAG9ndgXDwdHQ/VSIxeFQxSr4wDwYD
VR0TAQH/BAUwAwEB/zAUBgNVHREEDTALgglsb2NhbGhvc3QwCgYIKoZIzj0EAwID
SQAwRgIhAPvJAlNv3dyD3FulVYS6xULF+dilT9PUbKefb89cPW14AiEAybEswh+I
pxk34n+tHIuC+pRmv/1rJ+xEeOkqFOd5VJk=
-----END CERTIFICATE-----
)";
constexpr const char* kLocalhostKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgkeZuCRjCAOp0XTKH
k8TsaQnrYP+cgMaV5kI4snoim16hRANCAAQSd/udWBn6CSF5A7/N8yc4jT2I9zva
wB0sg0/a5SHDLSFD0nsElwlA4EQiz8cNnfu+0r89qv4akMXb0SlSZRRS
-----END PRIVATE KEY-----
)";

// An https server on 127.0.0.1 in this thread (the download's wait runs its events), answering every
// request with `body`.
class TlsServer {
public:
    explicit TlsServer(const QByteArray& body) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(kLocalhostCertificate));
        config.setPrivateKey(QSslKey(kLocalhostKey, QSsl::Ec));
        server_.setSslConfiguration(config);
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this, body] {
            while (auto* socket = static_cast<QSslSocket*>(server_.nextPendingConnection()))
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, body] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    ++requests_;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
        });
    }
    std::string Url(const std::string& path) const {
        return "https://localhost:" + std::to_string(server_.serverPort()) + path;
    }
    int requests() const { return requests_; }

private:
    QSslServer server_;
    int requests_ = 0;
};

// https is verified against the system's certificates: the test's self-signed certificate is refused
// before any request, and taken once the fetch is given it to trust.
TEST(Fetch, HttpsIsReadOnlyFromAServerItCanVerify) {
    platform::EnsureApplication();  // before the server's sockets
    ASSERT_TRUE(QSslSocket::supportsSsl());
    TlsServer server("GIF89a");
    FetchRequest o;
    o.stallMs = 5000;
    const auto refused = Get(server.Url("/a.gif"), o);
    EXPECT_EQ(refused.error, FetchError::Network) << refused.description;
    EXPECT_EQ(refused.description,
              "The server's certificate for " + server.Url("/a.gif") + " could not be verified.");
    EXPECT_TRUE(refused.bytes.empty());
    EXPECT_EQ(server.requests(), 0);

    TempDir dir;
    std::ofstream(dir / "localhost.pem") << kLocalhostCertificate;
    o.certificates = dir / "localhost.pem";
    const auto taken = Get(server.Url("/a.gif"), o);
    ASSERT_TRUE(taken.ok()) << taken.description;
    EXPECT_EQ(taken.bytes, "GIF89a");
    EXPECT_EQ(server.requests(), 1);
}

// An HTTP/2 frame: its length, type, flags, stream and payload.
std::string Frame(char type, char flags, int stream, const std::string& payload) {
    const auto n = static_cast<unsigned>(payload.size());
    std::string frame;
    for (int shift : {16, 8, 0}) frame += static_cast<char>(n >> shift);
    frame += {type, flags};
    for (int shift : {24, 16, 8, 0}) frame += static_cast<char>(stream >> shift);
    return frame + payload;
}

// An https server on 127.0.0.1 in this thread that speaks HTTP/2 (its choice by ALPN, before HTTP/1.1)
// whatever the client asks: to the first bytes of a request it answers its settings and a head of
// status 200, then frames of a type no reader knows, as fast as its socket takes them, up to 512 MB.
class EndlessFramesServer {
public:
    EndlessFramesServer() {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(kLocalhostCertificate));
        config.setPrivateKey(QSslKey(kLocalhostKey, QSsl::Ec));
        config.setAllowedNextProtocols(
            {QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
        server_.setSslConfiguration(config);
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
            while (auto* socket = static_cast<QSslSocket*>(server_.nextPendingConnection())) {
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (socket->property("answered").toBool()) return;
                    socket->setProperty("answered", true);
                    const std::string head = Frame(4, 0, 0, "") + Frame(1, 4, 1, "\x88");
                    socket->write(head.data(), static_cast<qint64>(head.size()));
                    Refill(socket);
                });
                QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket,
                                 [this, socket](qint64 n) {
                                     written_ += n;
                                     Refill(socket);
                                 });
            }
        });
    }
    std::string Url(const std::string& path) const {
        return "https://localhost:" + std::to_string(server_.serverPort()) + path;
    }
    long long written() const { return written_; }

private:
    void Refill(QSslSocket* socket) {
        static const std::string frames = Frame(static_cast<char>(0xFA), 0, 0, std::string(16384, '\0'));
        while (socket->encryptedBytesToWrite() + socket->bytesToWrite() < (1 << 20) &&
               written_ < (512LL << 20) && socket->state() == QAbstractSocket::ConnectedState)
            socket->write(frames.data(), static_cast<qint64>(frames.size()));
    }
    QSslServer server_;
    long long written_ = 0;
};

// A server of HTTP/2 frames without end (frames the library passes over unseen) does not hold the try:
// HTTP/2 is not asked for, and the answer it gives in its place cannot be read. The server gets no
// further than the buffers on the way.
TEST(Fetch, AServerOfEndlessHttp2FramesEndsTheTry) {
    platform::EnsureApplication();  // before the server's sockets
    EndlessFramesServer server;
    TempDir dir;
    std::ofstream(dir / "localhost.pem") << kLocalhostCertificate;
    FetchRequest o;
    o.maxBytes = 1 << 20;
    o.stallMs = 2000;
    o.certificates = dir / "localhost.pem";
    const auto r = Get(server.Url("/a.gif"), o);
    EXPECT_EQ(r.error, FetchError::Network) << r.description;
    EXPECT_EQ(r.description, "The server's answer for " + server.Url("/a.gif") + " could not be read.");
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_LT(server.written(), 16LL << 20);
}

// The longest the calling thread's event loop went without running a timer of 10 ms, from its making
// to the question.
class LoopWatch {
public:
    LoopWatch() {
        since_.start();
        tick_.setInterval(10);
        QObject::connect(&tick_, &QTimer::timeout, [this] { Mark(); });
        tick_.start();
    }
    qint64 LongestGapMs() {
        Mark();
        return longest_;
    }

private:
    void Mark() { longest_ = std::max(longest_, since_.restart()); }
    QElapsedTimer since_;
    QTimer tick_;
    qint64 longest_ = 0;
};

// A TLS server that sends session tickets without end, faster than the client takes them: the TLS
// library takes ticket after ticket inside one read while the socket holds bytes, and no callback of
// the download's runs. The try ends at the bound all the same, the window's event loop running all
// along, and the server gets no further than the bound and what the buffers on the way hold.
TEST(Fetch, TicketsWithoutEndEndTheTryAtTheBoundWhileTheEventLoopRuns) {
    platform::EnsureApplication();
    TicketFloodServer server(kLocalhostCertificate, kLocalhostKey, 48LL << 20);
    TempDir dir;
    std::ofstream(dir / "localhost.pem") << kLocalhostCertificate;
    FetchRequest o;
    o.maxBytes = 1 << 20;  // a bound of 3 MB
    o.certificates = dir / "localhost.pem";
    LoopWatch loop;
    const auto r = Get(server.Url("/a.gif"), o);
    EXPECT_EQ(r.error, FetchError::TooLarge) << r.description;
    EXPECT_EQ(r.description,
              "For " + server.Url("/a.gif") + ", the server sent more than a file of at most 1048576 bytes may take.");
    EXPECT_LT(server.Sent(), 24LL << 20);
    EXPECT_LT(loop.LongestGapMs(), 1000);
}

TEST(Fetch, FollowsABoundedRedirect) {
    LoopbackServer server;
    server.Set("/old/a.png", {.status = 301, .location = "/new/a.png"});
    server.Set("/new/a.png", {.body = "PNG"});
    const auto r = Get(server.Base() + "/old/a.png");
    ASSERT_TRUE(r.ok()) << r.description;
    EXPECT_EQ(r.bytes, "PNG");
    EXPECT_EQ(r.address, server.Base() + "/new/a.png");
}

// The cap holds as bytes arrive: an endless chunked body ends as too large once the cap is
// passed, and the server gets no further than the cap and what the buffers on the way hold.
TEST(Fetch, AnEndlessChunkedBodyStopsAtTheCap) {
    LoopbackServer server;
    server.Set("/endless.gif", {.endless = true});
    FetchRequest o;
    o.maxBytes = 1 << 20;
    const auto r = Get(server.Base() + "/endless.gif", o);
    EXPECT_EQ(r.error, FetchError::TooLarge) << r.description;
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_LT(server.BodyBytesSent(), 16LL << 20);
}

// What a try reads from the server is bounded, whatever the bytes are for: bytes after a whole
// compressed body, empty gzip members that add nothing to the file, a chunk's size line that never
// ends, the body of a redirect. Each ends the try as too large, saying that the server sent more than
// a file of the cap may take (the file itself is not larger), and the server gets no further than the
// bound and what the buffers on the way hold.
TEST(Fetch, NothingIsReadFromTheServerWithoutEnd) {
    const std::string picture = Picture();
    std::string members;
    for (int i = 0; i < 3000; ++i) members += Gzip("");
    struct Case {
        const char* name;
        Route route;
    } cases[] = {
        {"a whole gzip body, then bytes without end",
         {.raw = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + Gzip(picture),
          .endlessLine = std::string(65536, 'g')}},
        {"empty gzip members without end",
         {.raw = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n", .endlessLine = members}},
        {"a chunk's size line without end",
         {.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10;",
          .endlessLine = std::string(65536, 'x')}},
        {"a redirect's body without end",
         {.raw = "HTTP/1.1 302 Found\r\nLocation: /a.gif\r\nTransfer-Encoding: chunked\r\n\r\n",
          .endlessLine = "10000\r\n" + std::string(0x10000, 'r') + "\r\n"}},
    };
    LoopbackServer server;
    server.Set("/a.gif", {.body = picture});
    FetchRequest o;
    o.maxBytes = 1 << 20;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/" + std::to_string(++n) + ".gif";
        server.Set(path, c.route);
        const long long before = server.BodyBytesSent();
        const auto r = Get(server.Base() + path, o);
        EXPECT_EQ(r.error, FetchError::TooLarge) << r.description;
        EXPECT_EQ(r.description, "For " + server.Base() + path +
                                     ", the server sent more than a file of at most 1048576 bytes may take.");
        EXPECT_TRUE(r.bytes.empty()) << r.bytes.size() << " bytes";
        EXPECT_LT(server.BodyBytesSent() - before, 16LL << 20);
    }
    EXPECT_EQ(server.Hits("/a.gif"), 0);
}

// Redirects one after another on one connection are weighed as they come in, not once the library's
// turn is over: the try ends within the redirect that passes the bound, and the next is never asked.
TEST(Fetch, RedirectsOnOneConnectionEndAtTheBound) {
    LoopbackServer server(200, Connections::Kept);
    for (int i = 0; i < 5; ++i)
        server.Set("/r" + std::to_string(i) + ".gif", {.status = 302,
                                                       .body = std::string(450 * 1024, 'r'),
                                                       .location = "/r" + std::to_string(i + 1) + ".gif",
                                                       .framing = Framing::Chunked});
    server.Set("/r5.gif", {.body = Picture()});
    FetchRequest o;
    o.maxBytes = 64 * 1024;  // a bound of 1152 KB, passed within the third answer
    const auto r = Get(server.Base() + "/r0.gif", o);
    EXPECT_EQ(r.error, FetchError::TooLarge) << r.description;
    EXPECT_EQ(r.description,
              "For " + server.Base() +
                  "/r2.gif, the server sent more than a file of at most 65536 bytes may take.");
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/r0.gif", "/r1.gif", "/r2.gif"}));
    EXPECT_EQ(server.ConnectionsAccepted(), 1);
}

// The floor is kept over the last stall period as a whole, whatever the bytes carry and however they
// are spread: bursts far apart that bring less than 1 KB a second end the try, though no silence lasts
// a period; header lines that come above the floor do not, however long the head takes.
TEST(Fetch, TheFloorHoldsOverTheLastStallPeriod) {
    const std::string picture = Picture();
    const std::string burst(6000, 'b');
    std::vector<std::string> slowHead = {"HTTP/1.1 200 OK\r\n"};
    for (int i = 0; i < 125; ++i) slowHead.push_back("X-Slow: " + std::string(90, 's') + "\r\n");
    slowHead.push_back("Content-Length: " + std::to_string(picture.size()) + "\r\n\r\n" + picture);
    struct Case {
        const char* name;
        Route route;
        int stallMs;
        FetchError error;
    } cases[] = {
        {"6000 bytes every 6 s, a body of 10 MB declared",
         {.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n" + burst, burst, burst, burst},
          .pieceMs = 6000},
         6500,
         FetchError::Stalled},
        {"header lines at 5 KB a second for 2.5 s",
         {.pieces = slowHead, .pieceMs = 20},
         1000,
         FetchError::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;  // each its own: a server answers one connection at a time
        const std::string address = server.Base() + "/a.gif";
        server.Set("/a.gif", c.route);
        FetchRequest o;
        o.stallMs = c.stallMs;
        const auto r = Get(address, o);
        EXPECT_EQ(r.error, c.error) << r.description;
        if (c.error == FetchError::None) {
            EXPECT_EQ(r.bytes, picture);
        } else {
            EXPECT_EQ(r.description, "For " + address + ", the server sent next to nothing for longer than " +
                                         std::to_string(c.stallMs) + " ms.");
            EXPECT_EQ(r.status, 200);
            EXPECT_TRUE(r.bytes.empty());
        }
    }
}

// Runs `f` as the program runs a handler: inside the event loop's delivery of an event, where
// anything left to the event loop waits until the handler has returned.
void AsAHandler(const std::function<void()>& f) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        f();
        loop.quit();
    });
    loop.exec();
}

// A load retries a failed picture within its handler: what each try held is given back when it ends,
// so more tries of an endless body take no more memory than one.
TEST(Fetch, EachFailedTryOfAnEndlessBodyGivesBackItsMemory) {
#ifdef KELVO_SANITIZE
    GTEST_SKIP() << "the address checker holds freed memory back to catch its later use";
#endif
    platform::EnsureApplication();
    LoopbackServer server;
    server.Set("/endless.gif", {.endless = true});
    FetchRequest o;
    o.maxBytes = 16 << 20;
    std::vector<long> resident;
    AsAHandler([&] {
        for (int attempt = 1; attempt <= 5; ++attempt) {
            const auto r = Get(server.Base() + "/endless.gif", o);
            EXPECT_EQ(r.error, FetchError::TooLarge) << r.description;
            resident.push_back(ResidentBytes());
        }
    });
    ASSERT_EQ(resident.size(), 5u);
    EXPECT_LT(resident[4] - resident[0], static_cast<long>(o.maxBytes / 2))
        << (resident[0] >> 20) << " MB after the first try, " << (resident[4] >> 20) << " MB after the fifth";
}

// No deadline while bytes arrive above the floor: a server that sends its body in pieces, a pause
// shorter than the stall limit between them, is read to the end however long that takes; one that stops
// sending ends the try once the stall limit has passed.
TEST(Fetch, AStalledServerEndsTheTryButASlowSteadyOneIsRead) {
    const std::string picture = Picture();
    std::string big;
    for (int i = 0; i < 10; ++i) big += picture;
    LoopbackServer server;
    server.Set("/slow.gif", {.body = big, .trickleMs = 300});
    server.Set("/held.gif", {.body = picture, .holdAt = 500});
    FetchRequest o;
    o.stallMs = 1000;
    const auto slow = Get(server.Base() + "/slow.gif", o);
    ASSERT_TRUE(slow.ok()) << slow.description;
    EXPECT_EQ(slow.bytes, big);
    const auto held = Get(server.Base() + "/held.gif", o);
    EXPECT_EQ(held.error, FetchError::Stalled) << held.description;
    EXPECT_TRUE(held.bytes.empty());
}

// Bytes that come, but slower than the floor, end the try as a silence does, in the same words, with
// the status and the address of the answer under way: a body a byte at a time, header lines a byte at
// a time, the body of a redirect a byte at a time. None is ever silent for the stall limit.
TEST(Fetch, ATrickleEndsTheTryAsASilenceDoes) {
    struct Case {
        const char* name;
        Route route;
        int status;
    } cases[] = {
        {"a body",
         {.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", .endlessLine = "b", .dripMs = 200},
         200},
        {"header lines", {.raw = "HTTP/1.1 200 OK\r\n", .endlessLine = "X-Slow: s\r\n", .dripMs = 50}, 200},
        {"a redirect's body",
         {.raw = "HTTP/1.1 302 Found\r\nLocation: /a.gif\r\nContent-Length: 100000\r\n\r\n",
          .endlessLine = "r",
          .dripMs = 200},
         302},
    };
    LoopbackServer server;
    server.Set("/a.gif", {.body = Picture()});
    FetchRequest o;
    o.stallMs = 1000;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string address = server.Base() + "/" + std::to_string(++n) + ".gif";
        server.Set(address.substr(server.Base().size()), c.route);
        const auto r = Get(address, o);
        EXPECT_EQ(r.error, FetchError::Stalled) << r.description;
        EXPECT_EQ(r.description,
                  "For " + address + ", the server sent next to nothing for longer than 1000 ms.");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.address, address);
        EXPECT_TRUE(r.bytes.empty());
    }
    EXPECT_EQ(server.Hits("/a.gif"), 0);
}

// Sets environment variables for one scope (an empty value unsets), then puts back what was there.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::string>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            Put(name, value.empty() ? std::nullopt : std::optional<std::string>(value));
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) Put(name, value);
    }

private:
    static void Put(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// The proxy the environment names carries the requests, but for the hosts no_proxy names.
TEST(Fetch, GoesThroughTheProxyTheEnvironmentNames) {
    LoopbackServer proxy, origin;
    proxy.Set("http://pictures.invalid/a.gif", {.body = "GIF87a"});
    origin.Set("/b.gif", {.body = "GIF89a"});
    const ScopedEnvironment environment({{"http_proxy", proxy.Base()}, {"no_proxy", "127.0.0.1"}});

    const auto proxied = Get("http://pictures.invalid/a.gif");
    ASSERT_TRUE(proxied.ok()) << proxied.description;
    EXPECT_EQ(proxied.bytes, "GIF87a");
    ASSERT_EQ(proxy.RequestHeads().size(), 1u);
    EXPECT_EQ(proxy.RequestHeads()[0].substr(0, proxy.RequestHeads()[0].find("\r\n")),
              "GET http://pictures.invalid/a.gif HTTP/1.1");

    const auto direct = Get(origin.Base() + "/b.gif");
    ASSERT_TRUE(direct.ok()) << direct.description;
    EXPECT_EQ(direct.bytes, "GIF89a");
    EXPECT_EQ(origin.Hits("/b.gif"), 1);
    EXPECT_EQ(proxy.RequestHeads().size(), 1u);
}

// A proxy in the way of an https address that will not open the tunnel, or whose answer never ends:
// the try ends at the proxy's answer, in the program's words, its body never read (the library reads
// a proxy's answer a byte at a time, and would hold the event loop while it lasts).
TEST(Fetch, AProxyThatWillNotTunnelEndsTheTryAtItsAnswer) {
    const std::string address = "https://pictures.invalid/a.gif";
    struct Case {
        const char* name;
        Route route;
        int status;
        std::string description;
    } cases[] = {
        {"407 and a body without end",
         {.raw = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"kelvo\"\r\n"
                 "Content-Length: 10000000000\r\n\r\n",
          .endlessLine = std::string(65536, 'p')},
         407,
         "The proxy answered 407 for " + address + ", not a connection to the server."},
        {"502 without a body",
         {.raw = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n"},
         502,
         "The proxy answered 502 for " + address + ", not a connection to the server."},
        {"200 and head lines without end",
         {.raw = "HTTP/1.1 200 Connection established\r\n",
          .endlessLine = "X-Proxy: " + std::string(90, 'h') + "\r\n"},
         0,
         "The proxy's answer for " + address + " could not be read."},
    };
    LoopbackServer proxy;
    const ScopedEnvironment environment({{"https_proxy", proxy.Base()},
                                         {"HTTPS_PROXY", ""},
                                         {"all_proxy", ""},
                                         {"ALL_PROXY", ""},
                                         {"no_proxy", ""},
                                         {"NO_PROXY", ""}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        proxy.Set("pictures.invalid:443", c.route);
        const long long before = proxy.BodyBytesSent();
        const auto r = Get(address);
        EXPECT_EQ(r.error, FetchError::Network) << r.description;
        EXPECT_EQ(r.description, c.description);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.bytes.empty());
        EXPECT_LT(proxy.BodyBytesSent() - before, 16LL << 20);
    }
    EXPECT_EQ(proxy.Hits("pictures.invalid:443"), 3);
}

// A plain TCP server on 127.0.0.1, one connection at a time: after each read from the client it sends
// the next of its replies, and once they are all sent it closes the connection. Stands for a proxy
// whose replies are fixed bytes.
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<std::string> replies) : replies_(std::move(replies)) {
        fd_ = ListenOnLoopback(port_, 4);
        if (fd_ < 0) return;
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    void Serve() {
        for (int c; (c = NextConnection(fd_, stop_)) >= 0;) {
            for (const std::string& reply : replies_)
                if (!ReadSome(c) || ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) break;
            ::close(c);
        }
    }
    bool ReadSome(int c) {
        char buf[4096];
        while (!stop_) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) return ::recv(c, buf, sizeof buf, 0) > 0;
        }
        return false;
    }
    std::vector<std::string> replies_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Where the proxy in the way fails (its certificate, its answer to the tunnel, its SOCKS reply), the
// words say it is the proxy, not the server, and never show the login the proxy's address holds.
TEST(Fetch, WhereTheProxyFailsTheWordsSaySo) {
    platform::EnsureApplication();  // before the TLS proxy's sockets
    const std::string address = "https://pictures.invalid/a.gif";
    TlsServer tlsProxy("");
    LoopbackServer httpProxy;
    httpProxy.Set("pictures.invalid:443", {.raw = "HTTP/1.1 100 Continue\r\n\r\n"});
    LoopbackServer loneCrProxy;
    loneCrProxy.Set("pictures.invalid:443",
                    {.raw = "HTTP/1.1 200 Connection established\rX-Hidden: 1\r\n\r\n"});
    ScriptedServer silentProxy({""});
    ScriptedServer socksGarbage({"HTTP/1.1 400 Bad Request\r\n\r\n"});
    ScriptedServer socksRefusing(
        {std::string("\x05\x00", 2), std::string("\x05\x05\x00\x01\0\0\0\0\0\0", 10)});
    struct Case {
        const char* name;
        std::string proxy;
        std::string description;
    } cases[] = {
        {"an https proxy whose certificate cannot be verified",
         "https://kelvo:secret@localhost:" +
             tlsProxy.Url("").substr(std::string("https://localhost:").size()),
         "The proxy's certificate for " + address + " could not be verified."},
        {"a proxy answering the tunnel with 100 Continue",
         "http://kelvo:secret@" + httpProxy.Base().substr(7),
         "The proxy's answer for " + address + " could not be read."},
        {"a proxy's answer with a lone CR", "http://kelvo:secret@" + loneCrProxy.Base().substr(7),
         "The proxy's answer for " + address + " could not be read."},
        {"a proxy closing the connection without an answer to the tunnel",
         "http://kelvo:secret@" + silentProxy.HostAndPort(),
         "The proxy's answer for " + address + " could not be read."},
        {"a SOCKS proxy replying with bytes of another protocol",
         "socks5h://kelvo:secret@" + socksGarbage.HostAndPort(),
         "The SOCKS proxy's reply for " + address + " could not be read."},
        {"a SOCKS proxy refusing the connection", "socks5h://kelvo:secret@" + socksRefusing.HostAndPort(),
         "The SOCKS proxy refused the connection for " + address + "."},
    };
    FetchRequest o;
    o.stallMs = 5000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnvironment environment({{"https_proxy", c.proxy},
                                             {"HTTPS_PROXY", ""},
                                             {"all_proxy", ""},
                                             {"ALL_PROXY", ""},
                                             {"no_proxy", ""},
                                             {"NO_PROXY", ""}});
        const auto r = Get(address, o);
        EXPECT_EQ(r.error, FetchError::Network) << r.description;
        EXPECT_EQ(r.description, c.description);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.bytes.empty());
    }
}

// A user name and password in the address reach no message, nor the address the result names.
// A SOCKS proxy reached through a Unix socket, as a local privacy proxy offers one: what comes
// through it is counted as through any other road, so an answer without end ends at the bound, and a
// slow picture that keeps coming is read whole, never called stalled.
TEST(Fetch, ThroughASocksProxyOnAUnixSocketEveryByteCounts) {
    std::string picture;
    for (int i = 0; i < 10; ++i) picture += Picture();
    const std::string endless = "For http://pictures.invalid/endless.gif, the server sent more than a file of at "
                                "most 1048576 bytes may take.";
    struct Case {
        const char* name;
        std::string path;
        Route route;
        int stallMs;
        FetchError error;
        std::string description;
    } cases[] = {
        {"a whole gzip body, then bytes without end",
         "/endless.gif",
         {.raw = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + Gzip(picture),
          .endlessLine = std::string(65536, 'g')},
         30000,
         FetchError::TooLarge,
         endless},
        {"a picture in ten pieces, 150 ms apart",
         "/slow.gif",
         {.body = picture, .trickleMs = 150},
         600,
         FetchError::None,
         ""},
    };
    LoopbackServer server;
    TempDir dir;
    UnixSocksProxy proxy(dir / "socks", server.Port());
    const ScopedEnvironment environment({{"all_proxy", proxy.Address()},
                                         {"ALL_PROXY", ""},
                                         {"http_proxy", ""},
                                         {"https_proxy", ""},
                                         {"HTTPS_PROXY", ""},
                                         {"no_proxy", ""},
                                         {"NO_PROXY", ""}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Set(c.path, c.route);
        FetchRequest o;
        o.maxBytes = 1 << 20;
        o.stallMs = c.stallMs;
        const long long before = server.BodyBytesSent();
        const auto r = Get("http://pictures.invalid" + c.path, o);
        EXPECT_EQ(r.error, c.error) << r.description;
        EXPECT_EQ(r.description, c.description);
        EXPECT_TRUE(r.bytes == (c.error == FetchError::None ? picture : "")) << r.bytes.size() << " bytes";
        EXPECT_LT(server.BodyBytesSent() - before, 16LL << 20);
    }
    EXPECT_EQ(proxy.Connections(), 2);
}

TEST(Fetch, NoMessageNamesTheUserOrPassword) {
    LoopbackServer server;
    const std::string port = server.Base().substr(server.Base().rfind(':') + 1);
    for (const std::string& address : {"http://kelvo:secret@127.0.0.1:" + port + "/gone@2x.gif",
                                       std::string("http://kelvo:secret@127.0.0.1:1/a.gif")}) {
        SCOPED_TRACE(address);
        const auto r = Get(address);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.description.empty());
        for (const std::string& text : {r.description, r.address}) {
            EXPECT_EQ(text.find("secret"), std::string::npos) << text;
            EXPECT_EQ(text.find("kelvo"), std::string::npos) << text;
        }
    }
    EXPECT_EQ(Get("http://kelvo:secret@127.0.0.1:" + port + "/gone@2x.gif").address,
              server.Base() + "/gone@2x.gif");
}

// A login that holds a NUL once decoded is refused in the program's words before anything is sent,
// never sent as the part before the NUL.
TEST(Fetch, ALoginHoldingANulIsRefusedBeforeAnythingIsSent) {
    LoopbackServer server;
    server.Set("/a.gif", {.body = "GIF89a"});
    for (const std::string login : {"a%00b:pw", "ab:p%00w", "%00"}) {
        SCOPED_TRACE(login);
        const auto r = Get("http://" + login + "@" + server.Base().substr(7) + "/a.gif");
        EXPECT_EQ(r.error, FetchError::BadAddress);
        EXPECT_EQ(r.description, "The user name or password in the address of " + server.Base() +
                                     "/a.gif holds a NUL character (%00), which cannot be sent; nothing was "
                                     "asked of the server.");
        EXPECT_TRUE(r.bytes.empty());
    }
    EXPECT_TRUE(server.RequestHeads().empty());
}

// Cancel ends a try that waits for a server that never answers, long before the stall limit.
TEST(Fetch, CancelEndsTheWaitForAServerThatNeverAnswers) {
    LoopbackServer server;
    server.Set("/never.gif", {.body = "late", .stallMs = 600000});
    FetchRequest o;
    o.stallMs = 600000;
    const auto r = Get(server.Base() + "/never.gif", o, [&] { return server.Hits("/never.gif") > 0; });
    EXPECT_EQ(r.error, FetchError::Cancelled) << r.description;
    EXPECT_TRUE(r.bytes.empty());
}

}  // namespace
}  // namespace kelvo::test

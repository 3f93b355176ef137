// The platform's web download against a loopback server: what it keeps, and every way a try
// ends without bytes.

#include <gtest/gtest.h>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include "platform/events.h"
#include "platform/http_get.h"
#include "reader/loopback_server.h"

namespace kelvo::test {
namespace {

using platform::HttpError;
using platform::HttpGet;
using platform::HttpGetOptions;

TEST(HttpGet, ReturnsTheBodyAndReportsProgress) {
    LoopbackServer server;
    server.Set("/a.jpg", {.body = std::string(100000, 'x')});
    HttpGetOptions o;
    std::int64_t lastReceived = 0, lastTotal = 0;
    o.progress = [&](std::int64_t r, std::int64_t t) {
        lastReceived = r;
        lastTotal = t;
    };
    const auto r = HttpGet(server.Base() + "/a.jpg", o);
    ASSERT_TRUE(r.ok()) << r.description;
    EXPECT_EQ(r.bytes, std::string(100000, 'x'));
    EXPECT_EQ(lastReceived, 100000);
    EXPECT_EQ(lastTotal, 100000);
}

TEST(HttpGet, SendsBlanksAsPercent20) {
    LoopbackServer server;
    server.Set("/my%20tile.gif", {.body = "GIF"});
    const auto r = HttpGet(server.Base() + "/my tile.gif");
    ASSERT_TRUE(r.ok()) << r.description;
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/my%20tile.gif"});
}

TEST(HttpGet, FailuresKeepNoBytes) {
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
        HttpError error;
    } cases[] = {
        {"file:///etc/passwd", HttpError::BadAddress},
        {"ftp://127.0.0.1/x.jpg", HttpError::BadAddress},
        {"javascript:alert(1)", HttpError::BadAddress},
        {server.Base() + "/big.jpg", HttpError::TooLarge},
        {server.Base() + "/claims.jpg", HttpError::TooLarge},
        {server.Base() + "/loop", HttpError::Redirects},
        {server.Base() + "/tofile", HttpError::BadAddress},
        {server.Base() + "/gone.jpg", HttpError::Status},
        {server.Base() + "/cut.jpg", HttpError::Network},
        {server.Base() + "/stall.jpg", HttpError::Timeout},  // last: it holds the server up
    };
    HttpGetOptions o;
    o.timeoutMs = 500;
    o.maxBytes = 4096;
    o.maxRedirects = 3;
    for (const auto& c : cases) {
        const auto r = HttpGet(c.url, o);
        EXPECT_EQ(r.error, c.error) << c.url << ": " << r.description;
        EXPECT_TRUE(r.bytes.empty()) << c.url;
        EXPECT_FALSE(r.description.empty()) << c.url;
    }
    EXPECT_EQ(server.Hits("/loop"), 4);  // the first request and three redirects
}

// A body counts only when whole, however the server frames and codes it: a server may send gzip or
// deflate though the file was asked for as it is, and a compressed body is whole only when its stream
// ends, also where the close alone ends the transfer.
TEST(HttpGet, ABodyCountsOnlyWhenWholeWhateverItsCoding) {
    std::string picture;
    for (int i = 0; i < 2000; ++i) picture += static_cast<char>(i * i % 251);
    const std::string gzip = Gzip(picture);
    const auto half = static_cast<long long>(gzip.size() / 2);
    struct Case {
        const char* name;
        Route route;
        HttpError error;
    } cases[] = {
        {"gzip, whole", {.body = gzip, .coding = "gzip"}, HttpError::None},
        {"gzip, whole, chunked",
         {.body = gzip, .coding = "gzip", .framing = Framing::Chunked},
         HttpError::None},
        {"gzip, whole, closed", {.body = gzip, .coding = "gzip", .framing = Framing::Close}, HttpError::None},
        {"deflate, whole", {.body = Gzip(picture, MAX_WBITS), .coding = "Deflate"}, HttpError::None},
        {"gzip, cut", {.body = gzip, .coding = "gzip", .cutAt = half}, HttpError::Network},
        {"gzip, cut, chunked",
         {.body = gzip, .coding = "gzip", .framing = Framing::Chunked, .cutAt = half},
         HttpError::Network},
        {"gzip, cut, closed",
         {.body = gzip, .coding = "gzip", .framing = Framing::Close, .cutAt = half},
         HttpError::Network},
        {"a coding not asked for nor read", {.body = picture, .coding = "br"}, HttpError::Network},
        {"gzip past the cap", {.body = Gzip(std::string(4097, 'z')), .coding = "gzip"}, HttpError::TooLarge},
    };
    LoopbackServer server;
    HttpGetOptions o;
    o.timeoutMs = 5000;
    o.maxBytes = 4096;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/" + std::to_string(++n) + ".jpg";
        server.Set(path, c.route);
        const auto r = HttpGet(server.Base() + path, o);
        EXPECT_EQ(r.error, c.error) << r.description;
        if (c.error == HttpError::None) {
            EXPECT_EQ(r.bytes, picture);
        } else {
            EXPECT_TRUE(r.bytes.empty());
            EXPECT_FALSE(r.description.empty());
        }
    }
}

// A body sent in chunks is whole only with its last, empty chunk: a connection closed before it
// fails the try. Whether the close reaches the client apart from the last chunk sent or with it varies
// from read to read, so the cut body is read many times.
TEST(HttpGet, AChunkedBodyCutBeforeItsLastChunkFailsEveryTime) {
    std::string picture;
    for (int i = 0; i < 3500; ++i) picture += static_cast<char>(i * 7 % 256);
    LoopbackServer server;
    server.Set("/whole.jpg", {.body = picture, .framing = Framing::Chunked});
    server.Set("/cut.jpg", {.body = picture, .framing = Framing::Chunked, .cutAt = 2000});
    HttpGetOptions o;
    o.timeoutMs = 5000;
    const auto whole = HttpGet(server.Base() + "/whole.jpg", o);
    ASSERT_TRUE(whole.ok()) << whole.description;
    EXPECT_EQ(whole.bytes, picture);
    for (int read = 1; read <= 24; ++read) {
        const auto r = HttpGet(server.Base() + "/cut.jpg", o);
        EXPECT_EQ(r.error, HttpError::Network) << "read " << read << ": " << r.description;
        EXPECT_TRUE(r.bytes.empty()) << "read " << read;
    }
}

// The file is asked for as it is, on a connection the server closes; an answer that cannot be read as
// HTTP/1.x, or whose head passes its limit, is a failed try.
TEST(HttpGet, AsksForTheFileAsItIsAndTakesOnlyAnAnswerItCanRead) {
    LoopbackServer server;
    server.Set("/a.gif", {.body = "GIF"});
    server.Set("/huge-head.gif", {.body = "GIF", .extraHead = "X-Big: " + std::string(100000, 'h') + "\r\n"});
    server.Set("/coded.gif", {.body = "GIF", .extraHead = "Transfer-Encoding: gzip\r\n"});
    const auto r = HttpGet(server.Base() + "/a.gif");
    ASSERT_TRUE(r.ok()) << r.description;
    EXPECT_EQ(r.bytes, "GIF");
    const std::string port = server.Base().substr(server.Base().rfind(':') + 1);
    EXPECT_EQ(server.RequestHeads(),
              std::vector<std::string>{"GET /a.gif HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                       "\r\nUser-Agent: Mozilla/5.0\r\nAccept-Encoding: "
                                       "identity\r\nConnection: close"});
    for (const char* path : {"/huge-head.gif", "/coded.gif"}) {
        const auto failed = HttpGet(server.Base() + path);
        EXPECT_EQ(failed.error, HttpError::Network) << path << ": " << failed.description;
        EXPECT_TRUE(failed.bytes.empty()) << path;
    }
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

// https goes over TLS with the default, verifying configuration: the test's self-signed certificate is
// refused before any request, and taken once the process trusts it.
TEST(HttpGet, HttpsIsReadOnlyFromAServerItCanVerify) {
    platform::EnsureApplication();  // before the server's sockets
    ASSERT_TRUE(QSslSocket::supportsSsl());
    TlsServer server("GIF89a");
    HttpGetOptions o;
    o.timeoutMs = 5000;
    const auto refused = HttpGet(server.Url("/a.gif"), o);
    EXPECT_EQ(refused.error, HttpError::Network) << refused.description;
    EXPECT_NE(refused.description.find("SSL handshake failed"), std::string::npos) << refused.description;
    EXPECT_TRUE(refused.bytes.empty());
    EXPECT_EQ(server.requests(), 0);

    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(QSslCertificate(kLocalhostCertificate));
    QSslConfiguration::setDefaultConfiguration(trusting);
    const auto taken = HttpGet(server.Url("/a.gif"), o);
    QSslConfiguration::setDefaultConfiguration(before);
    ASSERT_TRUE(taken.ok()) << taken.description;
    EXPECT_EQ(taken.bytes, "GIF89a");
    EXPECT_EQ(server.requests(), 1);
}

TEST(HttpGet, FollowsABoundedRedirect) {
    LoopbackServer server;
    server.Set("/old/a.png", {.status = 301, .location = "/new/a.png"});
    server.Set("/new/a.png", {.body = "PNG"});
    const auto r = HttpGet(server.Base() + "/old/a.png");
    ASSERT_TRUE(r.ok()) << r.description;
    EXPECT_EQ(r.bytes, "PNG");
}

// The cap holds as bytes arrive: an endless chunked body ends as too large once the cap is
// passed, and the server gets no further than the cap and what the buffers on the way hold.
TEST(HttpGet, AnEndlessChunkedBodyStopsAtTheCap) {
    LoopbackServer server;
    server.Set("/endless.gif", {.endless = true});
    HttpGetOptions o;
    o.maxBytes = 1 << 20;
    const auto r = HttpGet(server.Base() + "/endless.gif", o);
    EXPECT_EQ(r.error, HttpError::TooLarge) << r.description;
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_LT(server.BodyBytesSent(), 16LL << 20);
}

// Cancel ends a try that waits for a server that never answers, long before its timeout.
TEST(HttpGet, CancelEndsTheWaitForAServerThatNeverAnswers) {
    LoopbackServer server;
    server.Set("/never.gif", {.body = "late", .stallMs = 600000});
    HttpGetOptions o;
    o.timeoutMs = 600000;
    o.cancelled = [&] { return server.Hits("/never.gif") > 0; };
    const auto r = HttpGet(server.Base() + "/never.gif", o);
    EXPECT_EQ(r.error, HttpError::Cancelled) << r.description;
    EXPECT_TRUE(r.bytes.empty());
}

}  // namespace
}  // namespace kelvo::test

#pragma once
// One HTTP/1.1 GET of our own, over Qt's sockets (QSslSocket for https, verified by Qt's default TLS
// configuration), its answer read by HttpResponseReader (http_response.h): a body counts only when its
// framing says it has ended, where Qt Network's own client takes a close during a chunked body for
// its end. The editor's downloads (http_module.cpp) and the download control use it.
//
// Asynchronous: the GET starts from the event loop once the object is made, and `done` is called once,
// from the event loop, with the outcome. Destroying the object ends the GET at any time without a call
// (also from inside `done` or `progress`). The request asks for the file as it is, on a connection of
// its own that the server closes: Host, User-Agent "Mozilla/5.0" (as Qt Network sent), Accept-Encoding
// "identity", Connection "close". Redirects are reported, not followed; the body is handed over as the
// server coded it (content_coding.h decodes it). No cookies, cache or credentials. The connection takes
// the proxy Qt's sockets take by default: the application's, none unless the program sets one.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kelvo::platform {

enum class HttpFetchError {
    None,
    Network,   // no answer, a broken or refused connection, a failed TLS handshake, a body cut short or
               // framed so that it cannot be read, a head past its limit
    TooLarge,  // the body passes maxBytes, or its declared length does
};

struct HttpFetchResult {
    HttpFetchError error = HttpFetchError::None;
    // Why it failed, in Qt Network's words where it had them ("Connection refused", "Connection closed",
    // "Host NAME not found", "SSL handshake failed: ..."); empty on success.
    QString errorText;
    int status = 0;  // 0 when no answer came
    QString reasonPhrase;
    // The Location of a redirect (301, 302, 303, 305, 307, 308), resolved against the address; empty
    // otherwise.
    QUrl redirect;
    QByteArray contentEncoding;
    // The whole body as sent, for a status below 400 that is no redirect; empty otherwise and on failure.
    std::string body;
};

struct HttpFetchOptions {
    std::size_t maxBytes = std::size_t(64) << 20;
    // Called as body bytes arrive (received, declared length or -1).
    std::function<void(std::int64_t, std::int64_t)> progress;
};

class HttpFetch {
public:
    // Starts the GET of `url` (http or https with a host, as the caller checked). A QCoreApplication
    // exists.
    HttpFetch(const QUrl& url, HttpFetchOptions options, std::function<void(HttpFetchResult)> done);
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    struct Connection;

private:
    Connection* connection_;  // deleted later by the event loop: it may be in one of its socket's signals
};

}  // namespace kelvo::platform

// The downloads over the platform's own HTTP client (http_client.h): a module of its own, loaded on the
// first download (http_module.h), so that the program does not load Qt Network and its libraries to
// start.

#include "platform/http_module.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>
#include <string_view>

#include "platform/content_coding.h"
#include "platform/http_client.h"

namespace kelvo::platform {

namespace {

bool WebScheme(const QUrl& url) {
    const QString s = url.scheme().toLower();
    return (s == "http" || s == "https") && !url.host().isEmpty();
}

HttpGetResult Failure(HttpError e, std::string description, int status = 0) {
    HttpGetResult r;
    r.error = e;
    r.status = status;
    r.description = std::move(description);
    return r;
}

// How often the caller's cancel question is asked while a request waits.
constexpr int kCancelPollMs = 50;

// What ended a request before its answer came.
enum class Stop { None, Timeout, Cancelled };

constexpr const char* kTooLarge = "The file is larger than allowed.";

// The file a good answer's whole body stands for, undoing a Content-Encoding the server used all the
// same; a compressed body whose stream does not end is cut short like one short of its length.
HttpGetResult Decoded(HttpFetchResult& answer, std::size_t maxBytes) {
    DecodedContent file = DecodeContent(answer.contentEncoding.toStdString(), answer.body, maxBytes);
    switch (file.outcome) {
        case ContentDecoding::Cut:
            return Failure(HttpError::Network, "The download ended before the whole file had arrived.",
                           answer.status);
        case ContentDecoding::TooLarge:
            return Failure(HttpError::TooLarge, kTooLarge, answer.status);
        case ContentDecoding::Unknown:
            return Failure(HttpError::Network, "The server sent the file in a coding that is not read.",
                           answer.status);
        case ContentDecoding::Whole:
            break;
    }
    HttpGetResult r;
    r.status = answer.status;
    r.bytes = std::move(file.bytes);
    return r;
}

// The answer turned into the result, the file kept only on success; `location` gets a redirect's target.
HttpGetResult Outcome(HttpFetchResult& answer, std::size_t maxBytes, QUrl& location) {
    switch (answer.error) {
        case HttpFetchError::Network:
            return Failure(HttpError::Network, answer.errorText.toStdString(), answer.status);
        case HttpFetchError::TooLarge:
            return Failure(HttpError::TooLarge, kTooLarge, answer.status);
        case HttpFetchError::None:
            break;
    }
    if (!answer.redirect.isEmpty()) {
        location = answer.redirect;
        HttpGetResult r;
        r.status = answer.status;
        return r;
    }
    if (answer.status < 200 || answer.status >= 300)
        return Failure(HttpError::Status, "The server answered " + std::to_string(answer.status) + ".",
                       answer.status);
    return Decoded(answer, maxBytes);
}

// One request without following redirects, waiting for its answer in an event loop.
HttpGetResult OneRequest(const QUrl& url, const HttpGetOptions& o, int remainingMs, QUrl& location) {
    std::optional<HttpFetchResult> answer;
    Stop stop = Stop::None;
    QEventLoop loop;
    auto fetch =
        std::make_unique<HttpFetch>(url, HttpFetchOptions{o.maxBytes, o.progress}, [&](HttpFetchResult r) {
            answer = std::move(r);
            loop.quit();
        });
    const auto end = [&](Stop why) {
        if (answer || stop != Stop::None) return;
        stop = why;
        fetch.reset();
        loop.quit();
    };
    QTimer timer, poll;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { end(Stop::Timeout); });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (o.cancelled && o.cancelled()) end(Stop::Cancelled);
    });
    timer.start(remainingMs > 0 ? remainingMs : 1);
    if (o.cancelled) poll.start(kCancelPollMs);
    if (!answer) loop.exec();
    timer.stop();
    poll.stop();
    fetch.reset();

    switch (stop) {
        case Stop::Timeout:
            return Failure(HttpError::Timeout, "The server did not answer in time.");
        case Stop::Cancelled:
            return Failure(HttpError::Cancelled, "The download was cancelled.");
        case Stop::None:
            break;
    }
    return Outcome(*answer, o.maxBytes, location);
}

HttpGetResult Get(const std::string& encodedUrl, const HttpGetOptions& options) {
    QUrl current = QUrl::fromEncoded(QByteArray::fromStdString(encodedUrl), QUrl::StrictMode);
    if (!current.isValid() || !WebScheme(current))
        return Failure(HttpError::BadAddress, "Only http and https addresses are downloaded.");
    QElapsedTimer clock;
    clock.start();
    for (int redirects = 0;; ++redirects) {
        const int remaining = options.timeoutMs - static_cast<int>(clock.elapsed());
        if (remaining <= 0) return Failure(HttpError::Timeout, "The server did not answer in time.");
        if (options.cancelled && options.cancelled())
            return Failure(HttpError::Cancelled, "The download was cancelled.");
        QUrl location;
        HttpGetResult r = OneRequest(current, options, remaining, location);
        if (!r.ok() || location.isEmpty()) return r;
        if (redirects >= options.maxRedirects)
            return Failure(HttpError::Redirects, "The server redirected too often.", r.status);
        if (!WebScheme(location))
            return Failure(HttpError::BadAddress,
                           "The server redirected to an address that is not http or https.", r.status);
        current = location;
    }
}

}  // namespace

}  // namespace kelvo::platform

extern "C" __attribute__((visibility("default"))) void KelvoHttpGet(
    const std::string& encodedUrl, const kelvo::platform::HttpGetOptions& options,
    kelvo::platform::HttpGetResult& result) {
    result = kelvo::platform::Get(encodedUrl, options);
}

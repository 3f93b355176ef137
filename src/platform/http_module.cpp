// The downloads over Qt Network: a module of its own, loaded on the first download
// (http_module.h), so that the program does not load Qt Network and its libraries to start.

#include "platform/http_module.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <string_view>

#include "platform/content_coding.h"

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

// Bytes the reply may hold before the body is read from it: a server that sends faster than the
// body is read waits in the socket instead of filling memory.
constexpr qint64 kReadBuffer = 256 * 1024;
// How often the caller's cancel question is asked while a request waits.
constexpr int kCancelPollMs = 50;

// What ended a request before its reply finished by itself.
enum class Stop { None, TooLarge, Timeout, Cancelled };

constexpr const char* kCut = "The download ended before the whole file had arrived.";

// The file a good reply's whole body stands for, undoing a Content-Encoding the server used all the
// same; a compressed body whose stream does not end is cut short like one short of its length.
HttpGetResult Decoded(const QNetworkReply& reply, const QByteArray& body, std::size_t maxBytes, int status) {
    DecodedContent file =
        DecodeContent(reply.rawHeader("Content-Encoding").toStdString(),
                      std::string_view(body.constData(), static_cast<std::size_t>(body.size())), maxBytes);
    switch (file.outcome) {
        case ContentDecoding::Cut:
            return Failure(HttpError::Network, kCut, status);
        case ContentDecoding::TooLarge:
            return Failure(HttpError::TooLarge, "The file is larger than allowed.", status);
        case ContentDecoding::Unknown:
            return Failure(HttpError::Network, "The server sent the file in a coding that is not read.",
                           status);
        case ContentDecoding::Whole:
            break;
    }
    HttpGetResult r;
    r.status = status;
    r.bytes = std::move(file.bytes);
    return r;
}

// The reply's status and error turned into the result, the file kept only on success.
HttpGetResult Outcome(QNetworkReply& reply, const QUrl& url, const QByteArray& body, std::size_t maxBytes,
                      QUrl& location) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        const QVariant target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (target.isValid()) {
            location = url.resolved(target.toUrl());
            HttpGetResult r;
            r.status = status;
            return r;
        }
    }
    const bool good = status >= 200 && status < 300;
    // A connection that broke after a good status is a failed try like one that never opened.
    if (reply.error() != QNetworkReply::NoError && (status == 0 || good))
        return Failure(HttpError::Network, reply.errorString().toStdString(), status);
    if (!good)
        return Failure(HttpError::Status, "The server answered " + std::to_string(status) + ".", status);
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && body.size() < length.toLongLong())
        return Failure(HttpError::Network, kCut, status);
    return Decoded(reply, body, maxBytes, status);
}

// One request without following redirects. `location` gets the redirect target of a 3xx.
HttpGetResult OneRequest(QNetworkAccessManager& net, const QUrl& url, const HttpGetOptions& o,
                         int remainingMs, QUrl& location) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Asked for as it is: Qt Network decodes a coding it asked for itself, and then takes a transfer
    // that breaks off for a whole one.
    request.setRawHeader("Accept-Encoding", kAcceptedContentCoding);
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    reply->setReadBufferSize(kReadBuffer);
    QByteArray body;
    Stop stop = Stop::None;
    QEventLoop loop;
    const auto end = [&](Stop why) {
        if (stop != Stop::None) return;
        stop = why;
        body.clear();
        reply->abort();
    };
    const auto take = [&] {
        if (stop != Stop::None) return;
        body += reply->read(static_cast<qint64>(o.maxBytes) + 1 - body.size());
        if (static_cast<std::size_t>(body.size()) > o.maxBytes) end(Stop::TooLarge);
    };
    QTimer timer, poll;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { end(Stop::Timeout); });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (o.cancelled && o.cancelled()) end(Stop::Cancelled);
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > static_cast<qint64>(o.maxBytes)) end(Stop::TooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) {
                         if (o.progress && stop == Stop::None) o.progress(received, total);
                     });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(remainingMs > 0 ? remainingMs : 1);
    if (o.cancelled) poll.start(kCancelPollMs);
    if (!reply->isFinished()) loop.exec();
    timer.stop();
    poll.stop();
    while (stop == Stop::None && reply->bytesAvailable() > 0) take();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (stop) {
        case Stop::TooLarge:
            return Failure(HttpError::TooLarge, "The file is larger than allowed.", status);
        case Stop::Timeout:
            return Failure(HttpError::Timeout, "The server did not answer in time.", status);
        case Stop::Cancelled:
            return Failure(HttpError::Cancelled, "The download was cancelled.", status);
        case Stop::None:
            break;
    }
    return Outcome(*reply, url, body, o.maxBytes, location);
}

HttpGetResult Get(const std::string& encodedUrl, const HttpGetOptions& options) {
    QUrl current = QUrl::fromEncoded(QByteArray::fromStdString(encodedUrl), QUrl::StrictMode);
    if (!current.isValid() || !WebScheme(current))
        return Failure(HttpError::BadAddress, "Only http and https addresses are downloaded.");
    QNetworkAccessManager net;
    QElapsedTimer clock;
    clock.start();
    for (int redirects = 0;; ++redirects) {
        const int remaining = options.timeoutMs - static_cast<int>(clock.elapsed());
        if (remaining <= 0) return Failure(HttpError::Timeout, "The server did not answer in time.");
        if (options.cancelled && options.cancelled())
            return Failure(HttpError::Cancelled, "The download was cancelled.");
        QUrl location;
        HttpGetResult r = OneRequest(net, current, options, remaining, location);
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

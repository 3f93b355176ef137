#include "platform/http_get.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "platform/events.h"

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

// One request without following redirects. `location` gets the redirect target of a 3xx.
HttpGetResult OneRequest(QNetworkAccessManager& net, const QUrl& url, const HttpGetOptions& o,
                         int remainingMs, QUrl& location) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    QByteArray body;
    bool tooLarge = false, timedOut = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > static_cast<qint64>(o.maxBytes)) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (static_cast<std::size_t>(body.size()) > o.maxBytes) {
            tooLarge = true;
            body.clear();
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) {
                         if (o.progress && !tooLarge) o.progress(received, total);
                     });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(remainingMs > 0 ? remainingMs : 1);
    if (!reply->isFinished()) loop.exec();
    timer.stop();
    if (!tooLarge && !timedOut) body += reply->readAll();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) return Failure(HttpError::TooLarge, "The file is larger than allowed.", status);
    if (timedOut) return Failure(HttpError::Timeout, "The server did not answer in time.", status);
    if (status >= 300 && status < 400) {
        const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (target.isValid()) {
            location = url.resolved(target.toUrl());
            HttpGetResult r;
            r.status = status;
            return r;
        }
    }
    if (reply->error() != QNetworkReply::NoError && status == 0)
        return Failure(HttpError::Network, reply->errorString().toStdString());
    if (status < 200 || status >= 300)
        return Failure(HttpError::Status, "The server answered " + std::to_string(status) + ".", status);
    HttpGetResult r;
    r.status = status;
    r.bytes.assign(body.constData(), static_cast<std::size_t>(body.size()));
    return r;
}

}  // namespace

std::string EncodeBlanksInUrl(const std::string& url) {
    std::string out;
    for (char c : url) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

HttpGetResult HttpGet(const std::string& url, const HttpGetOptions& options) {
    EnsureApplication();
    QUrl current = QUrl::fromEncoded(QByteArray::fromStdString(EncodeBlanksInUrl(url)), QUrl::StrictMode);
    if (!current.isValid() || !WebScheme(current))
        return Failure(HttpError::BadAddress, "Only http and https addresses are downloaded.");
    QNetworkAccessManager net;
    QElapsedTimer clock;
    clock.start();
    for (int redirects = 0;; ++redirects) {
        const int remaining = options.timeoutMs - static_cast<int>(clock.elapsed());
        if (remaining <= 0) return Failure(HttpError::Timeout, "The server did not answer in time.");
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

}  // namespace kelvo::platform

#include "picture_downloader.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string_view>

#include "platform/content_coding.h"

namespace kelvo::download {

namespace {

std::atomic<int> g_instances{0};

// Property on a reply that names why the control itself ended it (limits, refused redirect).
constexpr const char* kAbortReason = "drovaneAbortReason";
// Bytes a reply may hold before the control reads them: a server that sends faster than the
// body is read waits in the socket instead of filling memory.
constexpr qint64 kReadBuffer = 256 * 1024;

// The body of one read as it arrives, and its cap; it lives and dies with its reply.
struct ReadBody : QObject {
    ReadBody(QObject* reply, std::int64_t maxBytes) : QObject(reply), cap(maxBytes) {}
    QByteArray bytes;
    std::int64_t cap;
};

// The 16-colour design face: a down arrow over a tray on a light ground.
QImage DesignPicture() {
    static const QRgb vga[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    enum : uint { Black = 0, Navy = 4, Silver = 7, Grey = 8, White = 15 };
    QImage img(kFaceWidthPx, kFaceHeightPx, QImage::Format_Indexed8);
    img.setColorTable(QList<QRgb>(std::begin(vga), std::end(vga)));
    img.fill(Silver);
    const int w = kFaceWidthPx, h = kFaceHeightPx, mid = w / 2;
    for (int x = 0; x < w; ++x) {
        img.setPixel(x, 0, White);
        img.setPixel(x, h - 1, Black);
    }
    for (int y = 0; y < h; ++y) {
        img.setPixel(0, y, White);
        img.setPixel(w - 1, y, Black);
    }
    for (int y = 5; y < 16; ++y)  // shaft
        for (int x = mid - 3; x <= mid + 3; ++x) img.setPixel(x, y, Navy);
    for (int y = 16; y < 25; ++y)  // head
        for (int x = mid - (24 - y); x <= mid + (24 - y); ++x) img.setPixel(x, y, Navy);
    for (int x = 6; x < w - 6; ++x) img.setPixel(x, 28, Grey);  // tray
    for (int y = 25; y < 29; ++y) {
        img.setPixel(6, y, Grey);
        img.setPixel(w - 7, y, Grey);
    }
    return img;
}

// The address a read may start from: http or https with a host; empty with *why set otherwise.
QUrl ReadableAddress(const std::string& text, QString* why) {
    const QUrl url(QString::fromStdString(text).trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        *why = "Invalid address: only http and https addresses with a host name are read.";
        return {};
    }
    return url;
}

std::string Message(std::int32_t number, const char* what, const QString& description) {
    return "Error " + std::to_string(number) + what + "\r\n" + description.toStdString();
}

class PictureDownloader final : public QWidget, public IPictureDownloader {
public:
    PictureDownloader() : picture_(DesignPicture()), network_(new QNetworkAccessManager(this)) {
        ++g_instances;
        setFixedSize(kFaceWidthPx, kFaceHeightPx);
    }
    ~PictureDownloader() override {
        // Abandoned reads end without message or event.
        for (QNetworkReply* r : network_->findChildren<QNetworkReply*>()) {
            r->disconnect();
            r->abort();
        }
        --g_instances;
    }

    QWidget* widget() const override { return const_cast<PictureDownloader*>(this); }
    PictureDownloaderSite& site() override { return site_; }
    PictureDownloaderEvents& events() override { return events_; }
    QImage Picture() const override { return picture_; }

    void Unload() override {
        if (raising_ > 0) {
            hide();
            deleteLater();
        } else {
            delete this;
        }
    }

    void DownloadPicture(const std::string& picture_url) override {
        QString why;
        const QUrl url = ReadableAddress(picture_url, &why);
        if (url.isEmpty()) {
            Show(Message(kErrBadAddress, " starting download.", why));
            return;
        }
        StartRead(url);
    }

protected:
    // The face: the picture at its own size, cut to the control.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, picture_);
    }
    // The host's size request is undone: the face keeps 39 x 35 pixels.
    void resizeEvent(QResizeEvent*) override {
        if (width() != kFaceWidthPx || height() != kFaceHeightPx) resize(kFaceWidthPx, kFaceHeightPx);
    }

private:
    // Redirects are followed here, hop by hop, so that each target is checked and counted; every hop
    // shares the one deadline of the read.
    void StartRead(const QUrl& url, int hops = 0, QDeadlineTimer deadline = {}) {
        const DownloadLimits limits = site_.Limits;
        if (hops == 0) deadline = QDeadlineTimer(limits.timeoutMs);
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Asked for as it is: Qt Network decodes a coding it asked for itself, and then takes a read
        // that breaks off for a whole one.
        request.setRawHeader("Accept-Encoding", platform::kAcceptedContentCoding);
        QNetworkReply* reply = network_->get(request);
        reply->setReadBufferSize(kReadBuffer);
        auto* body = new ReadBody(reply, limits.maxBytes);

        // The cap holds as bytes arrive, whatever the transfer encoding; a declared size past
        // it ends the read before any body.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] { TakeBody(reply, body); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, cap = limits.maxBytes](qint64, qint64 total) {
                             if (total > cap) AbortRead(reply, TooLarge(cap));
                         });
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [reply, ms = limits.timeoutMs] {
            AbortRead(reply, QString("The read took longer than %1 ms.").arg(ms));
        });
        timer->start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
        QObject::connect(reply, &QNetworkReply::finished, this,
                         [this, reply, body, hops, deadline] { Complete(reply, body, hops, deadline); });
    }

    static QString TooLarge(std::int64_t cap) {
        return QString("The picture is larger than %1 bytes.").arg(cap);
    }

    // Moves what has arrived into the read's body, at most one byte past the cap.
    static void TakeBody(QNetworkReply* reply, ReadBody* body) {
        if (!reply->property(kAbortReason).isNull()) return;
        body->bytes += reply->read(body->cap + 1 - body->bytes.size());
        if (body->bytes.size() > body->cap) {
            body->bytes.clear();
            AbortRead(reply, TooLarge(body->cap));
        }
    }

    // The next hop of a redirect, or why it is refused.
    bool FollowRedirect(QNetworkReply* reply, int hops, QDeadlineTimer deadline, QString* failure) {
        const QUrl to =
            reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        const QString scheme = to.scheme().toLower();
        if (hops >= site_.Limits.maxRedirects) {
            *failure =
                QString("The server redirected the read more than %1 times.").arg(site_.Limits.maxRedirects);
            return false;
        }
        if ((scheme != "http" && scheme != "https") || to.host().isEmpty()) {
            *failure = "The server redirected the read to an address that is not http or https.";
            return false;
        }
        StartRead(to, hops + 1, deadline);
        return true;
    }

    // The picture a whole body stands for, undoing a Content-Encoding the server used all the same; a
    // compressed body whose stream does not end fails the read like one short of its length.
    QByteArray Decoded(const QNetworkReply& reply, const QByteArray& body, QString* failure) const {
        const std::int64_t cap = site_.Limits.maxBytes;
        platform::DecodedContent picture =
            platform::DecodeContent(reply.rawHeader("Content-Encoding").toStdString(),
                                    std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                                    static_cast<std::size_t>(std::max<std::int64_t>(cap, 0)));
        switch (picture.outcome) {
            case platform::ContentDecoding::Cut:
                *failure = "The read ended before the whole picture had arrived.";
                return {};
            case platform::ContentDecoding::TooLarge:
                *failure = TooLarge(cap);
                return {};
            case platform::ContentDecoding::Unknown:
                *failure = "The server sent the picture in a coding that is not read.";
                return {};
            case platform::ContentDecoding::Whole:
                break;
        }
        return QByteArray::fromStdString(picture.bytes);
    }

    static void AbortRead(QNetworkReply* reply, const QString& reason) {
        if (reply->property(kAbortReason).isNull()) reply->setProperty(kAbortReason, reason);
        reply->abort();
    }

    // The read's result becomes the picture, or the reading-result message.
    void Complete(QNetworkReply* reply, ReadBody* body, int hops, QDeadlineTimer deadline) {
        reply->deleteLater();
        while (reply->property(kAbortReason).isNull() && reply->bytesAvailable() > 0) TakeBody(reply, body);
        QString failure = reply->property(kAbortReason).toString();
        if (failure.isEmpty() && reply->error() != QNetworkReply::NoError) failure = reply->errorString();
        if (failure.isEmpty() && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid() &&
            FollowRedirect(reply, hops, deadline, &failure))
            return;
        QByteArray data;
        if (failure.isEmpty()) data = Decoded(*reply, body->bytes, &failure);
        if (!failure.isEmpty()) {
            Show(Message(kErrDownloadFailed, " reading result.", failure));
            return;
        }
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        QImage picture;
        if (data.size() > site_.Limits.maxBytes || !reader.read(&picture) || picture.isNull()) {
            Show(Message(kErrInvalidPicture, " reading result.", "Invalid picture"));
            return;
        }
        picture_ = picture;
        update();
        Raise(events_.PictureReady);
    }

    void Show(const std::string& text) {
        if (site_.MsgBox)
            Raise([&] { site_.MsgBox(text); });
        else
            QMessageBox::information(this, "Drovane", QString::fromStdString(text).replace("\r\n", "\n"));
    }

    // Host code runs here; the control may be unloaded inside it, and nothing it throws may reach Qt.
    void Raise(const std::function<void()>& f) {
        if (!f) return;
        ++raising_;
        try {
            f();
        } catch (...) {}
        --raising_;
    }

    QImage picture_;
    QNetworkAccessManager* network_;
    PictureDownloaderSite site_;
    PictureDownloaderEvents events_;
    int raising_ = 0;
};

}  // namespace

IPictureDownloader* CreatePictureDownloader() { return new PictureDownloader(); }

int InstanceCount() { return g_instances.load(); }

}  // namespace kelvo::download

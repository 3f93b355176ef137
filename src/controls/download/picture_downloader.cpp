#include "picture_downloader.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include "platform/content_coding.h"
#include "platform/http_client.h"

namespace kelvo::download {

namespace {

std::atomic<int> g_instances{0};

// One read under way: its GET, the deadline it shares with the hops of its redirects, and the timer
// that ends it there.
struct Read : QObject {
    Read(QObject* control, QUrl address, int hop, QDeadlineTimer until)
        : QObject(control), url(std::move(address)), hops(hop), deadline(until) {}
    QUrl url;
    int hops;
    QDeadlineTimer deadline;
    std::unique_ptr<platform::HttpFetch> fetch;
    QTimer timer;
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
    PictureDownloader() : picture_(DesignPicture()) {
        ++g_instances;
        setFixedSize(kFaceWidthPx, kFaceHeightPx);
    }
    // Abandoned reads, children of the control, end with it without message or event.
    ~PictureDownloader() override { --g_instances; }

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
    // shares the one deadline of the read. The cap holds as bytes arrive, whatever the transfer encoding;
    // a declared size past it ends the read before any body.
    void StartRead(const QUrl& url, int hops = 0, QDeadlineTimer deadline = {}) {
        const DownloadLimits limits = site_.Limits;
        if (hops == 0) deadline = QDeadlineTimer(limits.timeoutMs);
        auto* read = new Read(this, url, hops, deadline);
        read->timer.setSingleShot(true);
        QObject::connect(&read->timer, &QTimer::timeout, read, [this, read, ms = limits.timeoutMs] {
            Fail(read, QString("The read took longer than %1 ms.").arg(ms));
        });
        read->timer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
        read->fetch = std::make_unique<platform::HttpFetch>(
            url,
            platform::HttpFetchOptions{static_cast<std::size_t>(std::max<std::int64_t>(limits.maxBytes, 0))},
            [this, read](platform::HttpFetchResult answer) { Complete(read, std::move(answer)); });
    }

    static QString TooLarge(std::int64_t cap) {
        return QString("The picture is larger than %1 bytes.").arg(cap);
    }

    // Ends a read: its GET, its timer, the object itself once the event loop has it.
    static void Finish(Read* read) {
        read->fetch.reset();
        read->timer.stop();
        read->deleteLater();
    }

    void Fail(Read* read, const QString& failure) {
        Finish(read);
        Show(Message(kErrDownloadFailed, " reading result.", failure));
    }

    // The next hop of a redirect, or why it is refused.
    bool FollowRedirect(const QUrl& to, int hops, QDeadlineTimer deadline, QString* failure) {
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
    QByteArray Decoded(const platform::HttpFetchResult& answer, QString* failure) const {
        const std::int64_t cap = site_.Limits.maxBytes;
        platform::DecodedContent picture =
            platform::DecodeContent(answer.contentEncoding.toStdString(), answer.body,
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

    // Why an answer gives no picture, in Qt Network's words where it had them; empty when it may.
    QString Failure(const Read& read, const platform::HttpFetchResult& answer) const {
        switch (answer.error) {
            case platform::HttpFetchError::Network:
                return answer.errorText;
            case platform::HttpFetchError::TooLarge:
                return TooLarge(site_.Limits.maxBytes);
            case platform::HttpFetchError::None:
                break;
        }
        if (answer.status >= 400)
            return QString("Error transferring %1 - server replied: %2")
                .arg(read.url.toString(), answer.reasonPhrase);
        return {};
    }

    // The read's answer becomes the picture, the next hop, or the reading-result message.
    void Complete(Read* read, platform::HttpFetchResult answer) {
        Finish(read);
        QString failure = Failure(*read, answer);
        if (failure.isEmpty() && !answer.redirect.isEmpty() &&
            FollowRedirect(answer.redirect, read->hops, read->deadline, &failure))
            return;
        QByteArray data;
        if (failure.isEmpty()) data = Decoded(answer, &failure);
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
    PictureDownloaderSite site_;
    PictureDownloaderEvents events_;
    int raising_ = 0;
};

}  // namespace

IPictureDownloader* CreatePictureDownloader() { return new PictureDownloader(); }

int InstanceCount() { return g_instances.load(); }

}  // namespace kelvo::download

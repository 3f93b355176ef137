#include "picture_downloader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "platform/net/fetch.h"

namespace kelvo::download {

namespace {

std::atomic<int> g_instances{0};

// One read under way, a child of its control, so that it ends with the control.
struct Read : QObject {
    explicit Read(QObject* control) : QObject(control) {}
    std::unique_ptr<platform::Fetch> fetch;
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

constexpr const char* kUnreadableAddress =
    "Invalid address: only http and https addresses with a host name are read.";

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
        const std::string address = QString::fromStdString(picture_url).trimmed().toStdString();
        if (!platform::IsWebAddress(address)) {
            Show(Message(kErrBadAddress, " starting download.", kUnreadableAddress));
            return;
        }
        StartRead(address);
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
    void StartRead(const std::string& address) {
        const DownloadLimits& limits = site_.Limits;
        platform::FetchRequest request;
        request.address = address;
        request.maxBytes = static_cast<std::size_t>(std::max<std::int64_t>(limits.maxBytes, 0));
        request.stallMs = limits.stallMs;
        request.maxRedirects = limits.maxRedirects;
        auto* read = new Read(this);
        read->fetch = std::make_unique<platform::Fetch>(
            std::move(request),
            [this, read](platform::FetchResult result) { Complete(read, std::move(result)); });
    }

    // Why a fetch gave no picture, for the reading-result message: the fetch's own sentence, or, for a
    // server's refusal, the host's words.
    QString Failure(const platform::FetchResult& result) const {
        if (result.error == platform::FetchError::Status && result.status >= 400)
            return QString("Error transferring %1 - server replied: %2")
                .arg(QString::fromStdString(result.address),
                     QString::fromStdString(result.reason.empty() ? std::to_string(result.status)
                                                                  : result.reason));
        return QString::fromStdString(result.description);
    }

    // The read's result becomes the picture, or the reading-result message.
    void Complete(Read* read, platform::FetchResult result) {
        delete read;
        if (!result.ok()) {
            Show(Message(kErrDownloadFailed, " reading result.", Failure(result)));
            return;
        }
        QByteArray data = QByteArray::fromStdString(result.bytes);
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        QImage picture;
        if (!reader.read(&picture) || picture.isNull()) {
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

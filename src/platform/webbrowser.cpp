#include "platform/webbrowser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include "platform/platform_p.h"

namespace kelvo::platform {

namespace {

// "file://" + a Windows-style path, or a bare path, to a file URL; other addresses unchanged.
QUrl AddressToUrl(const std::string& address) {
    QString a = ToQ(address);
    if (a.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QString path = a.mid(5);
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (path.startsWith(QLatin1String("//"))) path.remove(0, 1);
        return QUrl::fromLocalFile(path);
    }
    if (a.startsWith(QLatin1Char('/')) || a.contains(QLatin1Char('\\')) ||
        (!a.contains(QLatin1Char(':')) && !a.isEmpty())) {
        a.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QUrl::fromLocalFile(a);
    }
    return QUrl(a);
}

// The page has drawn a frame once two animation frames have passed after the load.
const char* PaintedScript =
    "requestAnimationFrame(() => requestAnimationFrame(() => { document.title = 'kelvo-painted-%1'; }));";

// A web view that loads one address and reports when it has loaded and drawn.
class PageView {
public:
    explicit PageView(QWidget* parent) : view_(new QWebEngineView(parent)) {
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            if (!loading_) return;
            loadOk_ = ok;
            loading_ = false;
            // A view that is not on a shown window draws nothing: loaded is all there is.
            if (!ok || !view_->isVisible()) {
                painted_ = true;
                return;
            }
            view_->page()->runJavaScript(QString::fromLatin1(PaintedScript).arg(serial_));
        });
        QObject::connect(view_, &QWebEngineView::titleChanged, view_, [this](const QString& t) {
            if (t == QStringLiteral("kelvo-painted-%1").arg(serial_)) painted_ = true;
        });
    }

    QWebEngineView* view() const { return view_; }

    void load(const QUrl& url) {
        ++serial_;
        url_ = url;
        loading_ = true;
        painted_ = false;
        loadOk_ = false;
        view_->load(url);
    }

    bool busy() const { return loading_ || !painted_; }
    bool started() const { return serial_ > 0; }
    const QUrl& url() const { return url_; }

    bool wait(int timeoutMs) {
        if (!started()) return false;
        QDeadlineTimer deadline(timeoutMs);
        while (busy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        return !busy() && loadOk_;
    }

    // Runs a script and waits for its result.
    QVariant evaluate(const QString& script, int timeoutMs) {
        bool done = false;
        QVariant result;
        view_->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        QDeadlineTimer deadline(timeoutMs);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        return result;
    }

private:
    QWebEngineView* view_;
    QUrl url_;
    int serial_ = 0;
    bool loading_ = false, painted_ = false, loadOk_ = false;
};

constexpr int WaitMs = 10000;

// A frame drawn after the page's content has reached the view: a marker pixel is put over the
// page until a grab shows it, then taken away until a grab no longer shows it. The last grab is
// the page as it stands. Null when the frames stop coming.
QImage GrabPresentedFrame(PageView& page, int timeoutMs) {
    const QRgb marker = qRgb(1, 2, 3);
    QDeadlineTimer deadline(timeoutMs);
    auto pollUntil = [&](bool wantMarker) -> QImage {
        while (!deadline.hasExpired()) {
            QImage img = page.view()->grab().toImage();
            if (!img.isNull() && (img.pixel(0, 0) == marker) == wantMarker) return img;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        return {};
    };
    page.evaluate(QStringLiteral("(function(){var d=document.createElement('div');d.id='kelvo-frame-marker';"
                                 "d.style.cssText='position:fixed;left:0;top:0;width:1px;height:1px;"
                                 "z-index:2147483647;background:#010203';"
                                 "(document.body||document.documentElement).appendChild(d);return 1;})()"),
                  timeoutMs);
    if (pollUntil(true).isNull()) return {};
    page.evaluate(QStringLiteral("(function(){var d=document.getElementById('kelvo-frame-marker');"
                                 "if(d)d.remove();return 1;})()"),
                  timeoutMs);
    return pollUntil(false);
}

}  // namespace

struct WebBrowser::Impl {
    std::unique_ptr<PageView> shown;          // the control's own view, made at the first Navigate
    std::unique_ptr<QWidget> rendererWindow;  // off screen, for Render
    std::unique_ptr<PageView> renderer;
    std::string location;
};

WebBrowser::WebBrowser(Control* container)
    : Control(container, MakeWidget<QWidget>()), d_(std::make_unique<Impl>()) {
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
}

WebBrowser::~WebBrowser() {
    d_->renderer.reset();
    d_->rendererWindow.reset();
}

void WebBrowser::Navigate(const std::string& urlOrFile) {
    if (!d_->shown) {
        d_->shown = std::make_unique<PageView>(widget());
        widget()->layout()->addWidget(d_->shown->view());
    }
    d_->location = urlOrFile;
    d_->shown->load(AddressToUrl(urlOrFile));
}

bool WebBrowser::Busy() const { return d_->shown && d_->shown->busy(); }

bool WebBrowser::WaitUntilLoaded(int timeoutMs) { return d_->shown && d_->shown->wait(timeoutMs); }

std::string WebBrowser::LocationURL() const {
    return d_->shown ? FromQ(d_->shown->url().toString()) : std::string();
}

std::string WebBrowser::DocumentText() {
    if (!WaitUntilLoaded(WaitMs)) return "";
    return FromQLines(
        d_->shown->evaluate(QStringLiteral("document.body ? document.body.innerText : ''"), WaitMs)
            .toString());
}

std::string WebBrowser::DocumentHtml() {
    if (!WaitUntilLoaded(WaitMs)) return "";
    return FromQLines(
        d_->shown
            ->evaluate(QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''"),
                       WaitMs)
            .toString());
}

Picture WebBrowser::Render(int viewWidthPx, int viewHeightPx, int xPx, int yPx, int widthPx, int heightPx) {
    if (!d_->shown || widthPx <= 0 || heightPx <= 0 || viewWidthPx <= 0 || viewHeightPx <= 0) return {};
    if (!d_->rendererWindow) {
        // A window of its own, kept far off the screen and out of the window manager's hands: the
        // engine draws only into a shown window, and on some displays the flag alone still maps it.
        d_->rendererWindow.reset(MakeWidget<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                                  Qt::X11BypassWindowManagerHint |
                                                                  Qt::WindowDoesNotAcceptFocus));
        d_->rendererWindow->setAttribute(Qt::WA_DontShowOnScreen);
        d_->rendererWindow->setAttribute(Qt::WA_ShowWithoutActivating);
        d_->rendererWindow->move(-32000, -32000);
        auto* layout = new QVBoxLayout(d_->rendererWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
        d_->renderer = std::make_unique<PageView>(d_->rendererWindow.get());
        layout->addWidget(d_->renderer->view());
    }
    QWidget* win = d_->rendererWindow.get();
    win->resize(viewWidthPx, viewHeightPx);
    win->show();
    d_->renderer->load(d_->shown->url());
    if (!d_->renderer->wait(WaitMs)) {
        win->hide();
        return {};
    }
    const QImage shot = GrabPresentedFrame(*d_->renderer, WaitMs);
    win->hide();
    if (shot.isNull()) return {};
    QImage out(widthPx, heightPx, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(QPoint(-xPx, -yPx), shot);
    p.end();
    return Picture::FromImage(out);
}

}  // namespace kelvo::platform

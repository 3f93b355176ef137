#include "platform/engine/webbrowser.h"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLibrary>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QPainter>
#include <QPointer>
#include <QPalette>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/platform_p.h"
#include "platform/engine/page_drawer.h"
#include "platform/engine/web_engine.h"
#include "platform/pictures/picture_p.h"
#include "shared/process_stamp.h"

// Qt's own setter of the shared context, which the application calls when it makes that context
// at its start (exported, not in the public headers).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace kelvo::platform {

namespace {

constexpr int WaitMs = 10000;

// The engine needs the application's shared graphics context. The application makes it when
// it starts if asked to by an attribute set before it exists; made at start-up it holds the
// first window back (a software renderer takes a tenth of a second and more to set up), so it
// is made here, as the application would have made it, before the engine is loaded: nothing
// drew with the graphics library before.
void ShareGraphicsContexts() {
    if (QOpenGLContext::globalShareContext()) return;
    {
        // Qt warns that the attribute comes after the application: contexts made before it
        // would not share, and none was made.
        static QtMessageHandler previous = nullptr;
        previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& where, const QString& text) {
                if (previous && !text.contains(QLatin1String("AA_ShareOpenGLContexts")))
                    previous(type, where, text);
            });
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        qInstallMessageHandler(previous);
    }
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

// The parent of each process.
std::map<pid_t, pid_t> ParentsOfProcesses() {
    std::map<pid_t, pid_t> parents;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = pid_t(std::stol(name));
        if (const std::optional<long> parent = ParentOfProcess(pid)) parents[pid] = pid_t(*parent);
    }
    return parents;
}

bool UnderThisProcess(pid_t pid, const std::map<pid_t, pid_t>& parents) {
    const pid_t self = getpid();
    for (int depth = 0; depth < 64; ++depth) {
        const auto up = parents.find(pid);
        if (up == parents.end() || up->second <= 1) return false;
        if (up->second == self) return true;
        pid = up->second;
    }
    return false;
}

// The engine's helper programs under this process end with it. They end when their channel to
// it closes, but one that missed that (at the start of a renderer) would wait on, orphaned, for
// good, holding whatever it inherited.
void EndEngineHelpers() {
    const std::map<pid_t, pid_t> parents = ParentsOfProcesses();
    for (const auto& [pid, parent] : parents) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
        if (!ec && exe.filename() == "QtWebEngineProcess" && UnderThisProcess(pid, parents)) kill(pid, SIGKILL);
    }
}

// The one folder the module is looked for in, when one is given (FindBrowserEngineIn).
std::optional<QString>& ModuleFolder() {
    static std::optional<QString> folder;
    return folder;
}

// The module beside the program, else where the build put it.
web::Engine* LoadEngine() {
    EnsureApplicationForWidgets();
    ShareGraphicsContexts();
    std::vector<QString> places;
    if (ModuleFolder())
        places.push_back(*ModuleFolder() + QLatin1String("/libkelvo_web_engine.so"));
    else
        for (const QString& path : ShippedFilePlaces("libkelvo_web_engine.so", KELVO_WEB_ENGINE_MODULE))
            places.push_back(path);
    for (const QString& path : places) {
        QLibrary module(path);
        if (auto entry = reinterpret_cast<web::Engine* (*)()>(module.resolve("KelvoWebEngine"))) {
            KeepStaticsAtEnd();
            std::at_quick_exit(EndEngineHelpers);
            return entry();
        }
    }
    return nullptr;
}

bool g_engineLoadTried = false;

web::Engine* Engine() {
    static web::Engine* engine = (g_engineLoadTried = true, LoadEngine());
    return engine;
}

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

// The viewport's image placed in a white picture of the shot's size.
Picture CutOut(const QImage& viewport, const PageShot& shot) {
    if (viewport.isNull()) return {};
    QImage out = NewImage(shot.widthPx, shot.heightPx);
    if (out.isNull()) return {};
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), viewport);
    p.end();
    return Picture::FromImage(out);
}

// The shot with its sizes cut to what a page is drawn at, at most.
PageShot Bounded(PageShot s) {
    for (int* px : {&s.viewWidthPx, &s.viewHeightPx, &s.widthPx, &s.heightPx})
        *px = std::min(*px, MaxPagePicturePx);
    return s;
}

bool Drawable(const PageShot& s) {
    return s.viewWidthPx > 0 && s.viewHeightPx > 0 && s.widthPx > 0 && s.heightPx > 0 &&
           AddressToUrl(s.file).isLocalFile();
}

// A failed drawing is tried again with a fresh drawer or engine once the user has done
// something since: a press of a mouse button or a key that reaches the program (the gate of the
// user's input lets it through), outside a modal dialog (the answer to a message about the
// failure is part of the gesture that failed).
void TryTheEngineAgain() {
    if (drawing::Failed()) drawing::TryAgain();
    if (g_engineLoadTried)
        if (web::Engine* engine = Engine(); engine && engine->failed()) engine->tryAgain();
}

class UsersNextGesture : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
                if (e->spontaneous() && !QApplication::activeModalWidget()) TryTheEngineAgain();
                break;
            default:
                break;
        }
        return false;
    }
};

void WatchForTheUsersNextGesture() {
    static QPointer<UsersNextGesture> watch;  // goes with the application
    if (watch || !QCoreApplication::instance()) return;
    watch = new UsersNextGesture;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

// The pages drawn by the page drawer, or by the engine in this process when there is no drawer.
std::vector<QImage> DrawPages(const std::vector<web::Shot>& shots,
                              const std::function<void(std::size_t)>& progress) {
    EnsureApplicationForWidgets();
    WatchForTheUsersNextGesture();
    if (std::optional<std::vector<QImage>> images = drawing::Draw(shots, WaitMs, progress)) return *images;
    web::Engine* engine = Engine();
    return engine ? engine->render(shots, WaitMs, progress) : std::vector<QImage>(shots.size());
}

}  // namespace

std::vector<Picture> RenderPages(const std::vector<PageShot>& shots,
                                 const std::function<void(std::size_t drawn)>& progress) {
    std::vector<Picture> pictures(shots.size());
    std::vector<web::Shot> drawn;
    std::vector<std::size_t> which;
    std::vector<PageShot> bounded;
    for (const PageShot& shot : shots) bounded.push_back(Bounded(shot));
    for (std::size_t i = 0; i < bounded.size(); ++i) {
        if (!Drawable(bounded[i])) continue;
        drawn.push_back({AddressToUrl(bounded[i].file).toLocalFile(),
                         QSize(bounded[i].viewWidthPx, bounded[i].viewHeightPx),
                         bounded[i].html ? ToQ(*bounded[i].html) : QString()});
        which.push_back(i);
    }
    if (drawn.empty()) return pictures;
    std::vector<QImage> images = DrawPages(drawn, progress);
    // Each page's image goes once cut out: the faces of a load are held together.
    for (std::size_t k = 0; k < which.size() && k < images.size(); ++k) {
        pictures[which[k]] = CutOut(images[k], bounded[which[k]]);
        images[k] = QImage();
    }
    return pictures;
}

bool BrowserEngineFailed() {
    if (drawing::Failed()) return true;
    if (!g_engineLoadTried) return false;
    const web::Engine* engine = Engine();
    return !engine || engine->failed();
}

bool BrowserEngineLoaded() { return g_engineLoadTried && Engine(); }

bool BrowserEngineUnavailable() { return drawing::CannotStart() && g_engineLoadTried && !Engine(); }

void FindBrowserEngineIn(const std::string& folder) {
    ModuleFolder() = QString::fromStdString(folder);
    drawing::FindProgramIn(folder);
}

void StartBrowserEngine(const SamplePage& sample) {
    EnsureApplicationForWidgets();
    const web::Sample s{ToQ(sample.html), QSize(sample.viewWidthPx, sample.viewHeightPx)};
    if (drawing::WarmUp(s)) return;
    if (web::Engine* engine = Engine()) engine->warmUp(s);
}

struct WebBrowser::Impl {
    std::unique_ptr<web::View> shown;  // the control's own view, made at the first Navigate
    bool showsLocation = false;        // false after RenderPage: the view holds an older page
    std::string location;
};

WebBrowser::WebBrowser(Control* container)
    : Control(container, MakeWidget<QWidget>()), d_(std::make_unique<Impl>()) {
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    QPalette white = widget()->palette();
    white.setColor(QPalette::Window, Qt::white);
    widget()->setPalette(white);
    widget()->setAutoFillBackground(true);
}

WebBrowser::~WebBrowser() = default;

void WebBrowser::Navigate(const std::string& urlOrFile) {
    d_->location = urlOrFile;
    if (!d_->shown) {
        web::Engine* engine = Engine();
        if (!engine) return;
        d_->shown = engine->makeView(widget());
        widget()->layout()->addWidget(d_->shown->widget());
    }
    d_->shown->widget()->setVisible(true);
    d_->showsLocation = true;
    d_->shown->load(AddressToUrl(urlOrFile));
}

bool WebBrowser::Busy() const { return d_->shown && d_->showsLocation && d_->shown->busy(); }

bool WebBrowser::WaitUntilLoaded(int timeoutMs) {
    return d_->shown && d_->showsLocation && d_->shown->wait(timeoutMs);
}

std::string WebBrowser::LocationURL() const {
    return d_->location.empty() ? std::string() : FromQ(AddressToUrl(d_->location).toString());
}

std::string WebBrowser::DocumentHtml() {
    if (!WaitUntilLoaded(WaitMs)) return "";
    return FromQLines(d_->shown->evaluate(
        QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''"), WaitMs));
}

Picture WebBrowser::Render(int viewWidthPx, int viewHeightPx, int xPx, int yPx, int widthPx, int heightPx) {
    if (d_->location.empty() || xPx < 0 || yPx < 0) return {};
    // The viewport drawn in full, then the part asked for.
    const PageShot whole{d_->location, viewWidthPx, viewHeightPx, viewWidthPx, viewHeightPx};
    const Picture page = RenderPages({whole}).front();
    if (page.empty() || widthPx <= 0 || heightPx <= 0) return {};
    QImage out(std::min(widthPx, MaxPagePicturePx), std::min(heightPx, MaxPagePicturePx),
               QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(QPoint(-xPx, -yPx), page.image());
    p.end();
    return Picture::FromImage(out);
}

Picture WebBrowser::RenderPage(const std::string& fileAddress, int viewWidthPx, int viewHeightPx, int widthPx,
                               int heightPx, const std::optional<std::string>& html) {
    d_->location = fileAddress;
    d_->showsLocation = false;
    if (d_->shown) d_->shown->widget()->setVisible(false);
    return RenderPages({{fileAddress, viewWidthPx, viewHeightPx, widthPx, heightPx, html}}).front();
}

}  // namespace kelvo::platform

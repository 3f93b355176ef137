// The browser engine module: page views for the browser control, and the off-screen drawing of
// local pages into images (the text faces).

#include "platform/engine/web_engine.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QColor>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWidget>

#include <unistd.h>

#include "platform/process_work.h"

namespace kelvo::platform::web {

namespace {

// Dispatches the events there are, or sleeps until the next one comes or stepMs have passed.
void WaitForEvents(int stepMs) {
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(stepMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// When a wait on the engine (its start, a pass, a shown page's load) gives up: once the engine
// has done nothing for timeoutMs of it, as when a page waits for a picture that never comes; or
// once a process of it has stayed stopped (by a signal) for as long, which the work of its other
// threads on a loaded machine would hide; or once it has kept the engine busy for BusyMs of
// processor time without an end, as a page that animates beside such a picture does (a pass takes
// a fraction of a second of it). A busy machine makes the engine slow, never idle: its wait goes
// on however long the engine takes while it works.
class EngineWait {
public:
    EngineWait(WorkWatch& engine, int timeoutMs) : engine_(&engine), timeoutMs_(timeoutMs) {
        started_.start();
    }

    bool givesUp() const {
        // A quick wait reads nothing of the engine's processes.
        if (!started_.hasExpired(FirstLookMs)) return false;
        if (!usedBefore_) usedBefore_ = engine_->usedMs();
        return (started_.hasExpired(timeoutMs_) &&
                (engine_->idleFor(timeoutMs_) || engine_->stoppedFor(timeoutMs_))) ||
               engine_->usedMs() - *usedBefore_ >= BusyMs;
    }

private:
    static constexpr int FirstLookMs = 250;
    static constexpr long long BusyMs = 30000;
    WorkWatch* engine_;
    int timeoutMs_;
    mutable std::optional<long long> usedBefore_;
    QElapsedTimer started_;
};

// Runs one round of a wait on the engine and counts what this thread did in it beyond looking
// as the engine's work: the engine's browser side runs on this thread, and grabbing a large
// frame can take it long.
template <class Round>
void Counted(WorkWatch& engine, Round round) {
    constexpr long long LookUs = 500;
    const long long before = ThisThreadProcessorUs(), reading = engine.readingUs();
    round();
    const long long used = ThisThreadProcessorUs() - before - (engine.readingUs() - reading);
    engine.addOwnWork(std::max(used - LookUs, 0LL));
}

// Dispatches events until done; false once the wait gives up (EngineWait). The engine is this
// process and those under it.
template <class Done>
bool DispatchWhileTheEngineWorks(Done done, int timeoutMs) {
    WorkWatch engine(::getpid(), ::gettid());
    const EngineWait wait(engine, timeoutMs);
    while (!done()) {
        if (wait.givesUp()) return false;
        Counted(engine, [] { WaitForEvents(5); });
    }
    return true;
}

// The families Chromium uses on Linux for a page that names no face, a generic family, or a
// face it cannot find; the engine's own defaults are the desktop's, so without these a page
// would be drawn in other faces than the system's browser draws it.
void UseTheSystemBrowsersFonts(QWebEngineSettings* s) {
    s->setFontFamily(QWebEngineSettings::StandardFont, QStringLiteral("Times New Roman"));
    s->setFontFamily(QWebEngineSettings::SerifFont, QStringLiteral("Times New Roman"));
    s->setFontFamily(QWebEngineSettings::SansSerifFont, QStringLiteral("Arial"));
    s->setFontFamily(QWebEngineSettings::FixedFont, QStringLiteral("Monospace"));
    s->setFontFamily(QWebEngineSettings::CursiveFont, QStringLiteral("Comic Sans MS"));
    s->setFontFamily(QWebEngineSettings::FantasyFont, QStringLiteral("Impact"));
    s->setFontSize(QWebEngineSettings::DefaultFontSize, 16);
    s->setFontSize(QWebEngineSettings::DefaultFixedFontSize, 13);
    s->setFontSize(QWebEngineSettings::MinimumFontSize, 0);
}

// Script dialogs are answered at once, as if dismissed: a modal box of the page would stop the
// program's own loop, and with no one to answer it (a script looping on alert) for good.
class QuietPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
};

// A shown page's scripts may not read local files, as in the system's browser; the page's own
// pictures, styles and frames still load.
class NoFileReads : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeXhr &&
            info.requestUrl().isLocalFile())
            info.block(true);
    }
};

// The page has drawn a frame once two animation frames have passed after the load.
const char* PaintedScript =
    "requestAnimationFrame(() => requestAnimationFrame(() => { document.title = 'kelvo-painted-%1'; }));";

class PageView : public View {
public:
    explicit PageView(QWidget* parent) : view_(new QWebEngineView(parent)) {
        auto* page = new QuietPage(QWebEngineProfile::defaultProfile(), view_);
        page->setUrlRequestInterceptor(new NoFileReads(page));
        view_->setPage(page);
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            if (!loading_) return;
            loadOk_ = ok;
            loading_ = false;
            // A view that is not on a shown window draws nothing: loaded is all there is.
            if (!ok || !view_->isVisible()) {
                painted_ = true;
                return;
            }
            view_->page()->runJavaScript(QString::fromLatin1(PaintedScript).arg(serial_),
                                         QWebEngineScript::ApplicationWorld);
        });
        QObject::connect(view_, &QWebEngineView::titleChanged, view_, [this](const QString& t) {
            if (t == QStringLiteral("kelvo-painted-%1").arg(serial_)) painted_ = true;
        });
    }

    QWidget* widget() override { return view_; }

    void load(const QUrl& url) override {
        ++serial_;
        url_ = url;
        loading_ = true;
        painted_ = false;
        loadOk_ = false;
        view_->load(url);
    }

    bool busy() const override { return loading_ || !painted_; }
    QUrl url() const override { return url_; }

    bool wait(int timeoutMs) override {
        if (serial_ == 0) return false;
        return DispatchWhileTheEngineWorks([this] { return !busy(); }, timeoutMs) && loadOk_;
    }

    QString evaluate(const QString& script, int timeoutMs) override {
        bool done = false;
        QString result;
        view_->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            result = v.toString();
            done = true;
        });
        DispatchWhileTheEngineWorks([&] { return done; }, timeoutMs);
        return result;
    }

private:
    QWebEngineView* view_;
    QUrl url_;
    int serial_ = 0;
    bool loading_ = false, painted_ = false, loadOk_ = false;
};

// Lets a drawn page load files of its own folder (and below) and inline data, nothing else.
class OwnFolderOnly : public QWebEngineUrlRequestInterceptor {
public:
    void allow(const QStringList& folders) { folders_ = folders; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        if (url.scheme() == QLatin1String("data")) return;
        if (url.isLocalFile()) {
            // Links are followed: a link in the folder may not lead out of it.
            const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
            for (const QString& folder : folders_)
                if (!path.isEmpty() && path.startsWith(folder)) return;
        }
        info.block(true);
    }

private:
    QStringList folders_;
};

// The text of a page that may be written into a frame in place of loading it and be drawn alike:
// printable ASCII and line breaks only, which every encoding the engine could take reads alike,
// and neither a tag that names an encoding (<meta>) nor one that moves the base (<base>). Null
// otherwise, and when the file cannot be read.
QJsonValue WritableText(const QString& file) {
    constexpr qint64 Largest = 1 << 20;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > Largest) return QJsonValue::Null;
    const QByteArray bytes = f.readAll();
    for (const char c : bytes)
        if (const auto b = static_cast<unsigned char>(c);
            b > 0x7E || (b < 0x20 && b != '\r' && b != '\n' && b != '\t'))
            return QJsonValue::Null;
    const QByteArray lower = bytes.toLower();
    if (lower.contains("<meta") || lower.contains("<base")) return QJsonValue::Null;
    return QString::fromLatin1(bytes);
}

// The folder of a file, as a canonical path ending in "/"; "" when it does not exist.
QString FolderOf(const QString& file) {
    const QString folder = QFileInfo(file).absoluteDir().canonicalPath();
    if (folder.isEmpty()) return {};
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

Sample OneWord() { return {QStringLiteral("<body>x</body>"), QSize(1, 1)}; }

// Where each page is drawn in the host page: in rows, left to right.
struct Cell {
    int x, y;
    QSize size;
};

// A pass draws the pages it holds in one frame; pages that would make the frame larger than
// this, or the pass longer, go to the next pass: many loads in one page slow each other down
// (80 pages load in about half the time as eight passes of ten than as one pass).
constexpr int PassWidth = 2048, PassHeight = 4096;
constexpr std::size_t PassPages = 10;

struct Pass {
    std::vector<std::size_t> shots;
    std::vector<Cell> cells;
    QSize size;  // of the pages' area; the marker column lies to its right
};

std::vector<Pass> Layout(const std::vector<Shot>& shots) {
    std::vector<Pass> passes(1);
    int x = 0, y = 0, rowHeight = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const QSize s = shots[i].viewport;
        if (x > 0 && x + s.width() > PassWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if ((y > 0 && y + s.height() > PassHeight) || passes.back().shots.size() == PassPages) {
            passes.emplace_back();
            x = y = rowHeight = 0;
        }
        Pass& p = passes.back();
        p.shots.push_back(i);
        p.cells.push_back({x, y, s});
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
        p.size = p.size.expandedTo(QSize(x, y + rowHeight));
    }
    return passes;
}

// Sets the host page's frames to the pass's pages; once all have loaded with their pictures
// and fonts, paints the marker pixel in the given colour and sets the title to the serial. A
// cell with a page's text has it written into a blank frame of its own, with the page's address
// as its base: a navigation would cost a round through the engine's browser side, in our thread.
// A cell without one has its frame navigated to the page's address.
const char* DrawScript = R"JS(
(function (serial, colour, markerLeft, cells) {
  var doc = document, body = doc.body, marker = doc.getElementById('kelvo-marker');
  var frames = Array.prototype.slice.call(doc.getElementsByTagName('iframe'));
  while (frames.length > cells.length) body.removeChild(frames.pop());
  function blank() { var n = doc.createElement('iframe'); n.kelvoWritten = true; return n; }
  while (frames.length < cells.length) { var n = blank(); body.appendChild(n); frames.push(n); }
  var pending = cells.length;
  function finish() {
    marker.style.left = markerLeft + 'px';
    marker.style.background = colour;
    doc.title = 'kelvo-ready-' + serial;
  }
  function ready() {
    var waits = [];
    frames.forEach(function (f) {
      var d = null;
      try { d = f.contentDocument; } catch (e) {}
      if (!d) return;
      Array.prototype.forEach.call(d.images, function (i) { waits.push(i.decode().catch(function () {})); });
      if (d.fonts && d.fonts.status !== 'loaded') waits.push(d.fonts.ready);
    });
    if (waits.length) Promise.all(waits).then(finish); else finish();
  }
  cells.forEach(function (c, i) {
    var f = frames[i];
    var written = c[5] !== null;
    if (written && !f.kelvoWritten) {  // a navigated frame holds a document of its page's own
      var n = blank();
      body.replaceChild(n, f);
      f = frames[i] = n;
    }
    f.style.cssText = 'position:absolute;border:0;margin:0;padding:0;left:' + c[0] + 'px;top:' + c[1] +
                      'px;width:' + c[2] + 'px;height:' + c[3] + 'px';
    f.addEventListener('load', function () { if (--pending === 0) ready(); }, {once: true});
    if (!written) {
      f.kelvoWritten = false;
      f.src = c[4];
      return;
    }
    var d = f.contentDocument;
    d.open();
    d.write('<base href="' + c[4] + '">' + c[5]);
    d.close();
  });
  return 1;
})(%1, '%2', %3, %4)
)JS";

const char* HostPage =
    "<html><body style='margin:0;overflow:hidden;background:#ffffff'>"
    "<div id='kelvo-marker' style='position:absolute;top:0;width:1px;height:1px'></div></body></html>";

// Tells when the engine may have handed the view a new frame: the widget the view draws the
// engine's frames in is told of each (its update timer, an update, a paint). A grab between two
// such events shows nothing new, and every grab costs the thread the frames come through.
class FrameEvents : public QObject {
public:
    // Follows the view's drawing widget, which the engine makes anew when its page process does.
    void watch(QWidget* drawing) {
        if (drawing == watched_) return;
        if (watched_) watched_->removeEventFilter(this);
        watched_ = drawing;
        if (drawing) drawing->installEventFilter(this);
        ++count_;
    }
    int count() const { return count_; }
    // The view grabbed: the paint that grab sends is not a frame of the engine's.
    QImage grab(QWidget* view) {
        grabbing_ = true;
        QImage image = view->grab().toImage();
        grabbing_ = false;
        return image;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (grabbing_) return false;
        switch (e->type()) {
            case QEvent::Timer:
            case QEvent::UpdateRequest:
            case QEvent::UpdateLater:
            case QEvent::Paint:
                ++count_;
                break;
            default:
                break;
        }
        return false;
    }

private:
    QPointer<QWidget> watched_;
    int count_ = 0;
    bool grabbing_ = false;
};

// One host page, kept loaded in a window of its own off screen, drawing one pass at a time: it
// holds a frame per page, each the size of the page's viewport, so that a page costs its own
// load and no more; and a page is drawn as it would be on its own, in a viewport of that size. A
// marker pixel beside the frames, painted once every page has loaded, tells the first frame the
// engine drew with all of them. A pass runs on its own while events are dispatched; poll() says
// when its frame is in hand.
class Host {
public:
    explicit Host(const Sample& sample) : sample_(sample) {
        // Kept far off the screen and out of the window manager's hands: the engine draws only
        // into a shown window, and on some displays the flag alone still maps it.
        window_.reset(new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                               Qt::X11BypassWindowManagerHint |
                                               Qt::WindowDoesNotAcceptFocus));
        window_->setAttribute(Qt::WA_DontShowOnScreen);
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->move(-32000, -32000);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new QWebEngineView(window_.get());
        auto* page = new QuietPage(QWebEngineProfile::defaultProfile(), view_);
        view_->setPage(page);
        page->setUrlRequestInterceptor(&requests_);
        QWebEngineSettings* s = page->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        layout->addWidget(view_);
        QObject::connect(view_, &QWebEngineView::titleChanged, view_, [this](const QString& t) {
            title_ = t;
            if (warming_ && t == ready_) warming_ = false;
        });
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            loaded_ = ok;
            if (ok)
                warmUp();
            else
                failed_ = true;
        });
        QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view_, [this] { failed_ = true; });
        window_->resize(1, 1);
        window_->show();
        // Frames inherit the host's encoding: a text's page names none and holds its letters beyond
        // ASCII as bytes of the Western code page, which is how a browser reads such a page alone.
        page->setContent(QByteArray(HostPage), QByteArrayLiteral("text/html;charset=windows-1252"),
                         QUrl(QStringLiteral("file:///")));
    }

    // True once the host page has loaded and drawn the sample (warmUp).
    bool loaded() const { return loaded_ && !warming_ && !failed_; }
    // True once the host page could not be loaded or its page process ended: it draws nothing
    // more.
    bool failed() const { return failed_; }

    // Sets the host's frames to the pass's pages.
    void start(const std::vector<Shot>& shots, const Pass& pass) {
        QStringList folders;
        QJsonArray cells;
        for (std::size_t k = 0; k < pass.shots.size(); ++k) {
            const Shot& shot = shots[pass.shots[k]];
            const Cell& c = pass.cells[k];
            folders << FolderOf(shot.file);
            cells.append(QJsonArray{c.x, c.y, c.size.width(), c.size.height(),
                                    QUrl::fromLocalFile(shot.file).toString(QUrl::FullyEncoded),
                                    shot.text.isNull() ? WritableText(shot.file) : QJsonValue(shot.text)});
        }
        folders.removeAll(QString());
        requests_.allow(folders);
        draw(++serial_, cells, pass.size);
    }

    // True once the first frame holding the pass's pages has been grabbed (frame()). The view is
    // grabbed once the pages have loaded, then after each time the engine may have handed it a
    // frame (and now and then without one, should the engine's frames come by some other road).
    bool poll() {
        constexpr int Unprompted = 20;  // ms
        if (painted_) return true;
        if (title_ != ready_) return false;
        frames_.watch(view_->focusProxy());
        if (sinceGrab_.isValid() && frames_.count() == grabbedAt_ && !sinceGrab_.hasExpired(Unprompted))
            return false;
        grabbedAt_ = frames_.count();
        sinceGrab_.start();
        frame_ = frames_.grab(view_);
        painted_ = frame_.width() > markerAt_.x() && frame_.pixel(markerAt_) == marker_;
        return painted_;
    }

    const QImage& frame() const { return frame_; }

private:
    // Sizes the window to the pages' area and the marker column beside it, and sets the frames
    // to the cells.
    void draw(int serial, const QJsonArray& cells, QSize size) {
        const QSize windowSize(size.width() + 1, size.height());
        if (window_->size() != windowSize) window_->resize(windowSize);
        // A colour of its own for every pass, never the host's white.
        marker_ = qRgb(serial % 199, 23 + serial % 211, 61);
        markerAt_ = QPoint(size.width(), 0);
        ready_ = QStringLiteral("kelvo-ready-%1").arg(serial);
        painted_ = false;
        const QString script =
            QString::fromLatin1(DrawScript)
                .arg(serial)
                .arg(QColor(marker_).name())
                .arg(size.width())
                .arg(QString::fromUtf8(QJsonDocument(cells).toJson(QJsonDocument::Compact)));
        view_->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    }

    // The sample, written into a frame of its viewport's size: the host's first frame at a page's
    // size and the first use of the sample's faces are made here, ahead of the first page drawn
    // for the program. Serial 0 is no pass's.
    void warmUp() {
        warming_ = true;
        const QSize size = sample_.viewport.expandedTo(QSize(1, 1));
        draw(0,
             QJsonArray{
                 QJsonArray{0, 0, size.width(), size.height(), QStringLiteral("about:blank"), sample_.page}},
             size);
    }

    const Sample sample_;
    std::unique_ptr<QWidget> window_;
    QWebEngineView* view_ = nullptr;
    OwnFolderOnly requests_;
    FrameEvents frames_;
    QString title_, ready_;
    bool loaded_ = false, warming_ = false, painted_ = false, failed_ = false;
    int serial_ = 0, grabbedAt_ = 0;
    QRgb marker_ = 0;
    QPoint markerAt_;
    QElapsedTimer sinceGrab_;
    QImage frame_;
};

// Draws pages into images, pass by pass. A render of many passes spreads them over several
// hosts, each a page process of its own, so that their loads run side by side; the hosts beyond
// the first are made by the first render that has work for them. One that failed draws nothing
// more: the engine makes a fresh one to try again.
class FaceRenderer {
public:
    // The first host draws the sample as it starts; those made for many passes a page of one word.
    explicit FaceRenderer(const Sample& sample) { hosts_.push_back(std::make_unique<Host>(sample)); }

    // True once a host failed or a drawing did not come in time: nothing is drawn after that.
    bool failed() const { return failed_; }

    std::vector<QImage> render(const std::vector<Shot>& shots, int timeoutMs, const Landed& landed) {
        std::vector<QImage> images(shots.size());
        if (failed_) return images;
        Host& first = *hosts_.front();
        // The engine's work is that of this process and those under it, and what this thread
        // does beyond waiting (Counted).
        WorkWatch engine(::getpid(), ::gettid());
        const EngineWait start(engine, timeoutMs);
        while (!first.loaded() && !first.failed() && !start.givesUp())
            Counted(engine, [] { WaitForEvents(5); });
        if (!first.loaded()) {
            failed_ = true;
            return images;
        }
        std::size_t drawn = 0;
        const std::vector<Pass> passes = Layout(shots);
        while (hosts_.size() < std::min(passes.size(), MaxHosts()))
            hosts_.push_back(std::make_unique<Host>(OneWord()));

        // The wait is per pass: a page of a thousand texts takes many passes, each as quick as one.
        // A pass that does not come, or a host whose page process ended, ends the drawing and
        // fails this renderer: an engine that stopped answering costs one wait.
        struct Running {
            std::size_t pass;
            EngineWait wait;
        };
        std::vector<std::optional<Running>> running(hosts_.size());
        std::size_t next = 0, end = passes.size();
        const auto busy = [&] {
            return std::any_of(running.begin(), running.end(), [](auto& r) { return r.has_value(); });
        };
        while (next < end || busy())
            Counted(engine, [&] {
                for (std::size_t h = 0; h < hosts_.size() && next < end; ++h)
                    if (!running[h] && hosts_[h]->loaded()) {
                        hosts_[h]->start(shots, passes[next]);
                        running[h].emplace(Running{next++, EngineWait(engine, timeoutMs)});
                    }
                bool moved = false;
                for (std::size_t h = 0; h < hosts_.size(); ++h) {
                    if (!running[h]) continue;
                    const Pass& pass = passes[running[h]->pass];
                    if (running[h]->pass >= end) {  // after one that did not come: not waited for
                        moved = true;
                    } else if (hosts_[h]->poll()) {
                        CutOut(hosts_[h]->frame(), pass, images);
                        drawn += pass.shots.size();
                        if (landed) landed(drawn);
                        moved = true;
                    } else if (hosts_[h]->failed() || running[h]->wait.givesUp()) {
                        end = std::min(end, running[h]->pass);
                        failed_ = true;
                        moved = true;
                    } else {
                        continue;
                    }
                    running[h].reset();
                }
                if (!moved) WaitForEvents(5);
            });
        // The passes after one that did not come stay null, whichever host drew them.
        for (std::size_t k = end; k < passes.size(); ++k)
            for (std::size_t i : passes[k].shots) images[i] = QImage();
        return images;
    }

private:
    // Page processes side by side: half the machine's cores, no more than four.
    static std::size_t MaxHosts() { return std::size_t(std::clamp(QThread::idealThreadCount() / 2, 1, 4)); }

    static void CutOut(const QImage& frame, const Pass& pass, std::vector<QImage>& images) {
        for (std::size_t k = 0; k < pass.shots.size(); ++k) {
            const Cell& c = pass.cells[k];
            images[pass.shots[k]] =
                frame.copy(QRect(QPoint(c.x, c.y), c.size)).convertToFormat(QImage::Format_RGB32);
        }
    }

    std::vector<std::unique_ptr<Host>> hosts_;
    bool failed_ = false;
};

class EngineImpl : public Engine {
public:
    EngineImpl() { UseTheSystemBrowsersFonts(QWebEngineProfile::defaultProfile()->settings()); }

    std::unique_ptr<View> makeView(QWidget* parent) override { return std::make_unique<PageView>(parent); }

    std::vector<QImage> render(const std::vector<Shot>& shots, int timeoutMs, const Landed& landed) override {
        if (shots.empty()) return {};
        return faces().render(shots, timeoutMs, landed);
    }

    void warmUp(const Sample& sample) override {
        if (!sample_) sample_ = sample;
        faces();
    }

    bool failed() const override { return faces_ && faces_->failed() && !again_; }

    // Asked for while events are dispatched, also by a render's own wait: the renderer that failed
    // goes when the next render or warm-up begins, never from under one.
    void tryAgain() override {
        if (faces_ && faces_->failed()) again_ = true;
    }

private:
    FaceRenderer& faces() {
        if (std::exchange(again_, false)) faces_.reset();
        if (!faces_) faces_ = std::make_unique<FaceRenderer>(sample_.value_or(OneWord()));
        return *faces_;
    }

    std::optional<Sample> sample_;
    std::unique_ptr<FaceRenderer> faces_;
    bool again_ = false;
};

}  // namespace

}  // namespace kelvo::platform::web

extern "C" __attribute__((visibility("default"))) kelvo::platform::web::Engine* KelvoWebEngine() {
    // Kept for the whole process: the engine cannot be started twice.
    static auto* engine = new kelvo::platform::web::EngineImpl;
    return engine;
}

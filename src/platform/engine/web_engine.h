#pragma once
// The browser engine behind the browser control. It is a module of its own (kelvo_web_engine),
// loaded on first use: the engine's libraries are large, and a program that links them pays
// for loading them at every start, before its first window. Only Qt types cross this line.
//
// Everything here runs on the thread of the application object; waits dispatch events.

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace kelvo::platform::web {

// A page view shown in a widget, as a browser shows a page: scripts run; script dialogs
// (alert, confirm, prompt) are answered at once as if dismissed, so a page never blocks the
// program; scripts cannot read local files.
class View {
public:
    virtual ~View() = default;
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    // True from load until the page has loaded and, when shown, drawn a frame.
    virtual bool busy() const = 0;
    // Dispatches events until not busy; false when the load failed, or once the engine has done
    // nothing on it for timeoutMs (or been kept busy by it for half a minute of processor time):
    // a busy machine only makes it slower.
    virtual bool wait(int timeoutMs) = 0;
    virtual QUrl url() const = 0;
    // The result of a script, as text ("" when it fails, or is given up as wait gives up).
    virtual QString evaluate(const QString& script, int timeoutMs) = 0;
};

// One page to draw: a local file laid out in a viewport of the given size. A text that is not
// null is the page, in place of what the file holds (the file's address stays its base).
struct Shot {
    QString file;
    QSize viewport;
    QString text;
};

// A page like those the program will draw: its text (printable ASCII) and its viewport.
struct Sample {
    QString page;
    QSize viewport;
};

using Landed = std::function<void(std::size_t drawn)>;

class Engine {
public:
    virtual ~Engine() = default;
    virtual std::unique_ptr<View> makeView(QWidget* parent) = 0;
    // Draws the pages off screen, one image of its viewport's size each (null for a page that
    // could not be drawn: the pages go in passes, and a pass that does not come ends the drawing,
    // leaving it and the passes after it null; so does an engine that does not start, and every
    // render once the engine has failed, until tryAgain). A pass or the engine's start is given
    // up once the engine has done nothing on it for timeoutMs, or a process of it has stayed
    // stopped (by a signal) for as long, or it has been kept busy by it for half a minute of
    // processor time: a busy machine only makes them slower. Scripts do
    // not run and nothing is loaded from outside the folder of the page's file (data: addresses aside); every
    // image is a frame the engine drew after the page had loaded with its pictures.
    // `landed` (may be empty) is told how many pages are drawn so far each time a pass lands.
    virtual std::vector<QImage> render(const std::vector<Shot>& shots, int timeoutMs,
                                       const Landed& landed) = 0;
    // Starts the engine and readies the drawing of pages, so that the first render is quick: the
    // sample is drawn off screen once the engine has started, while events are dispatched (a
    // render waits for it). Only the first call's sample is drawn.
    virtual void warmUp(const Sample& sample) = 0;
    // True once drawing failed: the engine did not start, a page process it draws with ended, or
    // a pass was given up; until tryAgain.
    virtual bool failed() const = 0;
    // Drops the page processes drawing failed with: the next render draws with fresh ones (the
    // engine itself cannot be started twice in a process).
    virtual void tryAgain() = 0;
};

}  // namespace kelvo::platform::web

// The module's one entry point: the engine, made on the first call and kept for the process.
extern "C" kelvo::platform::web::Engine* KelvoWebEngine();

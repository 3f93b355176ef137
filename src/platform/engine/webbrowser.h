#pragma once
// The browser control: a web engine view placed like any control (twips on its container).
// Navigate starts loading; WaitUntilLoaded dispatches events until the page has loaded and a
// frame of it has been drawn, while the engine works on it. A shown page runs its scripts as a browser does,
// but its script dialogs are answered at once (alert dismissed, confirm and prompt cancelled),
// so no page can block the program, and its scripts cannot read local files.
//
// Pages are also drawn into pictures off screen (Render, RenderPage, RenderPages), for the
// faces of text elements: there scripts do not run and nothing outside the page's own folder
// is loaded. Faces are drawn in the families the system's browser uses for names it does not
// have (the engine's own defaults would be the desktop's).
//
// Pages are drawn by the page drawer, a process of our own (page_drawer.h), so that the engine's
// start-up never holds this process's window thread; without it they are drawn here. The engine
// is a module loaded on first use here: by the control's first page (or a drawing without the
// drawer); when it cannot be loaded, nothing loads and every picture is empty
// (BrowserEngineFailed).
// Headless use as root needs QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu".

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/control.h"
#include "platform/pictures/picture.h"

namespace kelvo::platform {

class WebBrowser : public Control {
public:
    explicit WebBrowser(Control* container);
    ~WebBrowser() override;

    // An address ("about:blank", "http://...", "file://..."), or a file path. Backslashes in a
    // file address or path become "/" ("file://" + "/work/x\temp.htm" loads /work/x/temp.htm).
    // Returns at once; the page loads while events are dispatched.
    void Navigate(const std::string& urlOrFile);
    // True while the last Navigate has not finished loading and drawing.
    bool Busy() const;
    // Dispatches events until the last Navigate has loaded and drawn its page; false when the
    // load failed, or once the engine has done nothing on it for timeoutMs (or been kept busy by
    // it for half a minute of processor time): an engine a loaded machine holds back still works,
    // and is waited for.
    bool WaitUntilLoaded(int timeoutMs = 10000);
    // The address of the page shown ("" before the first Navigate or RenderPage).
    std::string LocationURL() const;

    // The page's HTML (Windows-1252; "" when nothing is loaded). It waits for the page like
    // WaitUntilLoaded.
    std::string DocumentHtml();

    // The page at the control's address (a local file), as it is now, drawn as RenderPages
    // draws it, into an image of widthPx x heightPx (each at most MaxPagePicturePx) whose
    // top-left is the page's (xPx, yPx).
    Picture Render(int viewWidthPx, int viewHeightPx, int xPx, int yPx, int widthPx, int heightPx);
    // Makes fileAddress the control's address and returns the page drawn as RenderPages draws
    // it (`html`, when given, in place of what the file holds, as PageShot says). The control
    // does not load the page itself: it shows an empty white area until the next Navigate.
    Picture RenderPage(const std::string& fileAddress, int viewWidthPx, int viewHeightPx, int widthPx,
                       int heightPx, const std::optional<std::string>& html = std::nullopt);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The most pixels a page is laid out and drawn at, across and down: a larger size is taken as
// this one (the engine draws a page in a window of its viewport's size, which the window system
// cannot make without bound). Larger than any canvas a screen shows.
inline constexpr int MaxPagePicturePx = 8192;

// A local page (an address or path as Navigate takes them) laid out in a viewport of
// viewWidthPx x viewHeightPx and drawn into an image of widthPx x heightPx from its top-left
// corner; what lies outside the viewport is white. Each size is at most MaxPagePicturePx.
// With `html` the page is that text (Windows-1252) instead of what the file holds: the file need
// not exist, and its address stays the page's own (what the page names is found beside it), so
// a page is drawn as it is meant to be even where it could not be written.
struct PageShot {
    std::string file;
    int viewWidthPx = 0, viewHeightPx = 0, widthPx = 0, heightPx = 0;
    std::optional<std::string> html;
};

// Draws the pages, as their files are now, off screen with scripts off and nothing loaded from
// outside each page's folder; each picture is a frame the engine drew after the page had loaded
// with its pictures. Many pages are drawn in one go for little more than one (their loads
// overlap and share the frames): a caller with many pages passes them together. An empty
// picture for a page that is not a local file or could not be drawn (bounded waits). `drawn`
// (may be empty) is told how many of the pages are drawn so far as they come.
std::vector<Picture> RenderPages(const std::vector<PageShot>& shots,
                                 const std::function<void(std::size_t drawn)>& drawn = {});

// True once the engine has been asked for and could not be loaded (for the rest of the process),
// or from a drawing that failed (the engine did not start or stopped drawing: a page process
// ended or stayed stopped, a drawing was given up; or the page drawer was lost twice in a row,
// page_drawer.h) until the user next presses a mouse button or a key outside a modal dialog.
// Meanwhile every page drawn is an empty picture at once, with no wait: the drawings one gesture
// asks for (a load, an undo, a paste) wait on a failing engine once. The first drawing after that
// press tries a fresh page drawer, and with it a fresh engine.
bool BrowserEngineFailed();
// True once the engine module has been loaded in this process.
bool BrowserEngineLoaded();
// True once the engine cannot be had at all for the rest of this process: the page drawer's
// program is missing or will not start, and the engine's module could not be loaded here. No
// gesture brings it back; BrowserEngineFailed stays true.
bool BrowserEngineUnavailable();
// The engine's module and the page drawer's program are looked for in `folder` only, from now on
// (by default beside the program, then where the build put them): an installation that lacks
// them, for a test. Called before the first drawing.
void FindBrowserEngineIn(const std::string& folder);

// A page like those the program will draw first: its HTML (printable ASCII) and its viewport.
struct SamplePage {
    std::string html = "<body>x</body>";
    int viewWidthPx = 1, viewHeightPx = 1;
};

// Starts the page drawer, which starts its engine and readies the drawing of pages, so that the
// first page drawn does not wait for it: the sample is drawn off screen once the engine has
// started. Returns at once; the drawer takes the better part of a second. Without the drawer the
// engine is loaded and started here, which holds this thread as long: call it off the path to
// the first window (platform/core/first_paint.h). Only the first call's sample is drawn.
void StartBrowserEngine(const SamplePage& sample = {});

}  // namespace kelvo::platform

#pragma once
// The browser control: a web engine view placed like any control (twips on its container).
// Navigate starts loading; WaitUntilLoaded dispatches events until the page has loaded and a
// frame of it has been drawn, with a bound. Render draws the loaded page into an image of a given
// size, independent of whether the window is on screen (works with the offscreen platform).
//
// Headless use needs QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu".

#include <memory>
#include <string>

#include "platform/control.h"
#include "platform/picture.h"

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
    // Dispatches events until the last Navigate has loaded and drawn its page; false when that
    // took longer than timeoutMs or the load failed.
    bool WaitUntilLoaded(int timeoutMs = 10000);
    // The address of the page shown ("" before the first Navigate).
    std::string LocationURL() const;

    // The page's visible text and its HTML (Windows-1252; "" when nothing is loaded). They wait
    // for the page like WaitUntilLoaded.
    std::string DocumentText();
    std::string DocumentHtml();

    // The page of the last Navigate laid out in a viewport of viewWidthPx x viewHeightPx pixels
    // and drawn into an image of widthPx x heightPx whose top-left is the page's (xPx, yPx); what
    // lies outside the viewport is white. The page is loaded again, from the file as it is now,
    // in a view of its own off screen, and the image is a frame drawn after its content (bounded
    // waits). An empty picture when the page cannot be loaded or drawn.
    Picture Render(int viewWidthPx, int viewHeightPx, int xPx, int yPx, int widthPx, int heightPx);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace kelvo::platform

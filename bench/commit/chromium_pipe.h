#pragma once
// Headless Chromium kept running and driven over its DevTools pipe (--remote-debugging-pipe:
// JSON messages ending in a NUL byte, read on its fd 3 and written on its fd 4), so that a page
// can be loaded and screenshot again and again with the engine warm, as the editor's is.
// Every call fails the benchmark when Chromium does not answer within 30 seconds.

#include <sys/types.h>

#include <string>
#include <vector>

namespace kelvo::bench {

class ChromiumPipe {
public:
    // Starts Chromium with a blank page in a window of the given size (and viewport), with a
    // profile of its own in the temporary folder.
    ChromiumPipe(int widthPx, int heightPx);
    // A viewport within the window's size: a larger one makes screenshots stall at times.
    void SetViewport(int widthPx, int heightPx);
    // Closes Chromium (killed when it does not end within 10 seconds) and removes what it left.
    ~ChromiumPipe();
    ChromiumPipe(const ChromiumPipe&) = delete;
    ChromiumPipe& operator=(const ChromiumPipe&) = delete;

    // Loads the page (up to its load event) and takes a PNG screenshot of the viewport; returns
    // the screenshot's base64 text.
    std::string LoadAndShoot(const std::string& url);

private:
    // Sends a command (to the page's session unless `browser`) and returns its id.
    int Send(const std::string& method, const std::string& params, bool browser);
    // Sends a command and returns its answer.
    std::string Call(const std::string& method, const std::string& params, bool browser = false);
    // Reads messages until each needle was in one, in any order; returns the message that held
    // the first. Other messages are dropped.
    std::string WaitFor(const std::string& what, const std::vector<std::string>& needles);
    static std::string AnswerTo(int id);

    std::string profile_;
    pid_t pid_ = -1;
    int toChromium_ = -1, fromChromium_ = -1;
    int nextId_ = 1;
    std::string session_;
    std::string pending_;
};

}  // namespace kelvo::bench

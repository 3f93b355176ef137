/*
 * Starts headless Chromium with two pipes on its fd 3 and fd 4 and drives it with DevTools JSON
 * messages, each ended by a NUL byte. Send gives each command the next id and adds the page's
 * session id unless it is a browser command. Call pairs Send with WaitFor on that id's answer and
 * fails on any answer holding an error. WaitFor keeps partial reads in pending_ across calls. The
 * constructor must create and attach a target before any page command, since session_ stays empty
 * until then.
 */
#include "chromium_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench.h"

// Declared so that posix_spawnp hands Chromium this process's own environment.
extern char** environ;

namespace kelvo::bench {

namespace {

// The string value of "key":"..." in a message ("" when absent).
std::string StringField(const std::string& message, const std::string& key) {
    // For key "targetId", the message {"result":{"targetId":"AB"}} gives AB: the value runs from
    // after the opening quote to the next quote.
    const std::string start = "\"" + key + "\":\"";
    const size_t at = message.find(start);
    if (at == std::string::npos) return "";
    const size_t from = at + start.size();
    const size_t to = message.find('"', from);
    return to == std::string::npos ? "" : message.substr(from, to - from);
}

}  // namespace

ChromiumPipe::ChromiumPipe(int widthPx, int heightPx) {
    int in[2], out[2];  // in: we write, Chromium reads on fd 3; out: Chromium writes on fd 4
    // O_CLOEXEC keeps every pipe end out of Chromium; the dup2 actions below make fd 3 and fd 4
    // without that flag, so the child keeps only those two.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) Fail("no pipes for Chromium");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 3);
    posix_spawn_file_actions_adddup2(&actions, out[1], 4);
    // Chromium's output goes to /dev/null, away from the benchmark's printed table.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string size = "--window-size=" + std::to_string(widthPx) + "," + std::to_string(heightPx);
    profile_ = MakeTempFolder("kelvo-bench-chromium-");
    const std::string profile = "--user-data-dir=" + profile_;
    const char* argv[] = {"chromium",      "--headless",        "--no-sandbox",
                          "--disable-gpu", "--hide-scrollbars", "--remote-debugging-pipe",
                          profile.c_str(), size.c_str(),        "about:blank",
                          nullptr};
    const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends so that a read on fromChromium_ returns 0 once Chromium
    // exits, instead of blocking.
    close(in[0]);
    close(out[1]);
    toChromium_ = in[1];
    fromChromium_ = out[0];
    if (rc != 0) Fail("chromium could not be started");
    // With SIGPIPE ignored, a write to a pipe whose reader is gone returns an error, which Send
    // and the destructor handle, instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    const std::string target =
        StringField(Call("Target.createTarget", R"({"url":"about:blank"})", true), "targetId");
    // With flatten, the session's commands travel on this same pipe, tagged with the sessionId
    // field that Send adds.
    session_ =
        StringField(Call("Target.attachToTarget", R"({"targetId":")" + target + R"(","flatten":true})", true),
                    "sessionId");
    if (session_.empty()) Fail("chromium gave no page session");
    // Page events such as loadEventFired, which LoadAndShoot waits for, are sent only once the
    // domain is enabled.
    Call("Page.enable", "{}");
    SetViewport(widthPx, heightPx);
}

void ChromiumPipe::SetViewport(int widthPx, int heightPx) {
    Call("Emulation.setDeviceMetricsOverride", R"({"width":)" + std::to_string(widthPx) + R"(,"height":)" +
                                                   std::to_string(heightPx) +
                                                   R"(,"deviceScaleFactor":1,"mobile":false})");
}

ChromiumPipe::~ChromiumPipe() {
    // Closed as a user closes it, so that it takes down what it made outside its profile (the
    // folder of its single-instance socket, in the temporary folder); killed when it lingers.
    if (pid_ > 0) {
        // Id 0 lies outside Send's numbering, which starts at 1; the trailing NUL ends the
        // message.
        const std::string closeIt = std::string(R"({"id":0,"method":"Browser.close","params":{}})") + '\0';
        if (write(toChromium_, closeIt.data(), closeIt.size()) < 0) {
            // gone already: the wait below finds it ended
        }
        close(toChromium_);
        close(fromChromium_);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        // waitpid with WNOHANG returns 0 while Chromium runs; it is checked every 20 ms, and after
        // the deadline SIGKILL and a blocking wait reap it.
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // A killed one left its socket's folder: the profile's link names it.
    std::error_code ec;
    const std::filesystem::path socket = std::filesystem::read_symlink(profile_ + "/SingletonSocket", ec);
    // A missing link sets ec and removes nothing; only a folder whose name holds "org.chromium."
    // is removed.
    if (!ec && socket.parent_path().filename().string().find("org.chromium.") != std::string::npos)
        std::filesystem::remove_all(socket.parent_path(), ec);
    std::filesystem::remove_all(profile_, ec);
}

std::string ChromiumPipe::LoadAndShoot(const std::string& url) {
    // The load event may come before or after the answer to the navigation.
    const int id = Send("Page.navigate", R"({"url":")" + url + R"("})", false);
    // The answer is needle 0, so the answer is what WaitFor returns, and the error check below
    // looks at it alone.
    const std::string answer = WaitFor("Page.navigate", {AnswerTo(id), R"("method":"Page.loadEventFired")"});
    if (answer.find(R"("error":)") != std::string::npos) Fail("chromium did not load " + url + ": " + answer);
    // The answer's data field holds the PNG as base64 text.
    const std::string shot = StringField(Call("Page.captureScreenshot", R"({"format":"png"})"), "data");
    if (shot.empty()) Fail("chromium took no screenshot of " + url);
    return shot;
}

int ChromiumPipe::Send(const std::string& method, const std::string& params, bool browser) {
    const int id = nextId_++;
    std::string message =
        R"({"id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":)" + params;
    if (!browser) message += R"(,"sessionId":")" + session_ + "\"";
    message += '}';
    message += '\0';
    // A write may take fewer bytes than asked, so the rest is sent in a loop; n <= 0 covers a
    // closed pipe.
    for (size_t sent = 0; sent < message.size();) {
        const ssize_t n = write(toChromium_, message.data() + sent, message.size() - sent);
        if (n <= 0) Fail("chromium stopped listening");
        sent += size_t(n);
    }
    return id;
}

std::string ChromiumPipe::Call(const std::string& method, const std::string& params, bool browser) {
    const std::string answer = WaitFor(method, {AnswerTo(Send(method, params, browser))});
    if (answer.find(R"("error":)") != std::string::npos) Fail("chromium refused " + method + ": " + answer);
    return answer;
}

// The trailing comma keeps id 1's prefix {"id":1, from matching {"id":12,.
std::string ChromiumPipe::AnswerTo(int id) { return R"({"id":)" + std::to_string(id) + ","; }

std::string ChromiumPipe::WaitFor(const std::string& what, const std::vector<std::string>& needles) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::vector<bool> seen(needles.size(), false);
    std::string first;
    for (;;) {
        // Every complete message is taken from the front; a partial tail waits in pending_ for the
        // next read, and messages after the one that completes the needles stay buffered for the
        // next WaitFor.
        for (size_t end; (end = pending_.find('\0')) != std::string::npos;) {
            const std::string message = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            for (size_t i = 0; i < needles.size(); ++i)
                if (!seen[i] && message.find(needles[i]) != std::string::npos) {
                    seen[i] = true;
                    if (i == 0) first = message;
                }
            if (std::find(seen.begin(), seen.end(), false) == seen.end()) return first;
        }
        // The time left is recomputed on each pass, so the 30 seconds bound the whole wait, not
        // each read.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fromChromium_, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) {
            std::string missing;
            for (size_t i = 0; i < needles.size(); ++i)
                if (!seen[i]) missing += " " + needles[i];
            Fail("chromium did not answer " + what + " (waiting for" + missing + ")");
        }
        char buffer[65536];
        const ssize_t n = read(fromChromium_, buffer, sizeof buffer);
        // A read of 0 means Chromium closed its end; the parent's copy was closed after the spawn.
        if (n <= 0) Fail("chromium closed its pipe");
        pending_.append(buffer, size_t(n));
    }
}

}  // namespace kelvo::bench

#pragma once
// A probe of how soon a program's main thread answers the display: the window manager's ping
// (_NET_WM_PING), which a Qt program answers from its main thread's event loop, as it handles
// input. A ping that waits is a click that waits.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench.h"
#include "private_display.h"

namespace kelvo::bench {

// Watches one program's windows on the display: when its first window is mapped, and how soon
// its main thread answers pings sent every few milliseconds from then on.
class PingProbe {
public:
    // Connects to the display and watches it for maps, before the program starts (fails the
    // benchmark when it cannot). Pings go out over `seconds` from the moment the window shows.
    PingProbe(const std::string& display, double seconds);
    ~PingProbe();
    // The program whose window to watch for.
    void Watch(pid_t pid) { pid_ = pid; }

    // Reads what the server sent and sends the pings that are due. Call often (every few
    // hundred microseconds): a ping goes out when it is due and is timed from then.
    void Step();
    // The moment the program's first (not override-redirect) window was mapped.
    std::optional<Clock::time_point> Shown() const { return shown_; }
    // True once the pinging time is over and every ping has been answered.
    bool Finished() const;
    // The longest time, in ms, a ping waited for its answer (an unanswered one: until now): the
    // longest stretch in which the main thread answered nothing, to within the pinging interval.
    double LongestWaitMs() const;
    // When the ping that waited longest was sent, in ms after the window showed.
    double LongestWaitStartMs() const;

private:
    struct Ping {
        Clock::time_point sent;
        std::optional<Clock::time_point> answered;
    };
    const Ping* Longest() const;
    void Read();
    void NoteMapped(unsigned window, bool overrideRedirect);
    void SendPing();
    bool Pinging() const;

    struct Connection;
    std::unique_ptr<Connection> x_;
    pid_t pid_ = 0;
    Clock::duration span_;
    unsigned window_ = 0;
    std::optional<Clock::time_point> shown_;
    std::vector<Ping> pings_;
};

}  // namespace kelvo::bench

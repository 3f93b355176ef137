/*
 * Implements the ping probe over XCB. The constructor connects, interns the three atoms and
 * selects structure events on the root window, so that window maps and ping answers both arrive on
 * this connection. Step, called in a loop, drains events through Read, which uses NoteMapped to
 * record the watched program's first mapped window and timestamps ping answers, then sends a ping
 * once one is due. Each ping's serial is its index in pings_; it travels in the time field and
 * comes back unchanged, so an answer is matched to its ping by index. Longest and the two figures
 * built on it count an unanswered ping's wait up to now.
 */
#include "display_probe.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kelvo::bench {

namespace {

// A ping every this often: the stretches measured are this close to the truth.
constexpr auto PingInterval = std::chrono::milliseconds(5);

// With only_if_exists set to 0 the atom is created if absent; a failed reply yields XCB_ATOM_NONE,
// and the reply buffer is freed here because the caller owns it.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

}  // namespace

struct PingProbe::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t protocols = 0, ping = 0, pidAtom = 0;

    ~Connection() {
        if (c) xcb_disconnect(c);
    }

    // The process that made a window, as the toolkit records it (_NET_WM_PID); 0 when unknown.
    pid_t OwnerOf(xcb_window_t w) const {
        // Asks for exactly one 32-bit CARDINAL; a missing property or one of any other length
        // leaves the owner at 0.
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t owner = 0;
        if (r && xcb_get_property_value_length(r) == 4)
            owner = pid_t(*static_cast<std::uint32_t*>(xcb_get_property_value(r)));
        std::free(r);
        return owner;
    }
};

PingProbe::PingProbe(const std::string& display, double seconds)
    : x_(std::make_unique<Connection>()),
      span_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))) {
    // xcb_connect returns a connection object even when it fails, so failure is detected only
    // through xcb_connection_has_error.
    x_->c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(x_->c)) Fail("cannot connect to the display " + display);
    x_->root = xcb_setup_roots_iterator(xcb_get_setup(x_->c)).data->root;
    x_->protocols = Atom(x_->c, "WM_PROTOCOLS");
    x_->ping = Atom(x_->c, "_NET_WM_PING");
    x_->pidAtom = Atom(x_->c, "_NET_WM_PID");
    // Maps of top-level windows, and the answers, which are sent to the root window.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_->c, x_->root, XCB_CW_EVENT_MASK, &mask);
    // A round trip: the server has the selection before the program can map anything.
    std::free(xcb_get_input_focus_reply(x_->c, xcb_get_input_focus(x_->c), nullptr));
}

PingProbe::~PingProbe() = default;

void PingProbe::Step() {
    Read();
    if (Pinging()) {
        // The first ping is due the moment the window shows; each later one is due 5 ms after the
        // previous send, not its due time, so a late Step shifts the schedule instead of bunching
        // pings.
        const auto due = pings_.empty() ? *shown_ : pings_.back().sent + PingInterval;
        if (Clock::now() >= due) SendPing();
    }
}

void PingProbe::Read() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_->c)) {
        const Clock::time_point now = Clock::now();
        // Masking with 0x7f clears the bit that marks events delivered through SendEvent, which is
        // how the program returns its answer.
        switch (e->response_type & 0x7f) {
            case XCB_MAP_NOTIFY: {
                const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
                NoteMapped(m->window, m->override_redirect);
                break;
            }
            case XCB_CLIENT_MESSAGE: {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                // Only answers naming the watched window count; an out-of-range serial is ignored,
                // and a repeated answer keeps the first time.
                if (m->type == x_->protocols && m->data.data32[0] == x_->ping &&
                    m->data.data32[2] == window_) {
                    const std::uint32_t serial = m->data.data32[1];
                    if (serial < pings_.size() && !pings_[serial].answered) pings_[serial].answered = now;
                }
                break;
            }
            default:
                break;
        }
        std::free(e);
    }
    if (xcb_connection_has_error(x_->c)) Fail("the connection to the display broke");
}

void PingProbe::NoteMapped(unsigned window, bool overrideRedirect) {
    // Only the first qualifying map counts; without a Watch call (pid_ 0) nothing is recorded, and
    // override-redirect windows such as menus are skipped.
    if (shown_ || overrideRedirect || pid_ == 0 || x_->OwnerOf(window) != pid_) return;
    window_ = window;
    shown_ = Clock::now();
}

void PingProbe::SendPing() {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window_;
    e.type = x_->protocols;
    e.data.data32[0] = x_->ping;
    e.data.data32[1] = std::uint32_t(pings_.size());  // the time field, echoed: our serial
    e.data.data32[2] = window_;
    pings_.push_back({Clock::now(), std::nullopt});
    // No event mask: the event goes to the client that made the window.
    xcb_send_event(x_->c, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(x_->c);
}

bool PingProbe::Pinging() const { return shown_ && Clock::now() - *shown_ < span_; }

// A ping that is never answered keeps this false for good, so the caller's own timeout has to end
// the wait.
bool PingProbe::Finished() const {
    if (!shown_ || Pinging()) return false;
    for (const Ping& p : pings_)
        if (!p.answered) return false;
    return true;
}

namespace {
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

// Strict comparison keeps the earliest of equally long waits.
const PingProbe::Ping* PingProbe::Longest() const {
    const Clock::time_point now = Clock::now();
    const Ping* longest = nullptr;
    for (const Ping& p : pings_)
        if (!longest || p.answered.value_or(now) - p.sent > longest->answered.value_or(now) - longest->sent)
            longest = &p;
    return longest;
}

double PingProbe::LongestWaitMs() const {
    const Ping* p = Longest();
    return p ? Ms(p->answered.value_or(Clock::now()) - p->sent) : 0;
}

double PingProbe::LongestWaitStartMs() const {
    const Ping* p = Longest();
    // shown_ is always set here, because pings are only sent while Pinging, which requires it.
    return p ? Ms(p->sent - *shown_) : 0;
}

}  // namespace kelvo::bench

#pragma once
// Web downloads over libcurl: one GET of an http or https address, run on a thread of its own (one
// for the process, with its own event loop and curl session: curl's multi interface on Qt's socket
// notifiers and timers), its result and progress handed to the calling thread's event loop, so that
// windows paint and buttons work while it goes on, whatever a server sends. The editor's downloads
// (web_download.h) and the download control use it.
//
// Every fetch: http and https only, for redirects too, and at most `maxRedirects` of them; HTTP/1.1
// only, one answer at a time on a connection (HTTP/2 is not offered: a picture gains nothing from it,
// and curl passes over some of its frames unseen); blanks in the address sent as %20; the proxy the
// environment names (http_proxy, https_proxy or HTTPS_PROXY, all_proxy or ALL_PROXY, and no_proxy or
// NO_PROXY for the hosts reached directly), https going through it in a tunnel: a proxy that answers
// the tunnel with a status of 300 or more fails the try at that answer, its body never read, and so
// does one whose answer's head passes 8 KB; the addresses of both families tried side by side, so one
// that never answers does not hold up the other; https verified against the system's certificates; the
// file asked for as it is, a body coded all the same read through content_coding.h (the codings of all
// its Content-Encoding fields together). Only a final answer of 200 or 203 carries the file: any other
// status fails, 206 (a part of the file) too. A body that ends before its end fails, however it is
// framed and coded: short of its declared length, before its last chunk, or a compressed stream that
// does not end. An answer whose framing is in doubt fails (answer_head.h): a CR outside a line end, a
// folded line, a Content-Length that is not one plain number, a Transfer-Encoding in an HTTP/1.0
// answer or beside a Content-Length, a transfer coding other than chunked alone, no status line; so do
// heads and trailers past 256 KB together. A status other than 200 and 203 fails at the end of its
// head, on its status, whatever the answer declares of its body; a redirect is followed whatever length
// its own body declares.
//
// What a try reads is counted at its sockets (wire_watch.h), whatever their family (a proxy reached
// through a Unix socket too): every byte taken from the server or the proxy, whatever it carries (heads, bodies and their framing, TLS, redirects' bodies, a proxy's
// answers, whatever follows a whole body); bytes the system holds for a socket unread are neither
// read nor counted, and go with the connection. No deadline while bytes come at 1 KB a second or
// more: fewer than that over the last `stallMs` (none at all too, also while connecting) ends the try
// as stalled, however they are spread; while the try itself decodes slices of its file, the period
// starts afresh. No more than `maxBytes` of the file are held at any time (the room made for it never
// passes the cap), and what a try held is freed when it ends. Once what was read passes twice
// `maxBytes` and a megabyte, the try ends as too large: the count is looked at after each read curl
// makes (up to 512 KB), after each line of a head, and, from outside curl and OpenSSL, about once a
// millisecond, the try's sockets shut down the moment it has passed, whatever curl or OpenSSL is
// doing (a TLS read that takes record after record, a proxy's answer read a byte at a time): it
// passes the bound by one read, or what a few milliseconds bring, at most. Within a turn of curl's, the
// bound, a proxy's refusal and its 8 KB head end the turn, and a compressed body is decoded a slice at
// a time, the downloads' event loop running between slices: a cancel or the fetch's end is honoured
// within milliseconds. The fetches share connections (curl_session.h): the next request to a host goes
// over the one the last answer left open.
// A user name and password in the address are those shared/web_address.h reads for the screen; one
// that holds a NUL once decoded is refused (BadAddress) before anything is sent, never sent cut short.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelvo::platform {

struct FetchRequest {
    std::string address;
    // A larger file, or a larger declared length, fails; so do more than twice it and a megabyte read
    // from the network in one try. Any value.
    std::size_t maxBytes = std::size_t(64) << 20;
    // Less than 1 KB a second over the last this long (none at all too, also while connecting) fails
    // the try.
    int stallMs = 30000;
    int maxRedirects = 5;
    // A PEM file of the certificates https servers are verified against; empty: the system's.
    std::string certificates;
    // Called from the caller's event loop as body bytes arrive, with the latest figures (calls for
    // bytes that came close together are one): received, and the declared length or -1. Must not
    // throw; may destroy the Fetch.
    std::function<void(std::int64_t, std::int64_t)> progress;
};

enum class FetchError {
    None,
    BadAddress,  // not http or https with a host, or a login that cannot be sent; or a redirect to
                 // an address not http or https
    Stalled,     // below the floor over the last stallMs
    TooLarge,    // the file, or its declared length, passes maxBytes; or what was read, its bound
    Network,     // no connection, TLS refused, a body cut short, an answer that cannot be read (its
                 // framing in doubt), a coding other than gzip or deflate, or more than one; a proxy
                 // that refused the tunnel (status is its answer's) or whose answer cannot be read;
                 // options this libcurl cannot set
    Status,      // a final answer other than 200 and 203
    Redirects,   // more than maxRedirects
    Cancelled,
};

struct FetchResult {
    FetchError error = FetchError::None;
    int status = 0;       // the last HTTP status, 0 when none came
    std::string reason;   // that answer's reason phrase ("Not Found"); "" when it gave none
    std::string address;  // the last address asked (after redirects), without user name and password
    // On failure, one sentence of the program's own for a message box, naming `address` (never a user
    // name or password, never the words of the library below) and the proxy where the proxy failed (its
    // certificate, its answer to the tunnel, its SOCKS reply; never its address or login); "" on success.
    std::string description;
    std::string bytes;  // the file; empty on any failure
    bool ok() const { return error == FetchError::None; }
};

// One fetch under way; it starts at once. `done` is called once, later, from the event loop of the
// thread that made the Fetch, unless the Fetch is destroyed first. Destroying it ends the fetch at any
// time (also from inside `done` or `progress`): no call follows, its connections are shut down at
// once, and what it held is freed on the downloads' thread within milliseconds. Needs a
// QCoreApplication, and an event loop on the calling thread.
class Fetch {
public:
    Fetch(FetchRequest request, std::function<void(FetchResult)> done);
    ~Fetch();
    Fetch(const Fetch&) = delete;
    Fetch& operator=(const Fetch&) = delete;

    class Transfer;

private:
    Transfer* transfer_;
};

// Fetches `request`, running the event loop until the fetch ends. `cancelled` is asked every 50 ms
// (first before anything starts); true ends the fetch as Cancelled at once. Needs a QCoreApplication.
// Never throws but for want of memory.
FetchResult FetchAndWait(const FetchRequest& request, const std::function<bool()>& cancelled = {});

// True for an address a fetch starts from: http or https with a host (blanks allowed).
bool IsWebAddress(const std::string& address);

// `address` without the user name and password its authority may hold, read by the one rule the
// screen and the request's login use (shared/web_address.h), so that a user information holding an
// '@' is never half shown. Never throws but for want of memory.
std::string WithoutCredentials(std::string_view address);

}  // namespace kelvo::platform

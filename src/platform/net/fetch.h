#pragma once
// Web downloads over libcurl: one GET of an http or https address, run by the event loop of the
// calling thread (curl's multi interface on Qt's socket notifiers and timers), so that windows paint
// and buttons work while it goes on. The editor's downloads (web_download.h) and the download control
// use it.
//
// Every fetch: http and https only, for redirects too, and at most `maxRedirects` of them; blanks in
// the address sent as %20; the proxy the environment names (http_proxy, https_proxy, all_proxy, and
// no_proxy for the hosts reached directly); the addresses of both families tried side by side, so one
// that never answers does not hold up the other; https verified against the system's certificates;
// the file asked for as it is, a body coded all the same read through content_coding.h (the codings
// of all its Content-Encoding fields together). A body that ends before its end fails, however it is
// framed and coded: short of its declared length, before its last chunk, or a compressed stream that
// does not end. An answer whose framing is in doubt fails (answer_head.h): a CR outside a line end, a
// folded line, a Content-Length that is not one plain number, a transfer coding other than chunked
// alone, no status line; so do heads and trailers past 256 KB together. No deadline while
// bytes arrive; `stallMs` without a byte from the server ends the try. No more than `maxBytes` of the
// file are held at any time, and what a try held is freed when it ends. A compressed body is decoded a
// slice at a time, the event loop running between slices, so that a cancel or the fetch's end is
// honoured within milliseconds whatever the body stands for. The fetches of a thread share its
// connections (curl_session.h): the next request to a host goes over the one the last answer left open.
// A user name and password in the address are those shared/web_address.h reads for the screen.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelvo::platform {

struct FetchRequest {
    std::string address;
    std::size_t maxBytes = std::size_t(64)
                           << 20;  // a larger file, or a larger declared length, fails; any value
    int stallMs = 30000;           // this long without a byte from the server (also to connect) fails the try
    int maxRedirects = 5;
    // A PEM file of the certificates https servers are verified against; empty: the system's.
    std::string certificates;
    // Called from the event loop as body bytes arrive: received, and the declared length or -1. Must
    // not throw; may destroy the Fetch.
    std::function<void(std::int64_t, std::int64_t)> progress;
};

enum class FetchError {
    None,
    BadAddress,  // not http or https with a host; or a redirect to such an address
    Stalled,     // stallMs without a byte
    TooLarge,    // the file, or its declared length, passes maxBytes
    Network,     // no connection, TLS refused, a body cut short, an answer that cannot be read (its
                 // framing in doubt), a coding other than gzip or deflate, or more than one; options
                 // this libcurl cannot set
    Status,      // a final answer other than 2xx
    Redirects,   // more than maxRedirects
    Cancelled,
};

struct FetchResult {
    FetchError error = FetchError::None;
    int status = 0;           // the last HTTP status, 0 when none came
    std::string reason;       // that answer's reason phrase ("Not Found"); "" when it gave none
    std::string address;      // the last address asked (after redirects), without user name and password
    std::string description;  // a sentence for a message box, naming no user name or password; "" on success
    std::string bytes;        // the file; empty on any failure
    bool ok() const { return error == FetchError::None; }
};

// One fetch under way; it starts at once. `done` is called once, later, from the event loop, unless the
// Fetch is destroyed first. Destroying it ends the fetch at any time (also from inside `done` or
// `progress`) without a call, and frees what it held. Needs a QCoreApplication.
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

// `address` without the user name, password and login options its authority may hold, as curl
// reads and writes it back (the scheme in small letters, "/" for an empty path; "http://u:p@h/a b"
// -> "http://h/a b"). An address curl cannot read comes back as it is when it holds no "@", else "".
// Never throws but for want of memory.
std::string WithoutCredentials(std::string_view address);

}  // namespace kelvo::platform

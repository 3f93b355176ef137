#pragma once
// One blocking web download over the platform's HTTP client (http_client.h), for pictures a page
// names by web address.
// Only http and https; every try ends within its timeout; no more than `maxBytes` are ever
// held, whatever the transfer encoding (the body is read as it arrives, through a bounded
// buffer); redirects are followed by hand, to http or https only and at most `maxRedirects`
// times. Blanks in the address are sent as %20. Events are dispatched while it waits, and the
// caller's `cancelled` is asked several times a second.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kelvo::platform {

struct HttpGetOptions {
    int timeoutMs = 30000;                         // the whole try, redirects included
    std::size_t maxBytes = std::size_t(64) << 20;  // larger bodies fail, nothing kept
    int maxRedirects = 5;
    // Called as bytes arrive (received, total or -1 when the server did not say).
    std::function<void(std::int64_t, std::int64_t)> progress;
    // Asked while the download waits; true ends it at once as Cancelled.
    std::function<bool()> cancelled;
};

// Network: the connection failed or broke, also after a good status; a body shorter than the
// length the server declared, or sent in chunks and closed before its last one; an answer that
// cannot be read as HTTP/1.x; a compressed body whose stream does not end, or one in a coding
// other than gzip or deflate (the file is asked for as it is: content_coding.h).
enum class HttpError { None, BadAddress, Timeout, TooLarge, Network, Status, Redirects, Cancelled };

struct HttpGetResult {
    HttpError error = HttpError::None;
    int status = 0;           // the last HTTP status seen, 0 when none
    std::string description;  // a sentence for a message box, "" on success
    std::string bytes;        // the body; empty on any failure
    bool ok() const { return error == HttpError::None; }
};

// Downloads `url`. Never throws; a failure is reported in the result and keeps no bytes.
HttpGetResult HttpGet(const std::string& url, const HttpGetOptions& options = {});

// The address as sent: blanks as %20, any other text unchanged.
std::string EncodeBlanksInUrl(const std::string& url);

}  // namespace kelvo::platform

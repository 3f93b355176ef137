#pragma once
// A small HTTP server for the download tests: listens on 127.0.0.1 only (a free port), answers
// a bounded number of requests from a table of routes, and stops by itself after that many
// requests or when destroyed. It closes each connection after one answer, or, when made to keep
// connections, answers every request a client sends on one until the client closes it or opens
// another.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvo::test {

// How a body's end is told: by its Content-Length, by the final chunk, or by the close alone.
enum class Framing { Length, Chunked, Close };

// `bytes` compressed as gzip (with `windowBits` 15 as zlib deflate, with -15 as raw deflate).
inline std::string Gzip(const std::string& bytes, int windowBits = 16 + MAX_WBITS) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A gzip body that stands for `megabytes` megabytes of zeros, in as many members of a megabyte each:
// about a kilobyte for each.
inline std::string GzipZeros(int megabytes) {
    const std::string member = Gzip(std::string(1 << 20, '\0'));
    std::string out;
    out.reserve(member.size() * static_cast<std::size_t>(megabytes));
    for (int i = 0; i < megabytes; ++i) out += member;
    return out;
}

struct Route {
    int status = 200;
    std::string body;
    std::string location;           // a redirect target (with status 3xx)
    int failuresFirst = 0;          // answer 500 to this many requests first
    int stallMs = 0;                // wait this long before answering
    long long declaredLength = -1;  // a Content-Length other than the body's
    bool endless = false;           // a chunked body that never ends, sent until the client goes
    std::string coding;             // a Content-Encoding, sent whatever the request asked for
    Framing framing = Framing::Length;
    long long cutAt = -1;     // the connection closes after this many bytes of the body, framed as whole
    std::string extraHead;    // header lines sent as they are, each with its CRLF
    int trickleMs = 0;        // the body sent in ten pieces, this long apart
    long long holdAt = -1;    // after this many bytes of the body nothing more, the connection held open
    std::string raw;          // sent as it stands in place of the answer (status line, fields, body)
    std::string endlessLine;  // after the answer, sent again and again until the client goes
    int dripMs = 0;           // endlessLine sent a byte at a time, this long apart, for up to 20 s
    // Sent in place of the answer, one after another, `pieceMs` apart; then the connection closes.
    std::vector<std::string> pieces;
    int pieceMs = 0;
};

// A chunked answer of `body` in one chunk, then trailer lines that never end.
inline Route TrailersWithoutEnd(const std::string& body) {
    char size[20];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return {.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(size) + "\r\n" +
                   body + "\r\n0\r\n",
            .endlessLine = "X-Trailer: " + std::string(100, 't') + "\r\n"};
}

enum class Connections { ClosedAfterEachAnswer, Kept };

// A socket listening on 127.0.0.1 at a free port, which `port` receives; -1 when none could be had.
inline int ListenOnLoopback(int& port, int backlog = 16) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// The next connection taken on `listening`, looked for every 50 ms; -1 once `stop` is set.
inline int NextConnection(int listening, const std::atomic<bool>& stop) {
    while (!stop) {
        pollfd p{listening, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        if (const int c = ::accept(listening, nullptr, nullptr); c >= 0) return c;
    }
    return -1;
}

class LoopbackServer {
public:
    explicit LoopbackServer(int maxRequests = 200,
                            Connections connections = Connections::ClosedAfterEachAnswer)
        : maxRequests_(maxRequests), keep_(connections == Connections::Kept) {
        fd_ = ListenOnLoopback(port_);
        if (fd_ < 0) return;
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    void Set(const std::string& path, Route r) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(r);
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }
    int Hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        return hits_[path];
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Each request's line and header fields as received, without the blank line that ends them.
    std::vector<std::string> RequestHeads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return heads_;
    }
    // Body bytes (and endless lines) the server got into the socket, over all requests.
    long long BodyBytesSent() const { return bodySent_; }
    // The connections clients opened.
    int ConnectionsAccepted() const { return connections_; }

private:
    void Serve() {
        for (int served = 0; served < maxRequests_ && !stop_;) {
            const int c = NextConnection(fd_, stop_);
            if (c < 0) break;
            ++connections_;
            do ++served;
            while (Answer(c) && keep_ && served < maxRequests_ && NextRequestOn(c));
            ::close(c);
        }
    }
    // True when the client sends another request on `c`; false when it closes `c` or opens another
    // connection.
    bool NextRequestOn(int c) {
        while (!stop_) {
            pollfd p[2] = {{c, POLLIN, 0}, {fd_, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            if (p[1].revents & POLLIN) return false;
            char byte;
            return ::recv(c, &byte, 1, MSG_PEEK) > 0;
        }
        return false;
    }
    // Answers one request on `c`; true when the connection may carry another.
    bool Answer(int c) {
        std::string request;
        char buf[4096];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            // Up to the end of this request's head: the next one stays for the next answer.
            const ssize_t n = ::recv(c, buf, sizeof buf, MSG_PEEK);
            if (n <= 0) return false;
            const std::string seen = request + std::string(buf, static_cast<std::size_t>(n));
            const auto end = seen.find("\r\n\r\n");
            const std::size_t take =
                end == std::string::npos ? static_cast<std::size_t>(n) : end + 4 - request.size();
            if (::recv(c, buf, take, 0) != static_cast<ssize_t>(take)) return false;
            request.append(buf, take);
        }
        const auto sp1 = request.find(' ');
        const auto sp2 = request.find(' ', sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
        const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
        Route r;
        bool known = false, fail = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(path);
            heads_.push_back(request.substr(0, request.find("\r\n\r\n")));
            const int hit = ++hits_[path];
            auto it = routes_.find(path);
            if (it != routes_.end()) {
                known = true;
                r = it->second;
                fail = hit <= r.failuresFirst;
            }
        }
        if (r.stallMs > 0) Pause(r.stallMs);
        int status = known ? (fail ? 500 : r.status) : 404;
        std::string body = known && !fail ? r.body : "";
        std::string head = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
        const bool kept =
            keep_ && (!known || fail ||
                      (r.raw.empty() && r.pieces.empty() && r.framing != Framing::Close && r.cutAt < 0));
        if (!kept) head += "Connection: close\r\n";
        if (!r.location.empty() && !fail) head += "Location: " + r.location + "\r\n";
        if (known && !fail && !r.pieces.empty()) {
            for (std::size_t i = 0; i < r.pieces.size() && !stop_; ++i) {
                if (i > 0) Pause(r.pieceMs);
                if (!Send(c, r.pieces[i])) break;
                bodySent_ += static_cast<long long>(r.pieces[i].size());
            }
            return false;
        }
        if (known && !fail && !r.raw.empty()) {
            if (!Send(c, r.raw) || r.endlessLine.empty()) return false;
            if (r.dripMs > 0)
                Drip(c, r.endlessLine, r.dripMs);
            else
                SendWithoutEnd(c, r.endlessLine);
            return false;
        }
        if (known && !fail && r.endless) {
            head += "Transfer-Encoding: chunked\r\n\r\n";
            if (Send(c, head)) SendWithoutEnd(c, "10000\r\n" + std::string(0x10000, 'e') + "\r\n");
            return false;
        }
        if (known && !fail && !r.coding.empty()) head += "Content-Encoding: " + r.coding + "\r\n";
        if (known && !fail) head += r.extraHead;
        const long long length =
            known && !fail && r.declaredLength >= 0 ? r.declaredLength : static_cast<long long>(body.size());
        if (known && !fail && r.cutAt >= 0) body.resize(static_cast<std::size_t>(r.cutAt));
        const Framing framing = known && !fail ? r.framing : Framing::Length;
        if (framing == Framing::Length) head += "Content-Length: " + std::to_string(length) + "\r\n";
        if (framing == Framing::Chunked) {
            head += "Transfer-Encoding: chunked\r\n";
            body = Chunked(body, r.cutAt < 0);
        }
        head += "\r\n";
        if (known && !fail && r.trickleMs > 0) {
            Trickle(c, head, body, r.trickleMs);
            return false;
        }
        if (known && !fail && r.holdAt >= 0) {
            if (Send(c, head + body.substr(0, static_cast<std::size_t>(r.holdAt)))) HoldUntilTheClientGoes(c);
            return false;
        }
        // In one write: the answer's last bytes and the close reach the client close together.
        if (!Send(c, head + body)) return false;
        bodySent_ += static_cast<long long>(body.size());
        if (known && !fail && !r.endlessLine.empty()) SendWithoutEnd(c, r.endlessLine);
        return kept && r.endlessLine.empty();
    }
    // `bytes` again and again until the client goes, or 256 MB have gone in this answer (a bound for a
    // client that never stops reading).
    void SendWithoutEnd(int c, const std::string& bytes) {
        for (long long sent = 0; sent < (256LL << 20) && Send(c, bytes);
             sent += static_cast<long long>(bytes.size()))
            bodySent_ += static_cast<long long>(bytes.size());
    }
    // `bytes` again and again, one byte every `pauseMs`, until the client goes or 20 s have passed (a
    // bound for a client that never gives up).
    void Drip(int c, const std::string& bytes, int pauseMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (std::size_t at = 0; std::chrono::steady_clock::now() < end; at = (at + 1) % bytes.size()) {
            if (!Send(c, bytes.substr(at, 1))) return;
            bodySent_ += 1;
            Pause(pauseMs);
        }
    }
    void Trickle(int c, const std::string& head, const std::string& body, int pauseMs) {
        if (!Send(c, head)) return;
        const std::size_t piece = (body.size() + 9) / 10;
        for (std::size_t at = 0; at < body.size(); at += piece) {
            if (at > 0) Pause(pauseMs);
            if (!Send(c, body.substr(at, piece))) return;
        }
    }
    void HoldUntilTheClientGoes(int c) {
        char buf[4096];
        while (!stop_) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (::recv(c, buf, sizeof buf, 0) <= 0) return;
        }
    }
    void Pause(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stop_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // `body` in chunks of at most 1000 bytes, with the final chunk when `last`.
    static std::string Chunked(const std::string& body, bool last) {
        std::string out;
        char size[16];
        for (std::size_t at = 0; at < body.size(); at += 1000) {
            const std::size_t n = std::min<std::size_t>(1000, body.size() - at);
            std::snprintf(size, sizeof size, "%zx\r\n", n);
            out += size + body.substr(at, n) + "\r\n";
        }
        if (last) out += "0\r\n\r\n";
        return out;
    }
    // False once the client has gone or the server stops; never blocks past a stop.
    bool Send(int c, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            if (stop_) return false;
            pollfd p{c, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n =
                ::send(c, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    int maxRequests_;
    bool keep_;
    std::atomic<int> connections_{0};
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long long> bodySent_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::string> requests_;
    std::vector<std::string> heads_;
};

}  // namespace kelvo::test

// Downloads a 100 MB picture from a loopback server with the editor's fetch, and with the curl tool
// into a file (curl -o), and prints the ratio of the best of five rounds a side, taken in turns.
// Usage: fetch_bench [--quick]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bench.h"
#include "platform/net/fetch.h"

using namespace kelvo::bench;

namespace {

// Answers every request on 127.0.0.1 with the same picture, its length declared, one connection at a
// time, until destroyed.
class PictureServer {
public:
    // Fills the body, opens a listening socket on a free loopback port, then starts the serving
    // thread last, so that Serve finds fd_, port_ and head_ already set.
    explicit PictureServer(std::size_t bytes) : body_(bytes, '\0') {
        // Each byte comes from its own index, so the body is not one repeated value.
        for (std::size_t i = 0; i < bytes; ++i) body_[i] = static_cast<char>((i * 2654435761u) >> 13);
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left zero so bind picks a free one, and getsockname then writes the chosen
        // port back into addr.
        socklen_t len = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            Fail("no loopback server");
        port_ = ntohs(addr.sin_port);
        // Content-Length equals the body's size, so the client knows where the picture ends;
        // Connection: close fits the one response sent per connection.
        head_ = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(bytes) +
                "\r\nConnection: close\r\n\r\n";
        thread_ = std::thread([this] { Serve(); });
    }
    ~PictureServer() {
        // Serve wakes from poll at least every 50 ms and sees stop_, so join returns soon unless a
        // transfer is under way; fd_ is closed only after the thread has stopped using it.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/picture.jpg"; }
    std::size_t Size() const { return body_.size(); }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // A timeout or a poll error both just loop again and recheck stop_.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            // The body goes out only after a complete request head was read and the header was
            // sent; any failure just drops the connection.
            if (ReadHead(c) && Send(c, head_)) Send(c, body_);
            ::close(c);
        }
    }
    static bool ReadHead(int c) {
        std::string head;
        char buffer[4096];
        // Reads until the blank line that ends the request head, and gives up if the client closes
        // or errors first.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    static bool Send(int c, const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            // MSG_NOSIGNAL makes a client that hangs up early a failed send rather than a SIGPIPE
            // that ends the process.
            const ssize_t n = ::send(c, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::string body_, head_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    const bool quick = TakeQuickFlag(argc, argv);
    QCoreApplication app(argc, argv);
    // 8 << 20 is 8,388,608 bytes in quick mode; 100 << 20 is 104,857,600 otherwise.
    const std::size_t size = quick ? std::size_t(8) << 20 : std::size_t(100) << 20;
    const int rounds = quick ? 2 : 5;
    PictureServer server(size);
    const std::string file = MakeTempFile("kelvo-fetch-bench-");

    kelvo::platform::FetchRequest request;
    request.address = server.Url();
    request.maxBytes = size;
    double ours = 1e30, theirs = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        const kelvo::platform::FetchResult result = kelvo::platform::FetchAndWait(request);
        const double seconds = SecondsSince(start);
        // A failed or short download fails the benchmark rather than being timed.
        if (!result.ok() || result.bytes.size() != size) Fail("our download: " + result.description);
        ours = std::min(ours, seconds);
        // curl runs right after each of our downloads, so the two sides alternate; curl overwrites
        // the same file each round.
        theirs = std::min(theirs, RunToolOrFail({"curl", "-sS", "-o", file, server.Url()}));
        if (std::filesystem::file_size(file) != size) Fail("curl wrote a file of another size");
    }
    std::filesystem::remove(file);
    PrintRatio("a " + std::to_string(size >> 20) + " MB picture from a loopback server, against curl -o file",
               ours, theirs);
    return 0;
}

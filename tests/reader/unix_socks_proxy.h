#pragma once
// A SOCKS5 proxy on a Unix socket for the download tests, as a local privacy proxy offers one: it
// takes a client without login, reads its CONNECT (to whatever host it names) and carries the
// connection to one loopback port, both ways, until either side closes. One connection at a time;
// stops when destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "reader/loopback_server.h"

namespace kelvo::test {

class UnixSocksProxy {
public:
    // Listens at `path` and carries every connection to 127.0.0.1:`port`.
    UnixSocksProxy(std::string path, int port) : path_(std::move(path)), port_(port) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        ::unlink(path_.c_str());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 16) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        thread_ = std::thread([this] { Serve(); });
    }
    ~UnixSocksProxy() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        ::unlink(path_.c_str());
    }
    // The proxy as curl names one on a Unix socket.
    std::string Address() const { return "socks5h://localhost" + path_; }
    int Connections() const { return connections_; }

private:
    void Serve() {
        for (int client; (client = NextConnection(fd_, stop_)) >= 0;) {
            ++connections_;
            const int server = Handshake(client);
            if (server >= 0) Carry(client, server);
            if (server >= 0) ::close(server);
            ::close(client);
        }
    }
    // The greeting and the CONNECT, answered; the connection to the port, or -1.
    int Handshake(int client) {
        unsigned char b[300];
        if (!Read(client, b, 2) || b[0] != 5 || !Read(client, b + 2, b[1]) || !Write(client, "\x05\x00", 2))
            return -1;
        if (!Read(client, b, 4) || b[0] != 5 || b[1] != 1) return -1;
        std::size_t rest = b[3] == 1 ? 4 : b[3] == 4 ? 16 : 0;
        if (b[3] == 3) {
            if (!Read(client, b, 1)) return -1;
            rest = b[0];
        }
        if (!Read(client, b, rest + 2)) return -1;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<std::uint16_t>(port_));
        if (::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
            !Write(client, "\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10)) {
            ::close(server);
            return -1;
        }
        return server;
    }
    // Both ways until either side ends or the proxy stops.
    void Carry(int client, int server) {
        char buffer[65536];
        while (!stop_) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0 || !Write(p[1 - i].fd, buffer, static_cast<std::size_t>(n))) return;
            }
        }
    }
    bool Read(int fd, unsigned char* into, std::size_t n) {
        for (std::size_t got = 0; got < n;) {
            pollfd p{fd, POLLIN, 0};
            if (stop_ || ::poll(&p, 1, 5000) <= 0) return false;
            const ssize_t r = ::recv(fd, into + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    bool Write(int fd, const char* bytes, std::size_t n) {
        for (std::size_t sent = 0; sent < n;) {
            pollfd p{fd, POLLOUT, 0};
            if (stop_) return false;
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t w = ::send(fd, bytes + sent, n - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (w <= 0) return false;
            sent += static_cast<std::size_t>(w);
        }
        return true;
    }

    std::string path_;
    int port_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

}  // namespace kelvo::test

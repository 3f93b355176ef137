#pragma once
// What the downloads read from the network, counted from outside curl and OpenSSL: a thread of its
// own looks at every counted socket about once a millisecond while a transfer uses it, and shuts the
// transfer's sockets down the moment what it read passes its bound. So a server that keeps one read
// of OpenSSL's going without end (TLS records it takes one after another while the socket holds
// bytes, no callback of curl's running) is cut off all the same. Only the downloads' session
// (curl_session.h) uses it.
//
// A TCP socket is counted by the system (TCP_INFO's bytes received, less those waiting unread). A
// Unix socket has no such count: the watch connects to the address itself and has curl connect to a
// door of its own in its place (an abstract Unix name, taken from this process only), relaying
// between the two and counting what it takes from the far side (at most 64 KB at a time, and nothing
// while curl has not taken up what came before). Other families are not opened.
//
// Thread-safe: every call may come from any thread.

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace kelvo::platform {

// What one transfer's sockets brought, and its bound; shared by the transfer and the watch.
struct WireTally {
    explicit WireTally(std::uint64_t most) : bound(most) {}
    const std::uint64_t bound;
    std::atomic<std::uint64_t> read{0};
    // Past the bound: its sockets are shut down, and read no further.
    bool Over() const { return read.load() > bound; }
};

class WireWatch {
public:
    // The process's watch, its thread started on first use and kept to the end.
    static WireWatch& Instance();

    // A socket for curl to connect to `address` by, counted from its first byte, for no transfer yet;
    // -1 when none could be opened (for a Unix socket: when the address takes no connection now).
    // For a Unix socket, `address` and `length` are changed to the relay's door, which curl connects
    // to. Never throws.
    int Open(int family, int type, int protocol, sockaddr* address, socklen_t& length);
    // From now on what `socket` brings is `tally`'s (none: kept for the next transfer, which then
    // gets what came meanwhile); what came before goes to the one it had.
    void Assign(int socket, const std::shared_ptr<WireTally>& tally);
    // What `tally`'s sockets have brought, looked at afresh; shuts them down when past the bound.
    std::uint64_t Count(const std::shared_ptr<WireTally>& tally);
    // Shuts `tally`'s sockets down at once: whatever reads them next ends, with nothing read.
    void Cut(const std::shared_ptr<WireTally>& tally);
    // Counts `socket`'s last bytes and closes it (and its relay).
    void Close(int socket);

    struct State;

private:
    WireWatch();
    std::shared_ptr<State> state_;
};

}  // namespace kelvo::platform

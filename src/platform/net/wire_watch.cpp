#include "platform/net/wire_watch.h"

#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvo::platform {

namespace {

// How often a socket in use is looked at: the bound is passed by at most what arrives meanwhile.
constexpr int kLookMs = 1;
// What a relay holds on its way, each way.
constexpr std::size_t kRelayBytes = 64 * 1024;

// What the system has handed the process from a TCP socket: received, less what waits unread; false
// when it cannot tell.
bool TakenFromTcp(int socket, std::uint64_t& taken) {
    tcp_info info{};
    socklen_t size = sizeof info;
    int waiting = 0;
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received ||
        ioctl(socket, FIONREAD, &waiting) != 0 || waiting < 0 ||
        info.tcpi_bytes_received < static_cast<std::uint64_t>(waiting))
        return false;
    taken = info.tcpi_bytes_received - static_cast<std::uint64_t>(waiting);
    return true;
}

// `bytes` sent on as far as `socket` takes them now; false when it takes nothing more ever (the bytes
// are dropped).
bool SendSome(int socket, std::string& bytes) {
    if (bytes.empty()) return true;
    const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) bytes.erase(0, static_cast<std::size_t>(n));
    if (n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
    bytes.clear();
    return false;
}

enum class Took { Some, Nothing, Ended };

// Up to `room` bytes from `socket` onto `bytes`.
Took TakeSome(int socket, std::string& bytes, std::size_t room, std::size_t& taken) {
    char buffer[kRelayBytes];
    const ssize_t n = ::recv(socket, buffer, std::min(room, sizeof buffer), MSG_DONTWAIT);
    taken = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (n > 0) {
        bytes.append(buffer, taken);
        return Took::Some;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Took::Nothing;
    return Took::Ended;
}

}  // namespace

struct WireWatch::State {
    // A socket curl was given, by the descriptor curl holds.
    struct Socket {
        std::shared_ptr<WireTally> tally;  // whose its bytes are now; none between transfers
        std::uint64_t seen = 0;            // TCP: what was taken when last looked at
        std::uint64_t unclaimed = 0;       // relayed while no transfer had it
        bool cut = false;                  // shut down: read no further
        // A relay: the connection itself, the watch's end of curl's connection, and what curl connects
        // to until it has.
        int far = -1, near = -1, door = -1;
        std::string down, up;  // on their way to curl, and from it
        bool farEnded = false, nearEnded = false, nearShut = false, farShut = false;
        bool Relayed() const { return far >= 0; }
    };

    std::mutex mutex;
    std::map<int, Socket> sockets;
    int wake = -1;  // an eventfd: the sockets changed
    int dead = -1;  // /dev/null, put in place of a cut socket

    void Wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    }

    void Credit(Socket& s, std::uint64_t bytes) {
        if (s.tally)
            s.tally->read += bytes;
        else
            s.unclaimed += bytes;
    }

    void CountTcp(int socket, Socket& s) {
        std::uint64_t taken = 0;
        if (s.cut || s.Relayed() || !TakenFromTcp(socket, taken) || taken <= s.seen) return;
        Credit(s, taken - s.seen);
        s.seen = taken;
    }

    // The descriptor curl holds stays open (curl closes it) but reads nothing more: the connection
    // itself is shut and closed, /dev/null put in its place.
    void CutSocket(int socket, Socket& s) {
        if (s.cut) return;
        s.cut = true;
        ::shutdown(socket, SHUT_RDWR);
        if (dead >= 0) ::dup2(dead, socket);
        CloseRelay(s);
    }

    void CutOver(const std::shared_ptr<WireTally>& tally) {
        if (!tally || !tally->Over()) return;
        for (auto& [socket, s] : sockets)
            if (s.tally == tally) CutSocket(socket, s);
    }

    static void CloseRelay(Socket& s) {
        for (int fd : {s.far, s.near, s.door})
            if (fd >= 0) ::close(fd);
        s.far = s.near = s.door = -1;
        s.down.clear();
        s.up.clear();
    }

    // Moves what each side has for the other, counting what comes from the far side; an end of one
    // side is passed on once what it sent has gone.
    void Pump(Socket& s) {
        if (s.near < 0 && !Let(s)) return;
        std::size_t taken = 0;
        while (!s.farEnded && s.down.size() < kRelayBytes && !(s.tally && s.tally->Over())) {
            const Took took = TakeSome(s.far, s.down, kRelayBytes - s.down.size(), taken);
            Credit(s, taken);
            if (took == Took::Ended) s.farEnded = true;
            if (took != Took::Some) break;
            if (!SendSome(s.near, s.down)) s.farEnded = true;
        }
        if (!SendSome(s.near, s.down)) s.farEnded = true;
        if (s.farEnded && s.down.empty() && !s.nearShut) {
            ::shutdown(s.near, SHUT_WR);
            s.nearShut = true;
        }
        while (!s.nearEnded && s.up.size() < kRelayBytes) {
            const Took took = TakeSome(s.near, s.up, kRelayBytes - s.up.size(), taken);
            if (took == Took::Ended) s.nearEnded = true;
            if (took != Took::Some) break;
            if (!SendSome(s.far, s.up)) s.nearEnded = true;
        }
        if (!SendSome(s.far, s.up)) s.nearEnded = true;
        if (s.nearEnded && s.up.empty() && !s.farShut) {
            ::shutdown(s.far, SHUT_WR);
            s.farShut = true;
        }
    }

    // curl's connection, taken at the door once it knocks; only one from this process.
    static bool Let(Socket& s) {
        const int in = ::accept4(s.door, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (in < 0) return false;
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(in, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid != ::getpid()) {
            ::close(in);
            return false;
        }
        s.near = in;
        ::close(s.door);
        s.door = -1;
        return true;
    }

    // What to wait for: the wake, each relay's sides as their buffers allow; and whether a socket in
    // use is to be looked at soon.
    bool WaitList(std::vector<pollfd>& fds) {
        fds.assign(1, {wake, POLLIN, 0});
        bool look = false;
        for (const auto& [socket, s] : sockets) {
            if (s.cut) continue;
            if (!s.Relayed()) {
                look = look || s.tally != nullptr;
                continue;
            }
            if (s.door >= 0) {
                fds.push_back({s.door, POLLIN, 0});
                continue;
            }
            const short far = static_cast<short>((!s.farEnded && s.down.size() < kRelayBytes ? POLLIN : 0) |
                                                 (!s.up.empty() ? POLLOUT : 0));
            const short near = static_cast<short>((!s.nearEnded && s.up.size() < kRelayBytes ? POLLIN : 0) |
                                                  (!s.down.empty() ? POLLOUT : 0));
            if (far) fds.push_back({s.far, far, 0});
            if (near) fds.push_back({s.near, near, 0});
        }
        return look;
    }

    void Run() {
        std::vector<pollfd> fds;
        for (;;) {
            bool look = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                look = WaitList(fds);
            }
            ::poll(fds.data(), fds.size(), look ? kLookMs : -1);
            if (fds[0].revents & POLLIN) {
                std::uint64_t drained = 0;
                [[maybe_unused]] const ssize_t n = ::read(wake, &drained, sizeof drained);
            }
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& [socket, s] : sockets) {
                if (s.cut) continue;
                if (s.Relayed())
                    Pump(s);
                else if (s.tally)
                    CountTcp(socket, s);
                CutOver(s.tally);
            }
        }
    }
};

WireWatch& WireWatch::Instance() {
    // Kept to the end of the process: a download may be under way while it exits.
    static WireWatch* const watch = new WireWatch;
    return *watch;
}

WireWatch::WireWatch() : state_(std::make_shared<State>()) {
    state_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state_->dead = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    std::thread([state = state_] { state->Run(); }).detach();
}

int WireWatch::Open(int family, int type, int protocol, sockaddr* address, socklen_t& length) {
    if (family == AF_INET || family == AF_INET6) {
        const int socket = ::socket(family, type | SOCK_CLOEXEC, protocol);
        if (socket < 0) return -1;
        try {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->sockets[socket] = {};
        } catch (...) {
            ::close(socket);
            return -1;
        }
        return socket;
    }
    if (family != AF_UNIX || length > sizeof(sockaddr_un)) return -1;
    // The far side connected here, at once or not at all (a local listener takes it or refuses it);
    // curl's socket connects to a door of the watch's own in its place.
    static std::atomic<unsigned> doors{0};
    sockaddr_un door{};
    door.sun_family = AF_UNIX;
    const std::string name = "kelvo-wire-" + std::to_string(::getpid()) + "-" + std::to_string(doors++);
    std::memcpy(door.sun_path + 1, name.data(), name.size());  // an abstract name: no file
    const auto doorLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    State::Socket s;
    s.far = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    s.door = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int socket = ::socket(AF_UNIX, type | SOCK_CLOEXEC, protocol);
    if (s.far < 0 || s.door < 0 || socket < 0 || ::connect(s.far, address, length) != 0 ||
        ::bind(s.door, reinterpret_cast<sockaddr*>(&door), doorLength) != 0 || ::listen(s.door, 1) != 0) {
        State::CloseRelay(s);
        if (socket >= 0) ::close(socket);
        return -1;
    }
    try {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->sockets[socket] = std::move(s);
    } catch (...) {
        State::CloseRelay(s);
        ::close(socket);
        return -1;
    }
    std::memcpy(address, &door, doorLength);
    length = doorLength;
    state_->Wake();
    return socket;
}

void WireWatch::Assign(int socket, const std::shared_ptr<WireTally>& tally) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    const auto it = state_->sockets.find(socket);
    if (it == state_->sockets.end()) return;
    State::Socket& s = it->second;
    if (s.tally == tally) return;
    state_->CountTcp(socket, s);
    state_->CutOver(s.tally);
    s.tally = tally;
    if (tally) {
        tally->read += s.unclaimed;
        s.unclaimed = 0;
        state_->CutOver(tally);
    }
    state_->Wake();
}

std::uint64_t WireWatch::Count(const std::shared_ptr<WireTally>& tally) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (auto& [socket, s] : state_->sockets)
        if (s.tally == tally) state_->CountTcp(socket, s);
    state_->CutOver(tally);
    return tally->read;
}

void WireWatch::Cut(const std::shared_ptr<WireTally>& tally) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (auto& [socket, s] : state_->sockets)
        if (s.tally == tally) state_->CutSocket(socket, s);
}

void WireWatch::Close(int socket) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        const auto it = state_->sockets.find(socket);
        if (it != state_->sockets.end()) {
            state_->CountTcp(socket, it->second);
            State::CloseRelay(it->second);
            state_->sockets.erase(it);
        }
    }
    ::close(socket);
}

}  // namespace kelvo::platform

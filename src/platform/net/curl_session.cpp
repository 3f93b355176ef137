#include "platform/net/curl_session.h"

#include <QPointer>

#include <algorithm>
#include <optional>
#include <vector>

namespace kelvo::platform {

namespace {

// Idle connections kept for the next request, over all hosts.
constexpr long kKeptConnections = 8;

}  // namespace

CurlSession* CurlSession::OfThisThread() {
    thread_local std::unique_ptr<CurlSession> session;
    if (!session) {
        CURLM* multi = curl_multi_init();
        if (!multi) return nullptr;
        std::unique_ptr<CurlSession> made(new CurlSession(multi));
        if (!made->SetUp()) return nullptr;
        session = std::move(made);
    }
    return session.get();
}

CurlSession::CurlSession(CURLM* multi) : multi_(multi) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Drive(CURL_SOCKET_TIMEOUT, 0); });
}

CurlSession::~CurlSession() {
    // What the closes below count goes to no one: a transfer still added may be gone by now.
    std::vector<CURL*> added;
    for (const auto& [easy, client] : clients_) added.push_back(easy);
    clients_.clear();
    for (auto& [socket, counted] : counted_) Use(socket, counted, nullptr);
    for (CURL* easy : added) curl_multi_remove_handle(multi_, easy);
    curl_multi_cleanup(multi_);  // closes the kept connections, through Watch and OnCloseSocket
}

bool CurlSession::SetUp() {
    return curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlSession::OnSocket) == CURLM_OK &&
           curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this) == CURLM_OK &&
           curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlSession::OnTimer) == CURLM_OK &&
           curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this) == CURLM_OK &&
           curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kKeptConnections) == CURLM_OK;
}

// Every socket of the transfer is opened here, so that its bytes are counted from the first. A
// connection may outlive its transfer in curl's keeping, so it is closed through the session.
bool CurlSession::Add(CURL* easy, CurlClient* client) {
    Client& entry = clients_[easy];
    entry = {this, client};
    const bool ready =
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlSession::OnOpenSocket) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &entry) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlSession::OnCloseSocket) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this) == CURLE_OK &&
        // curl asks for its first timeout from here (OnTimer), and the transfer starts from the event loop.
        curl_multi_add_handle(multi_, easy) == CURLM_OK;
    if (!ready) clients_.erase(easy);
    return ready;
}

void CurlSession::Remove(CURL* easy) {
    const auto it = clients_.find(easy);
    if (it == clients_.end()) return;
    CurlClient* client = it->second.client;
    for (auto& [socket, counted] : counted_)
        if (counted.user == client) Use(socket, counted, nullptr);
    clients_.erase(it);
    curl_multi_remove_handle(multi_, easy);
}

std::uint64_t CurlSession::Received(CurlClient* client) { return WireWatch::Instance().Count(client->tally); }

// What `socket` brings from now on is `user`'s (none between transfers).
void CurlSession::Use(curl_socket_t socket, Counted& counted, CurlClient* user) {
    counted.user = user;
    WireWatch::Instance().Assign(socket, user ? user->tally : nullptr);
}

void CurlSession::Closing(curl_socket_t socket) {
    counted_.erase(socket);
    WireWatch::Instance().Close(socket);
}

// One turn of curl, then each client hears of it: the ones it ended, also with their code. A client
// may end any other on the way (its fetch destroyed), and is then passed over.
void CurlSession::Drive(curl_socket_t socket, int events) {
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
    struct Turn {
        QPointer<CurlClient> client;
        std::optional<CURLcode> ended;
    };
    std::vector<Turn> turns;
    for (const auto& [easy, entry] : clients_) turns.push_back({entry.client, std::nullopt});
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        const auto it = clients_.find(message->easy_handle);
        if (message->msg != CURLMSG_DONE || it == clients_.end()) continue;
        for (Turn& turn : turns)
            if (turn.client == it->second.client) turn.ended = message->data.result;
    }
    for (Turn& turn : turns) {
        if (turn.client) turn.client->AfterTurn();
        if (turn.client && turn.ended) turn.client->Ended(*turn.ended);
    }
}

// A socket curl watches for a transfer is that transfer's: a kept connection taken up again counts
// for the transfer that takes it, from what came after the last one was removed.
void CurlSession::Watch(CURL* easy, curl_socket_t socket, int what) {
    const auto client = clients_.find(easy);
    const auto counted = counted_.find(socket);
    if (client != clients_.end() && counted != counted_.end() && what != CURL_POLL_REMOVE &&
        counted->second.user != client->second.client)
        Use(socket, counted->second, client->second.client);
    if (what == CURL_POLL_REMOVE) {
        sockets_.erase(socket);
        return;
    }
    Watched& watched = sockets_[socket];
    const auto notifier = [&](std::unique_ptr<QSocketNotifier>& n, QSocketNotifier::Type type, int events) {
        if (!n) {
            n = std::make_unique<QSocketNotifier>(socket, type);
            connect(n.get(), &QSocketNotifier::activated, this,
                    [this, socket, events] { Drive(socket, events); });
        }
        return n.get();
    };
    const bool read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (read || watched.read)
        notifier(watched.read, QSocketNotifier::Read, CURL_CSELECT_IN)->setEnabled(read);
    if (write || watched.write)
        notifier(watched.write, QSocketNotifier::Write, CURL_CSELECT_OUT)->setEnabled(write);
}

int CurlSession::OnSocket(CURL* easy, curl_socket_t socket, int what, void* self, void*) {
    static_cast<CurlSession*>(self)->Watch(easy, socket, what);
    return 0;
}

int CurlSession::OnTimer(CURLM*, long ms, void* self) {
    QTimer& timer = static_cast<CurlSession*>(self)->timer_;
    if (ms < 0)
        timer.stop();
    else
        timer.start(static_cast<int>(std::min<long>(ms, 1 << 30)));
    return 0;
}

curl_socket_t CurlSession::OnOpenSocket(void* client, curlsocktype purpose, curl_sockaddr* address) {
    if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
    // curl connects to the address as the watch leaves it (a relay's door for a Unix socket).
    const int socket = WireWatch::Instance().Open(address->family, address->socktype, address->protocol,
                                                  &address->addr, address->addrlen);
    if (socket < 0) return CURL_SOCKET_BAD;
    const auto* entry = static_cast<const Client*>(client);
    try {
        entry->session->Use(socket, entry->session->counted_[socket], entry->client);
    } catch (...) {
        WireWatch::Instance().Close(socket);
        return CURL_SOCKET_BAD;
    }
    return socket;
}

int CurlSession::OnCloseSocket(void* self, curl_socket_t socket) {
    static_cast<CurlSession*>(self)->Closing(socket);
    return 0;
}

}  // namespace kelvo::platform

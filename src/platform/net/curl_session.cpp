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
    for (const auto& [easy, client] : clients_) curl_multi_remove_handle(multi_, easy);
    curl_multi_cleanup(multi_);  // closes the kept connections, through Watch
}

bool CurlSession::SetUp() {
    return curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlSession::OnSocket) == CURLM_OK &&
           curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this) == CURLM_OK &&
           curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlSession::OnTimer) == CURLM_OK &&
           curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this) == CURLM_OK &&
           curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kKeptConnections) == CURLM_OK;
}

bool CurlSession::Add(CURL* easy, CurlClient* client) {
    // curl asks for its first timeout from here (OnTimer), and the transfer starts from the event loop.
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return false;
    clients_[easy] = client;
    return true;
}

void CurlSession::Remove(CURL* easy) {
    if (clients_.erase(easy) > 0) curl_multi_remove_handle(multi_, easy);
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
    for (const auto& [easy, client] : clients_) turns.push_back({client, std::nullopt});
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        const auto it = clients_.find(message->easy_handle);
        if (message->msg != CURLMSG_DONE || it == clients_.end()) continue;
        for (Turn& turn : turns)
            if (turn.client == it->second) turn.ended = message->data.result;
    }
    for (Turn& turn : turns) {
        if (turn.client) turn.client->AfterTurn();
        if (turn.client && turn.ended) turn.client->Ended(*turn.ended);
    }
}

void CurlSession::Watch(curl_socket_t socket, int what) {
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

int CurlSession::OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    static_cast<CurlSession*>(self)->Watch(socket, what);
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

}  // namespace kelvo::platform

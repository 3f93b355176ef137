#pragma once
// A thread's one curl multi handle, run by the thread's event loop: curl's sockets on Qt's socket
// notifiers, its timeouts on a timer, as libcurl's own event examples do. The thread's fetches share
// it, and with it the connections an answer leaves open and the names looked up: a page of pictures
// from one host pays for one connection, not one for each picture. Only the downloads (fetch.cpp)
// use it.
//
// Every socket of its transfers is opened through the wire watch (wire_watch.h), which counts what is
// read from it, whatever it carries (heads, bodies and their framing, TLS records, a proxy's answers,
// frames curl passes over without a word), each for the transfer that uses the connection, and cuts a
// transfer off past its bound from outside curl's turn. What a kept connection brings between
// transfers goes to the next that takes it up. Names looked up by the system's resolver are not
// counted.

#include <curl/curl.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/net/wire_watch.h"

namespace kelvo::platform {

class CurlSession;

// A transfer the session runs. The session calls it from the event loop only, never inside curl;
// either call may destroy the client.
class CurlClient : public QObject {
public:
    // After each turn of curl (bytes may have come).
    virtual void AfterTurn() = 0;
    // curl has ended the transfer with `code`.
    virtual void Ended(CURLcode code) = 0;

    // What the transfer's sockets bring is counted to this, against its bound; set before Add.
    std::shared_ptr<WireTally> tally;
};

class CurlSession final : public QObject {
public:
    // The calling thread's session, made on first use and kept while the thread lives; nullptr when
    // curl cannot make one.
    static CurlSession* OfThisThread();
    ~CurlSession() override;

    // Runs `easy` for `client` (its tally set), from the event loop, until Remove; false when curl
    // refuses it. Sets the easy handle's socket callbacks (OPENSOCKET, CLOSESOCKET), which the caller
    // leaves alone.
    bool Add(CURL* easy, CurlClient* client);
    // Stops running `easy` (its transfer's connection closed unless the answer had ended whole). What
    // came for it before is counted to its client first.
    void Remove(CURL* easy);

    // The bytes read so far from the connections `client`'s transfer has used, looked at afresh.
    // Cheap (two system calls for each of its sockets): may be asked from inside curl's callbacks.
    std::uint64_t Received(CurlClient* client);

private:
    struct Client {
        CurlSession* session;
        CurlClient* client;
    };
    struct Watched {
        std::unique_ptr<QSocketNotifier> read, write;
    };
    // A socket the session opened: the transfer its bytes go to (none between transfers).
    struct Counted {
        CurlClient* user = nullptr;  // never one removed
    };

    explicit CurlSession(CURLM* multi);
    bool SetUp();
    void Drive(curl_socket_t socket, int events);
    void Watch(CURL* easy, curl_socket_t socket, int what);
    void Use(curl_socket_t socket, Counted& counted, CurlClient* user);
    void Closing(curl_socket_t socket);

    static int OnSocket(CURL* easy, curl_socket_t socket, int what, void* self, void*);
    static int OnTimer(CURLM*, long ms, void* self);
    static curl_socket_t OnOpenSocket(void* client, curlsocktype purpose, curl_sockaddr* address);
    static int OnCloseSocket(void* self, curl_socket_t socket);

    CURLM* multi_;
    std::map<CURL*, Client> clients_;  // nodes stay put: curl holds their addresses
    std::map<curl_socket_t, Watched> sockets_;
    std::map<curl_socket_t, Counted> counted_;
    QTimer timer_;  // the next of curl's own timeouts
};

}  // namespace kelvo::platform

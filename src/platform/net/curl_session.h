#pragma once
// A thread's one curl multi handle, run by the thread's event loop: curl's sockets on Qt's socket
// notifiers, its timeouts on a timer, as libcurl's own event examples do. The thread's fetches share
// it, and with it the connections an answer leaves open and the names looked up: a page of pictures
// from one host pays for one connection, not one for each picture. Only the downloads (fetch.cpp)
// use it.

#include <curl/curl.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

namespace kelvo::platform {

// A transfer the session runs. The session calls it from the event loop only, never inside curl;
// either call may destroy the client.
class CurlClient : public QObject {
public:
    // After each turn of curl (bytes may have come).
    virtual void AfterTurn() = 0;
    // curl has ended the transfer with `code`.
    virtual void Ended(CURLcode code) = 0;
};

class CurlSession final : public QObject {
public:
    // The calling thread's session, made on first use and kept while the thread lives; nullptr when
    // curl cannot make one.
    static CurlSession* OfThisThread();
    ~CurlSession() override;

    // Runs `easy` for `client`, from the event loop, until Remove; false when curl refuses it.
    bool Add(CURL* easy, CurlClient* client);
    // Stops running `easy` (its transfer's connection closed unless the answer had ended whole).
    void Remove(CURL* easy);

private:
    explicit CurlSession(CURLM* multi);
    bool SetUp();
    void Drive(curl_socket_t socket, int events);
    void Watch(curl_socket_t socket, int what);

    static int OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*);
    static int OnTimer(CURLM*, long ms, void* self);

    struct Watched {
        std::unique_ptr<QSocketNotifier> read, write;
    };

    CURLM* multi_;
    std::map<CURL*, CurlClient*> clients_;
    std::map<curl_socket_t, Watched> sockets_;
    QTimer timer_;  // the next of curl's own timeouts
};

}  // namespace kelvo::platform

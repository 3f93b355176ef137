/*
 * Sends records of its own making under a served TLS 1.3 connection's keys. KeyLog catches the
 * server traffic secret during the handshake, and Flood expands it into key and IV. Tickets builds
 * one record's worth of messages once, and Seal encrypts each copy under the next sequence number.
 * Since the context sends no tickets of its own, these records are the first under that key and
 * the numbers match the client's.
 */
#pragma once
// An https server on 127.0.0.1 for the download tests that, once a client's TLS 1.3 handshake is
// done, sends session tickets without end and never an answer: records of NewSessionTicket messages,
// sealed here with the connection's keys, written as fast as the socket takes them, so that a client
// slower than the server finds bytes waiting whenever its TLS library reads. Up to `mostBytes`, one
// connection; stops when destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "reader/loopback_server.h"

namespace kelvo::test {

class TicketFloodServer {
public:
    TicketFloodServer(const std::string& certificatePem, const std::string& keyPem, long long mostBytes)
        : most_(mostBytes) {
        ctx_ = SSL_CTX_new(TLS_server_method());
        // Seal and ExpandLabel hard-code AES-128-GCM and SHA-256, so only this single suite makes
        // records the client accepts.
        SSL_CTX_set_min_proto_version(ctx_, TLS1_3_VERSION);
        SSL_CTX_set_ciphersuites(ctx_, "TLS_AES_128_GCM_SHA256");
        SSL_CTX_set_num_tickets(ctx_, 0);
        // Lets the static KeyLog find this server from the SSL it receives.
        SSL_CTX_set_app_data(ctx_, this);
        SSL_CTX_set_keylog_callback(ctx_, &TicketFloodServer::KeyLog);
        BIO* cert = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
        BIO* key = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
        X509* x509 = PEM_read_bio_X509(cert, nullptr, nullptr, nullptr);
        EVP_PKEY* pkey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
        SSL_CTX_use_certificate(ctx_, x509);
        SSL_CTX_use_PrivateKey(ctx_, pkey);
        X509_free(x509);
        EVP_PKEY_free(pkey);
        BIO_free(cert);
        BIO_free(key);
        // If listening fails no thread starts, and the destructor has nothing to join.
        fd_ = ListenOnLoopback(port_, 4);
        if (fd_ < 0) return;
        thread_ = std::thread([this] { Serve(); });
    }
    ~TicketFloodServer() {
        // Raised before the join so Flood quits at its next check; the context is freed last
        // because the serving SSL uses it.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        SSL_CTX_free(ctx_);
    }
    std::string Url(const std::string& path) const {
        return "https://localhost:" + std::to_string(port_) + path;
    }
    // The bytes of tickets the socket took.
    long long Sent() const { return sent_; }

private:
    static void KeyLog(const SSL* ssl, const char* line) {
        const std::string text(line);
        // Key-log lines read label, client random, hex secret; only the server's first application
        // traffic secret is kept, from the last field.
        if (text.rfind("SERVER_TRAFFIC_SECRET_0 ", 0) != 0) return;
        auto* self = static_cast<TicketFloodServer*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->secret_ = FromHex(text.substr(text.rfind(' ') + 1));
    }
    static std::string FromHex(const std::string& hex) {
        std::string out;
        // Two hex digits per byte; an odd trailing digit is dropped.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return out;
    }
    // HKDF-Expand-Label of TLS 1.3 with SHA-256, for up to 32 bytes: one block.
    static std::string ExpandLabel(const std::string& secret, const std::string& label, std::size_t length) {
        // Builds the HkdfLabel, then appends the counter byte 1 of HKDF-Expand's first block. For
        // key and 16 it reads 00 10, 09, tls13 key, 00, 01. One HMAC-SHA-256 block holds 32 bytes,
        // hence the limit.
        const std::string full = "tls13 " + label;
        std::string info;
        info += static_cast<char>(length >> 8);
        info += static_cast<char>(length & 0xFF);
        info += static_cast<char>(full.size());
        info += full;
        info += '\0';  // no context
        info += '\x01';
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
             reinterpret_cast<const unsigned char*>(info.data()), info.size(), out, &n);
        return std::string(reinterpret_cast<char*>(out), length);
    }
    // One record of application traffic, sealed with AES-128-GCM: `plain` of content type `type`.
    std::string Seal(const std::string& plain, char type) {
        // The real content type trails the plaintext. The header always says application data,
        // version 3.3, and its length includes the 16-byte tag.
        std::string inner = plain + type;
        std::string record = {'\x17', '\x03', '\x03'};
        const std::size_t length = inner.size() + 16;
        record += static_cast<char>(length >> 8);
        record += static_cast<char>(length & 0xFF);
        unsigned char nonce[12];
        // IV XOR the big-endian 64-bit sequence number in the last eight bytes; sequence 1 flips
        // only byte 11.
        for (int i = 0; i < 12; ++i)
            nonce[i] = static_cast<unsigned char>(iv_[i]) ^
                       (i < 4 ? 0 : static_cast<unsigned char>(sequence_ >> (8 * (11 - i))));
        ++sequence_;
        EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
        int n = 0;
        std::string sealed(inner.size() + 16, '\0');
        auto* out = reinterpret_cast<unsigned char*>(sealed.data());
        EVP_EncryptInit_ex(c, EVP_aes_128_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key_.data()),
                           nonce);
        // The five header bytes go in as additional data, so the tag covers them.
        EVP_EncryptUpdate(c, nullptr, &n, reinterpret_cast<const unsigned char*>(record.data()), 5);
        EVP_EncryptUpdate(c, out, &n, reinterpret_cast<const unsigned char*>(inner.data()),
                          static_cast<int>(inner.size()));
        EVP_EncryptFinal_ex(c, out + n, &n);
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, out + inner.size());
        EVP_CIPHER_CTX_free(c);
        return record + sealed;
    }
    // NewSessionTicket messages of a kilobyte's ticket each, as many as a record of 16 KB holds.
    static std::string Tickets() {
        // Each message is 1041 bytes with its header, so 15 fit under 16384. That gives 15615
        // bytes, sealed into a 15637-byte record.
        std::string message = {'\x04', '\x00', '\x04', '\x0D'};  // type, 1037 bytes
        message += std::string("\x00\x00\x1C\x20", 4);           // a lifetime of 2 hours
        message += std::string("\x01\x02\x03\x04", 4);           // age_add
        message += '\0';                                         // no nonce
        message += std::string("\x04\x00", 2) + std::string(1024, 't');
        message += std::string("\x00\x00", 2);  // no extensions
        std::string out;
        while (out.size() + message.size() <= 16384) out += message;
        return out;
    }
    void Serve() {
        const int c = NextConnection(fd_, stop_);
        if (c < 0) return;
        // The timeout bounds each read of a client stalling in the handshake to five seconds.
        timeval wait{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, c);
        // A full handshake means KeyLog has already stored the secret.
        if (SSL_accept(ssl) == 1) Flood(c);
        SSL_free(ssl);
        ::close(c);
    }
    void Flood(int c) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            key_ = ExpandLabel(secret_, "key", 16);
            iv_ = ExpandLabel(secret_, "iv", 12);
        }
        const std::string tickets = Tickets();
        // Checked between records, so sent_ can pass most_ by up to one record.
        while (!stop_ && sent_ < most_) {
            const std::string record = Seal(tickets, '\x16');
            for (std::size_t at = 0; at < record.size();) {
                if (stop_) return;
                pollfd p{c, POLLOUT, 0};
                // The 50 ms poll keeps stop_ checked while the client is not reading.
                if (::poll(&p, 1, 50) <= 0) continue;
                const ssize_t n = ::send(c, record.data() + at, record.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                // A closed client ends the flood; MSG_NOSIGNAL keeps it from raising SIGPIPE.
                if (n <= 0) return;
                at += static_cast<std::size_t>(n);
                sent_ += n;
            }
        }
    }

    SSL_CTX* ctx_ = nullptr;
    long long most_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    // Atomic because Sent reads it from the test's thread while Flood adds to it.
    std::atomic<long long> sent_{0};
    // Guards secret_, key_ and iv_, which KeyLog and Flood each touch.
    std::mutex mutex_;
    std::string secret_, key_, iv_;
    std::uint64_t sequence_ = 0;
    std::thread thread_;
};

}  // namespace kelvo::test

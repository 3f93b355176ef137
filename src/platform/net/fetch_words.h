#pragma once
// What a download that gave no file says (fetch.h): the kinds of failed try, the FetchError each is,
// the one sentence of the program's own each gives, and which kind a try is from what its transfer
// knew when it ended. Where a proxy failed (its certificate, its answer to the tunnel, its SOCKS reply),
// the words name the proxy, not the server. An answer that does not carry the file fails on its status,
// whatever it says of its body. Qt-free; only the downloads (fetch.cpp) use it.

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/answer_head.h"
#include "platform/net/fetch.h"

namespace kelvo::platform {

// Why a try gave no file; each has its own sentence (Sentence).
enum class Why {
    OnlyWeb,
    UnsendableLogin,
    RedirectedAway,
    NoStart,
    Cancelled,
    Stalled,
    TooLarge,
    TooMuchSent,
    ProxyRefused,
    ProxyUnreadable,
    ProxyCertificate,
    ProxyNotFound,
    SocksUnreadable,
    SocksRefused,
    ProxyUnusable,
    Cut,
    Unreadable,
    UnknownCoding,
    Redirects,
    Status,
    NoHost,
    NoConnection,
    Certificate,
    NoSecureConnection,
    NoAnswer,
    NoMemory,
    Other,
};

// The one rule for statuses: only these final answers carry the file. 206 is a part of it (no range
// is ever asked for); 204 and 205 carry nothing; the others are not a file.
bool CarriesTheFile(long status);

// What the end of a server's answer's head (`head`, of status `status`) decides, before a byte of its
// body: Status for a final answer that neither carries the file nor names a place to go (curl follows
// a redirect that does, or fails it as such), whatever it declares of its body but for an empty one
// (the try ends on that status once curl has read the answer whole); TooLarge for the file declared
// larger than `maxBytes`; nullopt while the try goes on.
std::optional<Why> WhyAtHeadsEnd(long status, const AnswerHeads& head, std::size_t maxBytes);

// Why the head of an answer was refused (answer_head.h), the proxy's answer to the tunnel or a
// server's. Only for a verdict other than Fine.
Why WhyRefused(HeadVerdict verdict, bool proxysAnswer);

// What a transfer knows of a try that curl ended with `code`: neither CURLE_OK nor a refusal of the
// try's own callbacks, whose reasons the transfer keeps itself.
struct EndedTry {
    CURLcode code = CURLE_OK;
    long status = 0;         // the last answer's status, a server's (CURLINFO_RESPONSE_CODE); 0 before one
    bool bodyBegun = false;  // the final answer's body had begun
    bool inProxysAnswer = false;  // a tunnel had been asked of the proxy and was not open yet
    long proxyVerification = 0;   // CURLINFO_PROXY_SSL_VERIFYRESULT: not 0 once a proxy's certificate failed
    long proxyError = CURLPX_OK;  // CURLINFO_PROXY_ERROR: what a SOCKS proxy did
};
// The kind of failure `ended` is: the proxy's where the proxy failed, the status's where an answer that
// is not the file was cut short.
Why WhyEnded(const EndedTry& ended);

FetchError ErrorOf(Why why);

// The one place a failure is put into words: a sentence of the program's own, naming `address` (given
// without user name and password), never the words of the library below nor a proxy's address or
// login. `status` is the answer's the sentence gives, where it gives one.
std::string Sentence(Why why, const std::string& address, const FetchRequest& request, int status);

// A failed result: its error, `status`, the sentence, and `address` (without user name and password).
FetchResult Failure(Why why, std::string address, const FetchRequest& request, int status = 0);

}  // namespace kelvo::platform

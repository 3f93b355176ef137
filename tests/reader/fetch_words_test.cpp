// The words a failed download gives, from what its transfer knew when curl ended it: the error and the
// sentence a message box shows.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/net/fetch_words.h"

namespace kelvo::test {
namespace {

using platform::EndedTry;
using platform::FetchError;
using platform::Why;

const std::string kAddress = "http://pictures.example/a.gif";

TEST(FetchWords, ATryCurlEndedIsToldByWhereItFailed) {
    struct Case {
        const char* name;
        EndedTry ended;
        FetchError error;
        std::string description;
    } cases[] = {
        {"404 declaring more than the cap",
         {.code = CURLE_FILESIZE_EXCEEDED, .status = 404},
         FetchError::Status,
         "The server answered 404 for " + kAddress + ", not the file."},
        {"200 declaring more than the cap",
         {.code = CURLE_FILESIZE_EXCEEDED, .status = 200},
         FetchError::TooLarge,
         "The download of " + kAddress + " is larger than 4096 bytes."},
        {"302 without a place to go, closed before its body",
         {.code = CURLE_PARTIAL_FILE, .status = 302},
         FetchError::Status,
         "The server answered 302 for " + kAddress + ", not the file."},
        {"200 closed before its end",
         {.code = CURLE_PARTIAL_FILE, .status = 200, .bodyBegun = true},
         FetchError::Network,
         "The download of " + kAddress + " ended before the whole file had arrived."},
        {"too many redirects",
         {.code = CURLE_TOO_MANY_REDIRECTS, .status = 302},
         FetchError::Redirects,
         "The server redirected " + kAddress + " too often."},
        {"a redirect to another scheme",
         {.code = CURLE_UNSUPPORTED_PROTOCOL, .status = 301},
         FetchError::BadAddress,
         "The server redirected " + kAddress + " to an address that is not http or https."},
        {"no status line",
         {.code = CURLE_UNSUPPORTED_PROTOCOL},
         FetchError::Network,
         "The server's answer for " + kAddress + " could not be read."},
        {"a head line past what curl holds",
         {.code = CURLE_OUT_OF_MEMORY, .status = 200},
         FetchError::Network,
         "The server's answer for " + kAddress + " could not be read."},
        {"the server's certificate",
         {.code = CURLE_PEER_FAILED_VERIFICATION},
         FetchError::Network,
         "The server's certificate for " + kAddress + " could not be verified."},
        {"the proxy's certificate",
         {.code = CURLE_PEER_FAILED_VERIFICATION, .proxyVerification = 18},
         FetchError::Network,
         "The proxy's certificate for " + kAddress + " could not be verified."},
        {"the server's answer",
         {.code = CURLE_RECV_ERROR, .status = 200},
         FetchError::Network,
         "The server's answer for " + kAddress + " could not be read."},
        {"the proxy's answer to the tunnel",
         {.code = CURLE_RECV_ERROR, .inProxysAnswer = true},
         FetchError::Network,
         "The proxy's answer for " + kAddress + " could not be read."},
        {"the proxy closing the tunnel unanswered",
         {.code = CURLE_GOT_NOTHING, .inProxysAnswer = true},
         FetchError::Network,
         "The proxy's answer for " + kAddress + " could not be read."},
        {"the proxy's host",
         {.code = CURLE_COULDNT_RESOLVE_PROXY},
         FetchError::Network,
         "The proxy for " + kAddress + " could not be found."},
        {"a SOCKS reply of another protocol",
         {.code = CURLE_PROXY, .proxyError = CURLPX_BAD_VERSION},
         FetchError::Network,
         "The SOCKS proxy's reply for " + kAddress + " could not be read."},
        {"a SOCKS refusal",
         {.code = CURLE_PROXY, .proxyError = CURLPX_REPLY_CONNECTION_REFUSED},
         FetchError::Network,
         "The SOCKS proxy refused the connection for " + kAddress + "."},
        {"a SOCKS login refused",
         {.code = CURLE_PROXY, .proxyError = CURLPX_USER_REJECTED},
         FetchError::Network,
         "The SOCKS proxy refused the connection for " + kAddress + "."},
        {"a host the SOCKS proxy was to reach, not found",
         {.code = CURLE_PROXY, .proxyError = CURLPX_RESOLVE_HOST},
         FetchError::Network,
         "The host of " + kAddress + " could not be found."},
        {"a password too long for SOCKS",
         {.code = CURLE_PROXY, .proxyError = CURLPX_LONG_PASSWD},
         FetchError::Network,
         "The proxy for " + kAddress + " could not be used."},
    };
    platform::FetchRequest request;
    request.maxBytes = 4096;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = platform::Failure(platform::WhyEnded(c.ended), kAddress, request,
                                         static_cast<int>(c.ended.status));
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.description, c.description);
    }
}

// The end of a server's head decides an answer that is not the file, whatever length it declares, and
// the file declared past the cap; an interim answer, a redirect that names a place to go and an answer
// without a body to read are left to go on.
TEST(FetchWords, TheEndOfAHeadDecidesAnAnswerThatIsNotTheFile) {
    const std::string huge = "Content-Length: 100000000000\r\n";
    struct Case {
        const char* name;
        std::string head;
        std::optional<Why> why;
    } cases[] = {
        {"an interim answer", "HTTP/1.1 100 Continue\r\n\r\n", std::nullopt},
        {"the file", "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n", std::nullopt},
        {"the file, its length untold", "HTTP/1.1 200 OK\r\n\r\n", std::nullopt},
        {"the file past the cap", "HTTP/1.1 200 OK\r\nContent-Length: 4097\r\n\r\n", Why::TooLarge},
        {"the file past any number", "HTTP/1.1 203 X\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         Why::TooLarge},
        {"a part of the file", "HTTP/1.1 206 Partial Content\r\nContent-Length: 10\r\n\r\n", Why::Status},
        {"404 declaring 100 GB", "HTTP/1.1 404 Not Found\r\n" + huge + "\r\n", Why::Status},
        {"407, its length untold", "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", Why::Status},
        {"404 declaring an empty body", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", std::nullopt},
        {"302 to elsewhere, declaring 100 GB", "HTTP/1.1 302 Found\r\nLocation: /b.gif\r\n" + huge + "\r\n",
         std::nullopt},
        {"302 to nowhere, declaring 100 GB", "HTTP/1.1 302 Found\r\n" + huge + "\r\n", Why::Status},
        {"302 to a blank place", "HTTP/1.1 302 Found\r\nLocation: \t\r\n\r\n", Why::Status},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AnswerHeads head;
        for (std::size_t at = 0, end; at < c.head.size(); at = end) {
            end = c.head.find('\n', at) + 1;
            ASSERT_EQ(head.Read(std::string_view(c.head).substr(at, end - at)), platform::HeadVerdict::Fine);
        }
        const long status = std::stol(c.head.substr(9, 3));
        EXPECT_EQ(platform::WhyAtHeadsEnd(status, head, 4096), c.why);
    }
}

}  // namespace
}  // namespace kelvo::test

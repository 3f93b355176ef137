// The words a failed download gives, from what its transfer knew when curl ended it: the error and the
// sentence a message box shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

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
// the file declared past the cap; a redirect, an interim answer and one without a body to read are
// left to go on.
TEST(FetchWords, TheEndOfAHeadDecidesAnAnswerThatIsNotTheFile) {
    constexpr std::uint64_t kHuge = 100000000000;
    struct Case {
        long status;
        std::optional<std::uint64_t> declared;
        std::optional<Why> why;
    } cases[] = {
        {100, std::nullopt, std::nullopt},
        {200, std::nullopt, std::nullopt},
        {200, 4096, std::nullopt},
        {200, 4097, Why::TooLarge},
        {203, UINT64_MAX, Why::TooLarge},
        {204, std::nullopt, Why::Status},
        {206, 10, Why::Status},
        {404, kHuge, Why::Status},
        {407, std::nullopt, Why::Status},
        {500, 1, Why::Status},
        {404, 0, std::nullopt},
        {302, kHuge, std::nullopt},
        {304, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(platform::WhyAtHeadsEnd(c.status, c.declared, 4096), c.why);
    }
}

}  // namespace
}  // namespace kelvo::test

/*
 * Turns what a failed try knew into a Why, then into a FetchError and one sentence for the screen.
 * Curl's ending code goes through WhyOfCode, and WhyEnded refines it with the last status, whether
 * the body had begun, the proxy's certificate result and its SOCKS reply. WhyAtHeadsEnd judges a
 * head as it ends, and WhyRefused judges a head the answer reader refused. ErrorOf folds each Why
 * into the coarser FetchError, Sentence words it, and Failure puts both into a result with the
 * status and the address. None of the functions keeps state, so they can be called in any order.
 */
#include "platform/net/fetch_words.h"

#include <utility>

namespace kelvo::platform {

namespace {

// Why curl ended a try with `code`, where the code alone tells.
Why WhyOfCode(CURLcode code) {
    // Codes not listed here come out Other, CURLE_PROXY and CURLE_UNSUPPORTED_PROTOCOL among them;
    // WhyEnded settles those two itself before this result is used.
    switch (code) {
        case CURLE_FILESIZE_EXCEEDED:
            return Why::TooLarge;
        case CURLE_TOO_MANY_REDIRECTS:
            return Why::Redirects;
        case CURLE_OPERATION_TIMEDOUT:  // the speed floor
            return Why::Stalled;
        case CURLE_PARTIAL_FILE:
            return Why::Cut;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_RECV_ERROR:  // also a chunk's framing curl cannot read, or a trailer past what it holds
        case CURLE_BAD_CONTENT_ENCODING:
            return Why::Unreadable;
        case CURLE_COULDNT_RESOLVE_HOST:
            return Why::NoHost;
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Why::ProxyNotFound;
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
            return Why::NoConnection;
        case CURLE_PEER_FAILED_VERIFICATION:
            return Why::Certificate;
        // Every TLS failure other than the peer's failed verification counts as one reason: no
        // secure connection was made.
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_USE_SSL_FAILED:
            return Why::NoSecureConnection;
        case CURLE_GOT_NOTHING:
            return Why::NoAnswer;
        case CURLE_OUT_OF_MEMORY:
            return Why::NoMemory;
        default:
            return Why::Other;
    }
}

// What a SOCKS proxy did, by curl's account of it (CURLE_PROXY).
Why WhyOfSocks(long proxyError) {
    // A CURLPX value not listed, CURLPX_OK included, comes out ProxyUnusable.
    switch (proxyError) {
        case CURLPX_BAD_VERSION:
        case CURLPX_BAD_ADDRESS_TYPE:
        case CURLPX_CLOSED:
        case CURLPX_RECV_ADDRESS:
        case CURLPX_RECV_AUTH:
        case CURLPX_RECV_CONNECT:
        case CURLPX_RECV_REQACK:
        case CURLPX_UNKNOWN_FAIL:
            return Why::SocksUnreadable;
        case CURLPX_NO_AUTH:
        case CURLPX_USER_REJECTED:
        case CURLPX_IDENTD:
        case CURLPX_IDENTD_DIFFER:
        case CURLPX_REQUEST_FAILED:
        case CURLPX_REPLY_ADDRESS_TYPE_NOT_SUPPORTED:
        case CURLPX_REPLY_COMMAND_NOT_SUPPORTED:
        case CURLPX_REPLY_CONNECTION_REFUSED:
        case CURLPX_REPLY_GENERAL_SERVER_FAILURE:
        case CURLPX_REPLY_HOST_UNREACHABLE:
        case CURLPX_REPLY_NETWORK_UNREACHABLE:
        case CURLPX_REPLY_NOT_ALLOWED:
        case CURLPX_REPLY_TTL_EXPIRED:
        case CURLPX_REPLY_UNASSIGNED:
            return Why::SocksRefused;
        case CURLPX_RESOLVE_HOST:  // the server's name, looked up here for the proxy
            return Why::NoHost;
        default:
            return Why::ProxyUnusable;
    }
}

// Of a failure on the way to the server, the one the proxy's answer to the tunnel brought.
Why InTheProxysAnswer(Why why) {
    // Reasons that mean an answer could not be read become the proxy's; any other reason, such as
    // Stalled or NoHost, passes through unchanged.
    switch (why) {
        case Why::Unreadable:
        case Why::UnknownCoding:
        case Why::Cut:
        case Why::NoAnswer:
            return Why::ProxyUnreadable;
        default:
            return why;
    }
}

}  // namespace

bool CarriesTheFile(long status) { return status == 200 || status == 203; }

std::optional<Why> WhyAtHeadsEnd(long status, const AnswerHeads& head, std::size_t maxBytes) {
    // A head below 200, or a 3xx that names a place to go, decides nothing. A 3xx without a
    // location falls through to the status rule: a 302 without one and with no declared length
    // gives Status.
    if (status < 200 || (status >= 300 && status <= 399 && head.Located())) return std::nullopt;
    // Empty when no length is declared (chunked, or read to the close), so no size is decided
    // here.
    const std::optional<std::uint64_t> declared = head.DeclaredLength();
    // One that declares an empty body is let end: its connection is kept for the next picture.
    if (!CarriesTheFile(status)) return declared == 0 ? std::nullopt : std::optional(Why::Status);
    // The test is strictly greater. With maxBytes 67108864, a Content-Length of 67108865 gives
    // TooLarge and one of 67108864 passes.
    if (declared && *declared > maxBytes) return Why::TooLarge;
    return std::nullopt;
}

Why WhyRefused(HeadVerdict verdict, bool proxysAnswer) {
    // Every refused verdict but UnknownCoding counts as Unreadable. For the tunnel's answer both
    // become ProxyUnreadable, so a proxy's head is never blamed on a coding.
    const Why why = verdict == HeadVerdict::UnknownCoding ? Why::UnknownCoding : Why::Unreadable;
    return proxysAnswer ? InTheProxysAnswer(why) : why;
}

Why WhyEnded(const EndedTry& ended) {
    // The code's own reason is the default; the switch below refines it for codes whose meaning
    // depends on what was known when the try ended.
    Why why = WhyOfCode(ended.code);
    switch (ended.code) {
        // For example, a 404 whose body passes the cap gives Status, not TooLarge, while a 200 cut
        // short stays Cut.
        case CURLE_FILESIZE_EXCEEDED:
        case CURLE_PARTIAL_FILE:
            // A body of an answer that is not the file, past a cap or cut short: its status tells.
            if (ended.status >= 200 && !CarriesTheFile(ended.status)) return Why::Status;
            break;
        case CURLE_PROXY:
            // A SOCKS failure is decided by the proxy's reply code alone and returned at once,
            // never reworded as the tunnel's answer below.
            return WhyOfSocks(ended.proxyError);
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The address was checked before: a redirect's, or an answer without a status line.
            why = ended.status >= 300 && ended.status <= 399 ? Why::RedirectedAway : Why::Unreadable;
            break;
        case CURLE_OUT_OF_MEMORY:
            // Before the body: a head line past what curl holds.
            if (!ended.bodyBegun) why = Why::Unreadable;
            break;
        default:
            break;
    }
    // A TLS failure is put on the proxy once its certificate check gave a nonzero result, whatever
    // the code itself was.
    if ((why == Why::Certificate || why == Why::NoSecureConnection) && ended.proxyVerification != 0)
        return Why::ProxyCertificate;
    // Last of all, a failure while the tunnel was asked for but not yet open is reworded through
    // InTheProxysAnswer.
    return ended.inProxysAnswer ? InTheProxysAnswer(why) : why;
}

// Many reasons fold into one error: TooMuchSent joins TooLarge, and every reason not listed here
// is Network, the proxy reasons, certificates, NoMemory and Other included.
FetchError ErrorOf(Why why) {
    switch (why) {
        case Why::OnlyWeb:
        case Why::UnsendableLogin:
        case Why::RedirectedAway:
            return FetchError::BadAddress;
        case Why::Cancelled:
            return FetchError::Cancelled;
        case Why::Stalled:
            return FetchError::Stalled;
        case Why::TooLarge:
        case Why::TooMuchSent:
            return FetchError::TooLarge;
        case Why::Redirects:
            return FetchError::Redirects;
        case Why::Status:
            return FetchError::Status;
        default:
            return FetchError::Network;
    }
}

// `a` is spliced in as given, so the caller passes it already without credentials. stallMs and
// maxBytes come from the request, and `status` is used only for ProxyRefused and Status.
std::string Sentence(Why why, const std::string& a, const FetchRequest& request, int status) {
    switch (why) {
        case Why::OnlyWeb:
            return "Only http and https addresses with a host are downloaded, not \"" + a + "\".";
        case Why::UnsendableLogin:
            return "The user name or password in the address of " + a +
                   " holds a NUL character (%00), which cannot be sent; nothing was asked of the server.";
        case Why::RedirectedAway:
            return "The server redirected " + a + " to an address that is not http or https.";
        case Why::NoStart:
            return "The download of " + a + " could not start.";
        case Why::Cancelled:
            return "The download of " + a + " was cancelled.";
        case Why::Stalled:
            return "For " + a + ", the server sent next to nothing for longer than " +
                   std::to_string(request.stallMs) + " ms.";
        case Why::TooLarge:
            return "The download of " + a + " is larger than " + std::to_string(request.maxBytes) + " bytes.";
        case Why::TooMuchSent:
            return "For " + a + ", the server sent more than a file of at most " +
                   std::to_string(request.maxBytes) + " bytes may take.";
        case Why::ProxyRefused:
            return "The proxy answered " + std::to_string(status) + " for " + a +
                   ", not a connection to the server.";
        case Why::ProxyUnreadable:
            return "The proxy's answer for " + a + " could not be read.";
        case Why::ProxyCertificate:
            return "The proxy's certificate for " + a + " could not be verified.";
        case Why::ProxyNotFound:
            return "The proxy for " + a + " could not be found.";
        case Why::SocksUnreadable:
            return "The SOCKS proxy's reply for " + a + " could not be read.";
        case Why::SocksRefused:
            return "The SOCKS proxy refused the connection for " + a + ".";
        case Why::ProxyUnusable:
            return "The proxy for " + a + " could not be used.";
        case Why::Cut:
            return "The download of " + a + " ended before the whole file had arrived.";
        case Why::Unreadable:
            return "The server's answer for " + a + " could not be read.";
        case Why::UnknownCoding:
            return "The server sent " + a + " in a coding that is not read.";
        case Why::Redirects:
            return "The server redirected " + a + " too often.";
        case Why::Status:
            return "The server answered " + std::to_string(status) + " for " + a + ", not the file.";
        case Why::NoHost:
            return "The host of " + a + " could not be found.";
        case Why::NoConnection:
            return "No connection could be made for " + a + ".";
        case Why::Certificate:
            return "The server's certificate for " + a + " could not be verified.";
        case Why::NoSecureConnection:
            return "No secure connection could be made for " + a + ".";
        case Why::NoAnswer:
            return "The server sent no answer for " + a + ".";
        case Why::NoMemory:
            return "There was not enough memory for the download of " + a + ".";
        case Why::Other:
            break;
    }
    // Other, and any value outside the enum, get this generic sentence.
    return "The download of " + a + " failed.";
}

FetchResult Failure(Why why, std::string address, const FetchRequest& request, int status) {
    FetchResult r;
    r.error = ErrorOf(why);
    r.status = status;
    // The sentence is built before `address` is moved into the result, since the moved-from string
    // could be left empty.
    r.description = Sentence(why, address, request, status);
    r.address = std::move(address);
    return r;
}

}  // namespace kelvo::platform

#include "platform/net/fetch.h"

#include <curl/curl.h>

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/net/answer_head.h"
#include "platform/net/content_coding.h"
#include "platform/net/curl_session.h"
#include "shared/web_address.h"

namespace kelvo::platform {

namespace {

// How often FetchAndWait asks whether the caller has cancelled.
constexpr int kCancelPollMs = 50;
// The most of a file decoded in one turn of the event loop: a few milliseconds' work.
constexpr std::size_t kSlice = std::size_t(1) << 20;
// Bytes slower than this over the stall period end the try as a silence does: a trickle holds no try.
constexpr long kFloorBytesPerSecond = 1024;
// What a try may read from the server past twice the cap: the heads, and the bodies of redirects.
constexpr std::uint64_t kWireSlack = std::uint64_t(1) << 20;

// The most a try reads from the server, framing and heads included: room for a file of `maxBytes`
// coded and framed, and for what comes before it. Whatever follows a whole body counts too.
std::uint64_t WireBound(std::size_t maxBytes) {
    const std::uint64_t cap = maxBytes;
    if (cap > (UINT64_MAX - kWireSlack) / 2) return UINT64_MAX;
    return 2 * cap + kWireSlack;
}

// Why a try gave no file; each has its own sentence (Failure).
enum class Why {
    OnlyWeb,
    UnsendableLogin,
    RedirectedAway,
    NoStart,
    Cancelled,
    Stalled,
    TooLarge,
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
            return FetchError::TooLarge;
        case Why::Redirects:
            return FetchError::Redirects;
        case Why::Status:
            return FetchError::Status;
        default:
            return FetchError::Network;
    }
}

// The one place a failure is put into words: a sentence of the program's own, naming `address`
// (without user name and password), never the words of the library below.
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
    return "The download of " + a + " failed.";
}

FetchResult Failure(Why why, std::string address, const FetchRequest& request, int status = 0) {
    FetchResult r;
    r.error = ErrorOf(why);
    r.status = status;
    r.description = Sentence(why, address, request, status);
    r.address = std::move(address);
    return r;
}

// Why curl ended a try with `code`, where the code alone tells.
Why WhyOf(CURLcode code) {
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
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
            return Why::NoConnection;
        case CURLE_PEER_FAILED_VERIFICATION:
            return Why::Certificate;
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

// The one rule for statuses: only these final answers carry the file. 206 is a part of it (no range
// is ever asked for); 204 and 205 carry nothing; the others are not a file.
bool CarriesTheFile(long status) { return status == 200 || status == 203; }

std::string WithBlanksEncoded(const std::string& address) {
    std::string out;
    for (char c : address) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

// curl_global_init, once in the process, before the first handle.
bool CurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// `address` as curl reads it; nullptr when it cannot.
Url ParsedUrl(const std::string& address, unsigned int flags) {
    Url url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), flags) != CURLUE_OK)
        return Url(nullptr, &curl_url_cleanup);
    return url;
}

std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

template <typename Value>
bool Set(CURL* easy, CURLoption option, Value value) {
    return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

}  // namespace

// One fetch: an easy handle run by the thread's session (curl_session.h). The caller's code (done,
// progress) runs only when curl has returned, never inside one of its callbacks, so the caller may
// destroy the fetch there. A body that stands for more than a slice of the file is decoded a slice
// per turn of the event loop, curl paused meanwhile.
class Fetch::Transfer final : public CurlClient {
public:
    Transfer(FetchRequest request, std::function<void(FetchResult)> done);
    ~Transfer() override { Close(); }

    void AfterTurn() override;
    void Ended(CURLcode code) override;

private:
    bool Start(const std::string& address);
    bool SetOptions(const std::string& address);
    void Close();
    void ReportLater(FetchResult result);
    void Report(FetchResult result);
    void Moved() { stall_.start(); }
    std::size_t Head(std::string_view line);
    std::size_t Body(std::string_view bytes);
    void StartFile();
    void DecodeSlice();
    void Resume();
    void ReportProgress();
    long Status() const;
    std::string Address() const;
    FetchResult Failed(Why why);
    FetchResult Outcome(CURLcode code);
    FetchResult FileOutcome(ContentDecoding decoding);

    static std::size_t OnHeader(char* data, std::size_t, std::size_t n, void* self);
    static std::size_t OnBody(char* data, std::size_t, std::size_t n, void* self);
    static int OnDebug(CURL*, curl_infotype type, char*, std::size_t n, void* self);

    FetchRequest request_;
    std::function<void(FetchResult)> done_;
    CurlSession* session_ = nullptr;
    CURL* easy_ = nullptr;  // nullptr once the try has ended
    QTimer stall_;          // restarted by every byte from the server, and by every slice decoded
    QTimer slices_;         // the next slice of a body that stands for more than one
    AnswerHeads heads_;
    std::optional<Why> headRefused_;
    std::string asked_;       // the address the last answer came for
    std::uint64_t wire_ = 0;  // bytes read from the server, as they came: heads, framing, every body
    // The body of the final answer, from its first byte.
    std::unique_ptr<ContentDecoder> decoder_;
    ContentDecoding decoding_ = ContentDecoding::Reading;
    bool statusRefused_ = false;     // a body came with a status that carries no file
    bool paused_ = false;            // curl holds bytes until the slices have caught up
    std::optional<CURLcode> ended_;  // curl has ended while slices were left
    std::int64_t received_ = 0, reported_ = 0;
};

Fetch::Transfer::Transfer(FetchRequest request, std::function<void(FetchResult)> done)
    : request_(std::move(request)), done_(std::move(done)) {
    stall_.setSingleShot(true);
    stall_.setInterval(std::max(request_.stallMs, 1));
    connect(&stall_, &QTimer::timeout, this, [this] { Report(Failed(Why::Stalled)); });
    slices_.setSingleShot(true);
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, [this] { DecodeSlice(); });
    // The user name and password go to curl apart from the address, read by the one rule that also
    // shows the address without them: curl's own reading differs when they hold an '@'.
    const std::string address = WithBlanksEncoded(AddressWithoutCredentials(request_.address));
    if (!IsWebAddress(address))
        ReportLater(Failure(Why::OnlyWeb, WithoutCredentials(request_.address), request_));
    else if (!SplitAddressLogin(request_.address).Sendable())
        ReportLater(Failure(Why::UnsendableLogin, WithoutCredentials(request_.address), request_));
    else if (!Start(address))
        ReportLater(Failure(Why::NoStart, WithoutCredentials(request_.address), request_));
}

bool Fetch::Transfer::Start(const std::string& address) {
    if (!CurlReady() || !(session_ = CurlSession::OfThisThread()) || !(easy_ = curl_easy_init()))
        return false;
    if (!SetOptions(address)) return false;
    stall_.start();
    if (session_->Add(easy_, this)) return true;
    session_ = nullptr;
    return false;
}

// Every option is needed: a libcurl that cannot set one of them does not fetch.
bool Fetch::Transfer::SetOptions(const std::string& address) {
    const auto cap = static_cast<curl_off_t>(std::min<std::uint64_t>(request_.maxBytes, INT64_MAX));
    const long stallSeconds = (static_cast<long>(std::max(request_.stallMs, 1)) + 999) / 1000;
    const AddressLogin login = SplitAddressLogin(request_.address);
    return Set(easy_, CURLOPT_URL, address.c_str()) &&
           (!login.user || Set(easy_, CURLOPT_USERNAME, login.user->c_str())) &&
           (!login.password || Set(easy_, CURLOPT_PASSWORD, login.password->c_str())) &&
           Set(easy_, CURLOPT_PROTOCOLS_STR, "http,https") &&
           Set(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") && Set(easy_, CURLOPT_FOLLOWLOCATION, 1L) &&
           Set(easy_, CURLOPT_MAXREDIRS, static_cast<long>(request_.maxRedirects)) &&
           // The file as it is; a body coded all the same is decoded here, where a cut stream is told apart.
           Set(easy_, CURLOPT_ACCEPT_ENCODING, kAcceptedContentCoding) &&
           Set(easy_, CURLOPT_HTTP_CONTENT_DECODING, 0L) && Set(easy_, CURLOPT_USERAGENT, "Mozilla/5.0") &&
           Set(easy_, CURLOPT_MAXFILESIZE_LARGE, cap) && Set(easy_, CURLOPT_SSL_VERIFYPEER, 1L) &&
           Set(easy_, CURLOPT_SSL_VERIFYHOST, 2L) &&
           (request_.certificates.empty() || Set(easy_, CURLOPT_CAINFO, request_.certificates.c_str())) &&
           Set(easy_, CURLOPT_NOSIGNAL, 1L) &&
           // An abandoned name lookup is left to end on its own rather than waited for.
           Set(easy_, CURLOPT_QUICK_EXIT, 1L) && Set(easy_, CURLOPT_LOW_SPEED_LIMIT, kFloorBytesPerSecond) &&
           Set(easy_, CURLOPT_LOW_SPEED_TIME, stallSeconds) &&
           // curl shows what it reads, as it reads it, only to a debug function: the count of the
           // bytes framing, redirects and trailers hide from the callbacks below.
           Set(easy_, CURLOPT_VERBOSE, 1L) && Set(easy_, CURLOPT_DEBUGFUNCTION, &Transfer::OnDebug) &&
           Set(easy_, CURLOPT_DEBUGDATA, this) && Set(easy_, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader) &&
           Set(easy_, CURLOPT_HEADERDATA, this) && Set(easy_, CURLOPT_WRITEFUNCTION, &Transfer::OnBody) &&
           Set(easy_, CURLOPT_WRITEDATA, this);
}

void Fetch::Transfer::Close() {
    stall_.stop();
    slices_.stop();
    if (session_ && easy_) session_->Remove(easy_);
    if (easy_) curl_easy_cleanup(easy_);
    easy_ = nullptr;
    session_ = nullptr;
    decoder_.reset();
}

void Fetch::Transfer::ReportLater(FetchResult result) {
    QTimer::singleShot(0, this, [this, result = std::move(result)]() mutable { Report(std::move(result)); });
}

// The one report, the last thing done: `done` may destroy the fetch.
void Fetch::Transfer::Report(FetchResult result) {
    Close();
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(std::move(result));
}

// What curl read in its turn: past the bound, the try ends there, whatever it was reading.
void Fetch::Transfer::AfterTurn() {
    if (!easy_) return;
    if (wire_ > WireBound(request_.maxBytes))
        Report(Failed(Why::TooLarge));
    else
        ReportProgress();
}

// The file is reported once the slices have caught up with what curl handed over.
void Fetch::Transfer::Ended(CURLcode code) {
    if (!easy_) return;
    if (decoder_ && decoder_->Pending() && code == CURLE_OK)
        ended_ = code;
    else
        Report(Outcome(code));
}

// Each line of each answer's head, redirects' and interim answers' too, and the trailers; a count
// other than the line's length fails the transfer.
std::size_t Fetch::Transfer::Head(std::string_view line) {
    Moved();
    char* address = nullptr;
    if (line.starts_with("HTTP/") && curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &address) == CURLE_OK &&
        address)
        asked_ = address;
    switch (heads_.Read(line)) {
        case HeadVerdict::Fine:
            return line.size();
        case HeadVerdict::Unreadable:
            headRefused_ = Why::Unreadable;
            return 0;
        case HeadVerdict::UnknownCoding:
            headRefused_ = Why::UnknownCoding;
            return 0;
    }
    return 0;
}

// The body of the final answer (curl passes over those of redirects), as framed, not yet decoded.
// While slices are left, curl keeps what comes and hands it over again once resumed.
std::size_t Fetch::Transfer::Body(std::string_view bytes) {
    Moved();
    if (!decoder_) {
        if (!CarriesTheFile(Status())) {
            statusRefused_ = true;
            return 0;
        }
        StartFile();
    }
    if (decoder_->Pending()) {
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    received_ += static_cast<std::int64_t>(bytes.size());
    decoding_ = decoder_->Feed(bytes, kSlice);
    if (decoding_ != ContentDecoding::Reading) return 0;
    if (decoder_->Pending()) slices_.start();
    return bytes.size();
}

void Fetch::Transfer::StartFile() {
    decoder_ = std::make_unique<ContentDecoder>(heads_.ContentCodings(), request_.maxBytes);
    curl_off_t declared = -1;
    if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0)
        decoder_->Expect(static_cast<std::uint64_t>(declared));
}

// One slice of the file from the event loop; once they have caught up, curl goes on or the file is
// reported.
void Fetch::Transfer::DecodeSlice() {
    Moved();
    decoding_ = decoder_->Continue(kSlice);
    if (decoding_ != ContentDecoding::Reading)
        Report(Outcome(CURLE_WRITE_ERROR));
    else if (decoder_->Pending())
        slices_.start();
    else if (ended_)
        Report(Outcome(*ended_));
    else if (paused_)
        Resume();
}

// curl hands over what it kept (to Body, before it returns) and goes on from the event loop.
void Fetch::Transfer::Resume() {
    paused_ = false;
    const CURLcode code = curl_easy_pause(easy_, CURLPAUSE_CONT);
    if (code != CURLE_OK) Report(Outcome(code));
}

// Called through a copy: the call may destroy this transfer, and with it the request.
void Fetch::Transfer::ReportProgress() {
    if (!request_.progress || received_ == reported_) return;
    reported_ = received_;
    curl_off_t declared = -1;
    if (easy_) curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    const auto progress = request_.progress;
    progress(received_, declared);
}

long Fetch::Transfer::Status() const {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// The last address asked, after redirects, without what would log in: the one the last answer came
// for (curl moves on to a redirect's target before it refuses one), else the one curl is at.
std::string Fetch::Transfer::Address() const {
    char* last = nullptr;
    if (!asked_.empty()) return WithoutCredentials(asked_);
    if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &last) == CURLE_OK && last)
        return WithoutCredentials(last);
    return WithoutCredentials(request_.address);
}

// The try's failure, with the last answer's status and the address.
FetchResult Fetch::Transfer::Failed(Why why) {
    FetchResult r = Failure(why, Address(), request_, static_cast<int>(Status()));
    if (r.status != 0) r.reason = heads_.Reason();
    return r;
}

// The result of a transfer curl has ended with `code`.
FetchResult Fetch::Transfer::Outcome(CURLcode code) {
    if (headRefused_) return Failed(*headRefused_);
    const long status = Status();
    if (statusRefused_ || (code == CURLE_OK && !CarriesTheFile(status))) return Failed(Why::Status);
    switch (code) {
        case CURLE_OK:
            if (!decoder_) StartFile();  // an empty body
            return FileOutcome(decoder_->Finish());
        case CURLE_WRITE_ERROR:
            return FileOutcome(decoding_);
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The address was checked before: a redirect's, or an answer without a status line.
            return Failed(status >= 300 && status <= 399 ? Why::RedirectedAway : Why::Unreadable);
        case CURLE_OUT_OF_MEMORY:
            // Before the body: a head line past what curl holds.
            if (!decoder_) return Failed(Why::Unreadable);
            break;
        default:
            break;
    }
    return Failed(WhyOf(code));
}

FetchResult Fetch::Transfer::FileOutcome(ContentDecoding decoding) {
    switch (decoding) {
        case ContentDecoding::Whole: {
            FetchResult r;
            r.bytes = decoder_->TakeFile();
            r.status = static_cast<int>(Status());
            r.reason = heads_.Reason();
            r.address = Address();
            return r;
        }
        case ContentDecoding::TooLarge:
            return Failed(Why::TooLarge);
        case ContentDecoding::Unknown:
            return Failed(Why::UnknownCoding);
        case ContentDecoding::Cut:
        case ContentDecoding::Reading:
            break;
    }
    return Failed(Why::Cut);
}

std::size_t Fetch::Transfer::OnHeader(char* data, std::size_t, std::size_t n, void* self) {
    try {
        return static_cast<Transfer*>(self)->Head(std::string_view(data, n));
    } catch (...) {
        return 0;
    }
}

std::size_t Fetch::Transfer::OnBody(char* data, std::size_t, std::size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    try {
        return t->Body(std::string_view(data, n));
    } catch (...) {
        t->decoding_ = ContentDecoding::TooLarge;  // no memory for the file
        return 0;
    }
}

// Every byte read from the server once (the body before its chunks are taken apart); what curl
// writes, and what the TLS layer reads, count nothing.
int Fetch::Transfer::OnDebug(CURL*, curl_infotype type, char*, std::size_t n, void* self) {
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_DATA_IN) static_cast<Transfer*>(self)->wire_ += n;
    return 0;
}

Fetch::Fetch(FetchRequest request, std::function<void(FetchResult)> done)
    : transfer_(new Transfer(std::move(request), std::move(done))) {}

Fetch::~Fetch() { delete transfer_; }

FetchResult FetchAndWait(const FetchRequest& request, const std::function<bool()>& cancelled) {
    const auto cancel = [&] { return Failure(Why::Cancelled, WithoutCredentials(request.address), request); };
    if (cancelled && cancelled()) return cancel();
    std::optional<FetchResult> result;
    QEventLoop loop;
    {
        Fetch fetch(request, [&](FetchResult r) {
            result = std::move(r);
            loop.quit();
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (result || !cancelled()) return;
            result = cancel();
            loop.quit();
        });
        if (cancelled) poll.start(kCancelPollMs);
        if (!result) loop.exec();
    }
    return std::move(*result);
}

bool IsWebAddress(const std::string& address) {
    const Url url = ParsedUrl(WithBlanksEncoded(address), 0);
    if (!url) return false;
    const std::string scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    return (scheme == "http" || scheme == "https") && !UrlPart(url.get(), CURLUPART_HOST).empty();
}

std::string WithoutCredentials(std::string_view address) { return AddressWithoutCredentials(address); }

}  // namespace kelvo::platform

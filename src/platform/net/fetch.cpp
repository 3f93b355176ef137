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

constexpr const char* kOnlyWeb = "Only http and https addresses are downloaded.";
constexpr const char* kTooLarge = "The file is larger than allowed.";
constexpr const char* kCut = "The download ended before the whole file had arrived.";
constexpr const char* kUnknownCoding = "The server sent the file in a coding that is not read.";
constexpr const char* kUnreadable = "The server's answer could not be read.";
constexpr const char* kRedirects = "The server redirected too often.";
constexpr const char* kRedirectedAway = "The server redirected to an address that is not http or https.";
constexpr const char* kCancelled = "The download was cancelled.";
constexpr const char* kNoStart = "The download could not start.";

// How often FetchAndWait asks whether the caller has cancelled.
constexpr int kCancelPollMs = 50;
// The most of a file decoded in one turn of the event loop: a few milliseconds' work.
constexpr std::size_t kSlice = std::size_t(1) << 20;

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

FetchResult Failure(FetchError error, std::string description) {
    FetchResult r;
    r.error = error;
    r.description = std::move(description);
    return r;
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

    void AfterTurn() override { ReportProgress(); }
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
    FetchResult Outcome(CURLcode code);
    FetchResult Ending(CURLcode code, int status);
    FetchResult FileOutcome(ContentDecoding decoding);

    static std::size_t OnHeader(char* data, std::size_t, std::size_t n, void* self);
    static std::size_t OnBody(char* data, std::size_t, std::size_t n, void* self);

    FetchRequest request_;
    std::function<void(FetchResult)> done_;
    CurlSession* session_ = nullptr;
    CURL* easy_ = nullptr;
    QTimer stall_;   // restarted by every byte from the server, and by every slice decoded
    QTimer slices_;  // the next slice of a body that stands for more than one
    char errorText_[CURL_ERROR_SIZE] = {};
    AnswerHeads heads_;
    std::optional<FetchResult> headRefused_;
    // The body of the final answer, from its first byte.
    std::unique_ptr<ContentDecoder> decoder_;
    ContentDecoding decoding_ = ContentDecoding::Reading;
    bool statusRefused_ = false;     // a body came with a status other than 2xx
    bool paused_ = false;            // curl holds bytes until the slices have caught up
    std::optional<CURLcode> ended_;  // curl has ended while slices were left
    std::int64_t received_ = 0, reported_ = 0;
};

Fetch::Transfer::Transfer(FetchRequest request, std::function<void(FetchResult)> done)
    : request_(std::move(request)), done_(std::move(done)) {
    stall_.setSingleShot(true);
    stall_.setInterval(std::max(request_.stallMs, 1));
    connect(&stall_, &QTimer::timeout, this, [this] {
        Report(Failure(FetchError::Stalled, "The server sent nothing for longer than " +
                                                std::to_string(request_.stallMs) + " ms."));
    });
    slices_.setSingleShot(true);
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, [this] { DecodeSlice(); });
    // The user name and password go to curl apart from the address, read by the one rule that also
    // shows the address without them: curl's own reading differs when they hold an '@'.
    const std::string address = WithBlanksEncoded(AddressWithoutCredentials(request_.address));
    if (!IsWebAddress(address))
        ReportLater(Failure(FetchError::BadAddress, kOnlyWeb));
    else if (!Start(address))
        ReportLater(Failure(FetchError::Network, kNoStart));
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
           Set(easy_, CURLOPT_QUICK_EXIT, 1L) && Set(easy_, CURLOPT_ERRORBUFFER, errorText_) &&
           Set(easy_, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader) && Set(easy_, CURLOPT_HEADERDATA, this) &&
           Set(easy_, CURLOPT_WRITEFUNCTION, &Transfer::OnBody) && Set(easy_, CURLOPT_WRITEDATA, this);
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

// The file is reported once the slices have caught up with what curl handed over.
void Fetch::Transfer::Ended(CURLcode code) {
    if (decoder_ && decoder_->Pending() && code == CURLE_OK)
        ended_ = code;
    else
        Report(Outcome(code));
}

// Each line of each answer's head, redirects' and interim answers' too, and the trailers; a count
// other than the line's length fails the transfer.
std::size_t Fetch::Transfer::Head(std::string_view line) {
    Moved();
    switch (heads_.Read(line)) {
        case HeadVerdict::Fine:
            return line.size();
        case HeadVerdict::Unreadable:
            headRefused_ = Failure(FetchError::Network, kUnreadable);
            return 0;
        case HeadVerdict::UnknownCoding:
            headRefused_ = Failure(FetchError::Network, kUnknownCoding);
            return 0;
    }
    return 0;
}

// The body of the final answer (curl passes over those of redirects), as framed, not yet decoded.
// While slices are left, curl keeps what comes and hands it over again once resumed.
std::size_t Fetch::Transfer::Body(std::string_view bytes) {
    Moved();
    if (!decoder_) {
        const long status = Status();
        if (status < 200 || status > 299) {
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

// The result of a transfer curl has ended with `code`, with the answer's status and the address.
FetchResult Fetch::Transfer::Outcome(CURLcode code) {
    const int status = static_cast<int>(Status());
    FetchResult r = headRefused_ ? *headRefused_ : Ending(code, status);
    r.status = status;
    if (status != 0) r.reason = heads_.Reason();
    char* last = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &last) == CURLE_OK && last)
        r.address = WithoutCredentials(last);
    return r;
}

FetchResult Fetch::Transfer::Ending(CURLcode code, int status) {
    if (statusRefused_ || (code == CURLE_OK && (status < 200 || status > 299)))
        return Failure(FetchError::Status, "The server answered " + std::to_string(status) + ".");
    switch (code) {
        case CURLE_OK:
            if (!decoder_) StartFile();  // an empty body
            return FileOutcome(decoder_->Finish());
        case CURLE_WRITE_ERROR:
            return FileOutcome(decoding_);
        case CURLE_FILESIZE_EXCEEDED:
            return Failure(FetchError::TooLarge, kTooLarge);
        case CURLE_TOO_MANY_REDIRECTS:
            return Failure(FetchError::Redirects, kRedirects);
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The address was checked before: a redirect's, or an answer without a status line.
            if (status >= 300 && status <= 399) return Failure(FetchError::BadAddress, kRedirectedAway);
            return Failure(FetchError::Network, kUnreadable);
        case CURLE_WEIRD_SERVER_REPLY:
            return Failure(FetchError::Network, kUnreadable);
        case CURLE_OUT_OF_MEMORY:
            // Before the body: a head line past what curl holds.
            if (!decoder_) return Failure(FetchError::Network, kUnreadable);
            break;
        case CURLE_PARTIAL_FILE:
            return Failure(FetchError::Network, kCut);
        default:
            break;
    }
    return Failure(FetchError::Network, errorText_[0] ? errorText_ : curl_easy_strerror(code));
}

FetchResult Fetch::Transfer::FileOutcome(ContentDecoding decoding) {
    switch (decoding) {
        case ContentDecoding::Whole: {
            FetchResult r;
            r.bytes = decoder_->TakeFile();
            return r;
        }
        case ContentDecoding::TooLarge:
            return Failure(FetchError::TooLarge, kTooLarge);
        case ContentDecoding::Unknown:
            return Failure(FetchError::Network, kUnknownCoding);
        case ContentDecoding::Cut:
        case ContentDecoding::Reading:
            break;
    }
    return Failure(FetchError::Network, kCut);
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

Fetch::Fetch(FetchRequest request, std::function<void(FetchResult)> done)
    : transfer_(new Transfer(std::move(request), std::move(done))) {}

Fetch::~Fetch() { delete transfer_; }

FetchResult FetchAndWait(const FetchRequest& request, const std::function<bool()>& cancelled) {
    if (cancelled && cancelled()) return Failure(FetchError::Cancelled, kCancelled);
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
            result = Failure(FetchError::Cancelled, kCancelled);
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

std::string WithoutCredentials(std::string_view address) {
    const std::string text(address);
    const Url url = ParsedUrl(text, CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS);
    if (!url) return text.find('@') == std::string::npos ? text : std::string();
    for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS})
        curl_url_set(url.get(), part, nullptr, 0);
    return UrlPart(url.get(), CURLUPART_URL);
}

}  // namespace kelvo::platform

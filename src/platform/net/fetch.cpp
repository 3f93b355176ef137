#include "platform/net/fetch.h"

#include <curl/curl.h>

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/net/content_coding.h"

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

std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

std::string_view WithoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The value of the header line `line` when it is the field `name`; nullopt otherwise.
std::optional<std::string_view> FieldValue(std::string_view line, std::string_view name) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !SameLetters(line.substr(0, colon), name)) return std::nullopt;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    return value;
}

// "HTTP/1.1 404 Not Found" -> "Not Found"; "" when the status line has none (HTTP/2).
std::string ReasonPhrase(std::string_view statusLine) {
    const auto first = statusLine.find(' ');
    const auto second = first == std::string_view::npos ? first : statusLine.find(' ', first + 1);
    if (second == std::string_view::npos) return {};
    std::string_view reason = statusLine.substr(second + 1);
    while (!reason.empty() && reason.back() == ' ') reason.remove_suffix(1);
    return std::string(reason);
}

}  // namespace

// One fetch: an easy handle on a multi handle of its own, whose sockets and timeouts the event loop
// watches. The caller's code (done, progress) runs only when curl has returned, never inside one of
// its callbacks, so the caller may destroy the fetch there.
class Fetch::Transfer final : public QObject {
public:
    Transfer(FetchRequest request, std::function<void(FetchResult)> done);
    ~Transfer() override { Close(); }

private:
    bool Start(const std::string& address);
    void SetOptions(const std::string& address);
    void Close();
    void ReportLater(FetchResult result);
    void Report(FetchResult result);
    void Drive(curl_socket_t socket, int events);
    std::optional<CURLcode> Finished();
    void Watch(curl_socket_t socket, int what);
    void Moved() { stall_.start(); }
    std::size_t Head(std::string_view line);
    std::size_t Body(std::string_view bytes);
    void StartFile();
    void ReportProgress();
    long Status() const;
    FetchResult Outcome(CURLcode code);
    FetchResult Ending(CURLcode code, int status);
    FetchResult FileOutcome(ContentDecoding decoding);

    static int OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*);
    static int OnTimer(CURLM*, long ms, void* self);
    static std::size_t OnHeader(char* data, std::size_t, std::size_t n, void* self);
    static std::size_t OnBody(char* data, std::size_t, std::size_t n, void* self);

    struct Watched {
        std::unique_ptr<QSocketNotifier> read, write;
    };

    FetchRequest request_;
    std::function<void(FetchResult)> done_;
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    std::map<curl_socket_t, Watched> sockets_;
    QTimer curlTimer_;  // the next of curl's own timeouts
    QTimer stall_;      // restarted by every byte from the server
    char errorText_[CURL_ERROR_SIZE] = {};
    // The answer being read: its reason phrase and coding, from its head.
    std::string reason_, coding_;
    // The body of the final answer, from its first byte.
    std::unique_ptr<ContentDecoder> decoder_;
    ContentDecoding decoding_ = ContentDecoding::Reading;
    bool statusRefused_ = false;  // a body came with a status other than 2xx
    bool headUnreadable_ = false;
    std::string file_;
    std::int64_t received_ = 0, reported_ = 0;
};

Fetch::Transfer::Transfer(FetchRequest request, std::function<void(FetchResult)> done)
    : request_(std::move(request)), done_(std::move(done)) {
    curlTimer_.setSingleShot(true);
    connect(&curlTimer_, &QTimer::timeout, this, [this] { Drive(CURL_SOCKET_TIMEOUT, 0); });
    stall_.setSingleShot(true);
    stall_.setInterval(std::max(request_.stallMs, 1));
    connect(&stall_, &QTimer::timeout, this, [this] {
        Report(Failure(FetchError::Stalled, "The server sent nothing for longer than " +
                                                std::to_string(request_.stallMs) + " ms."));
    });
    const std::string address = WithBlanksEncoded(request_.address);
    if (!IsWebAddress(address))
        ReportLater(Failure(FetchError::BadAddress, kOnlyWeb));
    else if (!Start(address))
        ReportLater(Failure(FetchError::Network, kNoStart));
}

bool Fetch::Transfer::Start(const std::string& address) {
    if (!CurlReady()) return false;
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
    if (!multi_ || !easy_) return false;
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Transfer::OnSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Transfer::OnTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    SetOptions(address);
    stall_.start();
    // curl asks for its first timeout from here (OnTimer), and the transfer starts from the event loop.
    return curl_multi_add_handle(multi_, easy_) == CURLM_OK;
}

void Fetch::Transfer::SetOptions(const std::string& address) {
    curl_easy_setopt(easy_, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, static_cast<long>(request_.maxRedirects));
    // The file as it is; a body coded all the same is decoded here, where a cut stream is told apart.
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, kAcceptedContentCoding);
    curl_easy_setopt(easy_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "Mozilla/5.0");
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.maxBytes));
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request_.certificates.empty())
        curl_easy_setopt(easy_, CURLOPT_CAINFO, request_.certificates.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // An abandoned name lookup is left to end on its own rather than waited for.
    curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
}

void Fetch::Transfer::Close() {
    curlTimer_.stop();
    stall_.stop();
    if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
    sockets_.clear();
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
    easy_ = nullptr;
    multi_ = nullptr;
    decoder_.reset();
    std::string().swap(file_);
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

void Fetch::Transfer::Drive(curl_socket_t socket, int events) {
    if (!multi_) return;
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
    const QPointer<Transfer> alive(this);
    ReportProgress();
    if (!alive) return;
    if (const auto code = Finished()) Report(Outcome(*code));
}

std::optional<CURLcode> Fetch::Transfer::Finished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left))
        if (message->msg == CURLMSG_DONE) return message->data.result;
    return std::nullopt;
}

void Fetch::Transfer::Watch(curl_socket_t socket, int what) {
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

// Each line of each answer's head, redirects' and interim answers' too; a count other than the line's
// length fails the transfer.
std::size_t Fetch::Transfer::Head(std::string_view line) {
    Moved();
    const std::string_view text = WithoutLineEnd(line);
    // A lone CR may end a line for one reader and not for another: a field it hides would frame the body.
    if (text.find('\r') != std::string_view::npos) {
        headUnreadable_ = true;
        return 0;
    }
    if (text.substr(0, 5) == "HTTP/") {
        reason_ = ReasonPhrase(text);
        coding_.clear();
    } else if (const auto coding = FieldValue(text, "Content-Encoding"); coding && !decoder_) {
        coding_ = *coding;
    }
    return line.size();
}

// The body of the final answer (curl passes over those of redirects), as framed, not yet decoded.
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
    received_ += static_cast<std::int64_t>(bytes.size());
    decoding_ = decoder_->Feed(bytes, file_);
    return decoding_ == ContentDecoding::Reading ? bytes.size() : 0;
}

void Fetch::Transfer::StartFile() { decoder_ = std::make_unique<ContentDecoder>(coding_, request_.maxBytes); }

void Fetch::Transfer::ReportProgress() {
    if (!request_.progress || received_ == reported_) return;
    reported_ = received_;
    curl_off_t declared = -1;
    if (easy_) curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    request_.progress(received_, declared);
}

long Fetch::Transfer::Status() const {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// The result of a transfer curl has ended with `code`, with the answer's status and the address.
FetchResult Fetch::Transfer::Outcome(CURLcode code) {
    const int status = static_cast<int>(Status());
    FetchResult r = Ending(code, status);
    r.status = status;
    if (status != 0) r.reason = reason_;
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
            return headUnreadable_ ? Failure(FetchError::Network, kUnreadable) : FileOutcome(decoding_);
        case CURLE_FILESIZE_EXCEEDED:
            return Failure(FetchError::TooLarge, kTooLarge);
        case CURLE_TOO_MANY_REDIRECTS:
            return Failure(FetchError::Redirects, kRedirects);
        case CURLE_UNSUPPORTED_PROTOCOL:  // the address was checked before: a redirect's
            return Failure(FetchError::BadAddress, kRedirectedAway);
        case CURLE_PARTIAL_FILE:
            return Failure(FetchError::Network, kCut);
        default:
            return Failure(FetchError::Network, errorText_[0] ? errorText_ : curl_easy_strerror(code));
    }
}

FetchResult Fetch::Transfer::FileOutcome(ContentDecoding decoding) {
    switch (decoding) {
        case ContentDecoding::Whole: {
            FetchResult r;
            r.bytes = std::move(file_);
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

int Fetch::Transfer::OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    static_cast<Transfer*>(self)->Watch(socket, what);
    return 0;
}

int Fetch::Transfer::OnTimer(CURLM*, long ms, void* self) {
    QTimer& timer = static_cast<Transfer*>(self)->curlTimer_;
    if (ms < 0)
        timer.stop();
    else
        timer.start(static_cast<int>(std::min<long>(ms, 1 << 30)));
    return 0;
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
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, WithBlanksEncoded(address).c_str(), 0) != CURLUE_OK)
        return false;
    const std::string scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    return (scheme == "http" || scheme == "https") && !UrlPart(url.get(), CURLUPART_HOST).empty();
}

std::string WithoutCredentials(std::string_view address) {
    const auto scheme = address.find("://");
    if (scheme == std::string_view::npos) return std::string(address);
    const std::size_t start = scheme + 3;
    const std::string_view authority = address.substr(start, address.find_first_of("/?#", start) - start);
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(address);
    return std::string(address.substr(0, start)) + std::string(address.substr(start + at + 1));
}

}  // namespace kelvo::platform

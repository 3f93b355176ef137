#include "platform/net/fetch.h"

#include <curl/curl.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "platform/net/answer_head.h"
#include "platform/net/content_coding.h"
#include "platform/net/curl_session.h"
#include "platform/net/fetch_words.h"
#include "platform/net/wire_watch.h"
#include "shared/web_address.h"

namespace kelvo::platform {

namespace {

class Try;

// How often FetchAndWait asks whether the caller has cancelled.
constexpr int kCancelPollMs = 50;
// How often, at most, a try weighs what it read between curl's turns: the bound and the floor below.
constexpr int kWatchMs = 50;
// The most of a file decoded in one turn of the event loop: a few milliseconds' work.
constexpr std::size_t kSlice = std::size_t(1) << 20;
// Bytes slower than this over the stall period end the try as a silence does: a trickle holds no try.
constexpr std::uint64_t kFloorBytesPerSecond = 1024;
// The most a proxy's answer to a tunnel may hold before its body: curl reads it a byte at a time,
// within one turn.
constexpr std::size_t kProxyHeadBytes = 8 * 1024;
// The most curl reads from a connection at a time: few turns for a large file.
constexpr long kReadBytes = 512 * 1024;
// What a try may read past twice the cap: the heads, and the bodies of redirects.
constexpr std::uint64_t kWireSlack = std::uint64_t(1) << 20;

// The most a try reads from the network, framing, heads and TLS included: room for a file of
// `maxBytes` coded and framed, and for what comes before it. Whatever follows a whole body counts too.
std::uint64_t WireBound(std::size_t maxBytes) {
    const std::uint64_t cap = maxBytes;
    if (cap > (UINT64_MAX - kWireSlack) / 2) return UINT64_MAX;
    return 2 * cap + kWireSlack;
}

// The status a status line gives ("HTTP/1.1 404 Not Found" -> 404); -1 without one.
long StatusCode(std::string_view line) {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos || line.size() < blank + 4) return -1;
    long code = 0;
    for (char c : line.substr(blank + 1, 3)) {
        if (c < '0' || c > '9') return -1;
        code = code * 10 + (c - '0');
    }
    return code;
}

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

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The floor on speed, measured over the last stall period as a whole, so that no pattern of bursts and
// pauses passes below it: a try is slow once it has gone on for a period and received less than the
// floor's worth in the last one.
class SpeedFloor {
public:
    explicit SpeedFloor(int periodMs)
        : periodMs_(std::max(periodMs, 1)),
          least_(std::max<std::uint64_t>(
              1, (kFloorBytesPerSecond * static_cast<std::uint64_t>(periodMs_) + 999) / 1000)) {}

    // A period starts afresh from `received` at `now`.
    void Restart(std::int64_t now, std::uint64_t received) { samples_.assign(1, {now, received}); }

    // `received` so far at `now`; true when the last period held less than the floor's worth.
    bool Slow(std::int64_t now, std::uint64_t received) {
        samples_.push_back({now, received});
        // The oldest sample kept is the last one at least a period old.
        while (samples_.size() > 1 && samples_[1].at <= now - periodMs_) samples_.pop_front();
        const Sample& start = samples_.front();
        return start.at <= now - periodMs_ && received - start.received < least_;
    }

private:
    struct Sample {
        std::int64_t at;
        std::uint64_t received;
    };
    std::int64_t periodMs_;
    std::uint64_t least_;  // bytes a period must bring
    std::deque<Sample> samples_;
};

// What a fetch's two sides share across the threads: the caller's side (Fetch::Transfer, on the
// caller's thread) and its try (on the downloads' thread). The try hands its result and its progress
// over by queued calls; the caller's side lets go of it by a queued call that ends the try.
struct Link {
    explicit Link(std::uint64_t bound) : tally(std::make_shared<WireTally>(bound)) {}

    // The result, to the caller's thread, unless the fetch is gone by then.
    void Deliver(FetchResult result);
    // What came so far, to the caller's thread: one call waiting at a time, with the latest figures.
    void Progress(std::int64_t received, std::int64_t declared);

    const std::shared_ptr<WireTally> tally;  // what the try's sockets brought, against its bound
    std::mutex mutex;                        // guards `caller`
    Fetch::Transfer* caller = nullptr;       // nullptr once the fetch is gone
    std::atomic<std::int64_t> received{0}, declared{-1};
    std::atomic<bool> progressWaiting{false};
    Try* onThread = nullptr;  // the try; only the downloads' thread touches it
};

// The thread the process's fetches run on, with its own event loop and its own curl session: nothing
// a server sends holds the caller's. It ends with the application.
class Downloads final : public QObject {
public:
    // Runs `work` on the downloads' thread, started on first use; false when there is none (the
    // application has ended).
    template <typename Work>
    static bool Post(Work work) {
        std::lock_guard<std::mutex> lock(Mutex());
        Downloads* downloads = Made();
        return downloads && QMetaObject::invokeMethod(downloads, std::move(work), Qt::QueuedConnection);
    }
    // The tries under way, ended with the thread.
    static std::set<Try*>& Tries();
    ~Downloads() override;

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static QThread*& Thread() {
        static QThread* thread = nullptr;
        return thread;
    }
    static Downloads*& Instance() {
        static Downloads* instance = nullptr;
        return instance;
    }
    static Downloads* Made();
    static void Stop();
};

// One try: an easy handle run by the downloads' thread's session (curl_session.h). Its result and its
// progress go to the caller's side only when curl has returned, never from inside one of its
// callbacks. A body that stands for more than a slice of the file is decoded a slice per turn of the
// event loop, curl paused meanwhile. What the try read from its connections is weighed inside curl's
// turns, at each of its callbacks (curl calls the progress one for every byte of a proxy's answer
// too), so that no road keeps a turn going past the bound or a proxy's refusal; between turns, on a
// timer, against the bound and the floor; and from outside curl altogether by the wire watch, which
// shuts the try's sockets down past the bound whatever read curl or OpenSSL is in.
class Try final : public CurlClient {
public:
    Try(FetchRequest request, std::shared_ptr<Link> link);
    ~Try() override { Close(); }

    void AfterTurn() override;
    void Ended(CURLcode code) override;

private:
    bool Start(const std::string& address);
    bool SetOptions(const std::string& address);
    void Close();
    void Report(FetchResult result);
    void Watch();
    enum class Weigh { Always, AtMostEachMs };
    bool GoesOn(Weigh weigh = Weigh::Always);
    long TunnelStatus() const;
    std::size_t Head(std::string_view line);
    void HeadEnded();
    std::size_t Body(std::string_view bytes);
    void StartFile();
    void DecodeSlice();
    void Resume();
    void ReportProgress();
    long Status() const;
    std::string Address() const;
    FetchResult Failed(Why why);
    FetchResult Outcome(CURLcode code);
    EndedTry Facts(CURLcode code) const;
    FetchResult FileOutcome(ContentDecoding decoding);

    static std::size_t OnHeader(char* data, std::size_t, std::size_t n, void* self);
    static std::size_t OnBody(char* data, std::size_t, std::size_t n, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int OnDebug(CURL* easy, curl_infotype type, char*, std::size_t, void* self);

    FetchRequest request_;
    std::shared_ptr<Link> link_;
    bool reported_ = false;
    CurlSession* session_ = nullptr;
    CURL* easy_ = nullptr;  // nullptr once the try has ended
    QTimer watch_;          // the bound and the floor, between curl's turns
    SpeedFloor floor_;
    QTimer slices_;  // the next slice of a body that stands for more than one
    AnswerHeads heads_;
    std::optional<Why> refused_;  // why the transfer ended curl's work from one of its callbacks
    long tunnelStatus_ = 0;       // the proxy's answer when it refused the tunnel
    bool proxyHead_ = false;      // the head being read is a proxy's answer to a tunnel
    bool askingTunnel_ = false;   // a tunnel was asked of the proxy and is not open yet
    std::size_t proxyHeadBytes_ = 0;
    std::string asked_;  // the address the last answer came for
    // When GoesOn last asked what was read.
    std::chrono::steady_clock::time_point weighed_;
    // The body of the final answer, from its first byte.
    std::unique_ptr<ContentDecoder> decoder_;
    ContentDecoding decoding_ = ContentDecoding::Reading;
    bool statusRefused_ = false;     // a body came with a status that carries no file
    bool paused_ = false;            // curl holds bytes until the slices have caught up
    std::optional<CURLcode> ended_;  // curl has ended while slices were left
    std::int64_t received_ = 0, progressSent_ = 0;
};

}  // namespace

Try::Try(FetchRequest request, std::shared_ptr<Link> link)
    : request_(std::move(request)), link_(std::move(link)), floor_(request_.stallMs) {
    tally = link_->tally;
    watch_.setInterval(std::clamp(request_.stallMs / 4, 1, kWatchMs));
    connect(&watch_, &QTimer::timeout, this, [this] { Watch(); });
    slices_.setSingleShot(true);
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, [this] { DecodeSlice(); });
    // The user name and password go to curl apart from the address, read by the one rule that also
    // shows the address without them: curl's own reading differs when they hold an '@'.
    const std::string address = WithBlanksEncoded(AddressWithoutCredentials(request_.address));
    if (!IsWebAddress(address))
        Report(Failure(Why::OnlyWeb, WithoutCredentials(request_.address), request_));
    else if (!SplitAddressLogin(request_.address).Sendable())
        Report(Failure(Why::UnsendableLogin, WithoutCredentials(request_.address), request_));
    else if (!Start(address))
        Report(Failure(Why::NoStart, WithoutCredentials(request_.address), request_));
}

bool Try::Start(const std::string& address) {
    if (!CurlReady() || !(session_ = CurlSession::OfThisThread()) || !(easy_ = curl_easy_init()))
        return false;
    if (!SetOptions(address)) return false;
    if (!session_->Add(easy_, this)) {
        session_ = nullptr;
        return false;
    }
    floor_.Restart(NowMs(), 0);
    watch_.start();
    return true;
}

// Every option is needed: a libcurl that cannot set one of them does not fetch. curl is given no cap on
// the file: it would refuse a redirect for the length its body declares. The head's end (HeadEnded) and
// the decoder keep the cap.
bool Try::SetOptions(const std::string& address) {
    const AddressLogin login = SplitAddressLogin(request_.address);
    return Set(easy_, CURLOPT_URL, address.c_str()) &&
           (!login.user || Set(easy_, CURLOPT_USERNAME, login.user->c_str())) &&
           (!login.password || Set(easy_, CURLOPT_PASSWORD, login.password->c_str())) &&
           Set(easy_, CURLOPT_PROTOCOLS_STR, "http,https") &&
           Set(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") && Set(easy_, CURLOPT_FOLLOWLOCATION, 1L) &&
           Set(easy_, CURLOPT_MAXREDIRS, static_cast<long>(request_.maxRedirects)) &&
           // One answer to a connection, framed by its head: a picture gains nothing from HTTP/2, whose
           // frames curl may pass over unseen and whose connections several transfers would share.
           Set(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
           // The file as it is; a body coded all the same is decoded here, where a cut stream is told apart.
           Set(easy_, CURLOPT_ACCEPT_ENCODING, kAcceptedContentCoding) &&
           Set(easy_, CURLOPT_HTTP_CONTENT_DECODING, 0L) && Set(easy_, CURLOPT_USERAGENT, "Mozilla/5.0") &&
           Set(easy_, CURLOPT_BUFFERSIZE, kReadBytes) &&
           Set(easy_, CURLOPT_SSL_VERIFYPEER, 1L) && Set(easy_, CURLOPT_SSL_VERIFYHOST, 2L) &&
           (request_.certificates.empty() || Set(easy_, CURLOPT_CAINFO, request_.certificates.c_str())) &&
           Set(easy_, CURLOPT_NOSIGNAL, 1L) &&
           // An abandoned name lookup is left to end on its own rather than waited for.
           Set(easy_, CURLOPT_QUICK_EXIT, 1L) &&
           // Called inside curl's loops, byte by byte where curl reads a proxy's answer so.
           Set(easy_, CURLOPT_NOPROGRESS, 0L) &&
           Set(easy_, CURLOPT_XFERINFOFUNCTION, &Try::OnProgress) &&
           Set(easy_, CURLOPT_XFERINFODATA, this) &&
           // curl shows each read of a body to a debug function only, also a body it passes over (a
           // redirect's) and reads of chunks' framing alone.
           Set(easy_, CURLOPT_VERBOSE, 1L) && Set(easy_, CURLOPT_DEBUGFUNCTION, &Try::OnDebug) &&
           Set(easy_, CURLOPT_DEBUGDATA, this) && Set(easy_, CURLOPT_HEADERFUNCTION, &Try::OnHeader) &&
           Set(easy_, CURLOPT_HEADERDATA, this) && Set(easy_, CURLOPT_WRITEFUNCTION, &Try::OnBody) &&
           Set(easy_, CURLOPT_WRITEDATA, this);
}

void Try::Close() {
    watch_.stop();
    slices_.stop();
    if (session_ && easy_) session_->Remove(easy_);
    if (easy_) curl_easy_cleanup(easy_);
    easy_ = nullptr;
    session_ = nullptr;
    decoder_.reset();
}

// The one report: what the try held is freed first, the file moved over to the caller's thread.
void Try::Report(FetchResult result) {
    Close();
    if (reported_) return;
    reported_ = true;
    link_->Deliver(std::move(result));
}

// What came in curl's turn: past the bound, or a proxy refusing, the try ends there, whatever curl was
// reading.
void Try::AfterTurn() {
    if (!easy_) return;
    if (!GoesOn())
        Report(Failed(*refused_));
    else
        ReportProgress();
}

// Between turns: what GoesOn weighs, and the floor over the last stall period. While slices of the
// file are left to decode, the try holds the server back, and the period starts afresh.
void Try::Watch() {
    if (!GoesOn()) {
        Report(Failed(*refused_));
        return;
    }
    const std::uint64_t received = session_->Received(this);
    const std::int64_t now = NowMs();
    if (decoder_ && decoder_->Pending())
        floor_.Restart(now, received);
    else if (floor_.Slow(now, received))
        Report(Failed(Why::Stalled));
}

// Also inside curl's turn, from its callbacks: false, with the reason kept, once more than the bound
// has been read from the try's connections, or a proxy has refused the tunnel (its answer's body is
// not read). What was read is asked of the system at every call but from the progress callback, which
// curl also calls for every byte of a proxy's answer: there at most once a millisecond, the proxy's
// head being bounded on its own.
bool Try::GoesOn(Weigh weigh) {
    if (refused_) return false;
    if (const long tunnel = TunnelStatus(); tunnel >= 300) {
        tunnelStatus_ = tunnel;
        refused_ = Why::ProxyRefused;
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (weigh == Weigh::AtMostEachMs && now - weighed_ < std::chrono::milliseconds(1)) return true;
    weighed_ = now;
    if (session_->Received(this) > WireBound(request_.maxBytes)) refused_ = Why::TooMuchSent;
    return !refused_;
}

// The status of the proxy's answer to the tunnel asked for, from its status line on; 0 without one.
long Try::TunnelStatus() const {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &status);
    return status;
}

// The file is reported once the slices have caught up with what curl handed over.
void Try::Ended(CURLcode code) {
    if (!easy_) return;
    if (decoder_ && decoder_->Pending() && code == CURLE_OK)
        ended_ = code;
    else
        Report(Outcome(code));
}

// Each line of each answer's head, redirects' and interim answers' too, and the trailers; a count
// other than the line's length fails the transfer.
std::size_t Try::Head(std::string_view line) {
    if (refused_) return 0;
    // An answer's address is known from its status line on: a read that brings a status line past the
    // bound is that answer's.
    if (line.starts_with("HTTP/")) {
        // At its status line, curl already gives a server's status as the answer's; a proxy's answer to
        // the tunnel it gives only as the tunnel's.
        proxyHead_ = StatusCode(line) != Status();
        proxyHeadBytes_ = 0;
        char* address = nullptr;
        if (!proxyHead_ && curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &address) == CURLE_OK && address)
            asked_ = address;
    }
    if (!GoesOn()) return 0;
    if (proxyHead_ && (proxyHeadBytes_ += line.size()) > kProxyHeadBytes) {
        refused_ = Why::ProxyUnreadable;
        return 0;
    }
    const bool inHead = heads_.InHead();
    if (const HeadVerdict verdict = heads_.Read(line); verdict != HeadVerdict::Fine) {
        refused_ = WhyRefused(verdict, proxyHead_);
        return 0;
    }
    if (inHead && !heads_.InHead()) HeadEnded();
    return refused_ ? 0 : line.size();
}

// A proxy's answer that opens the tunnel ends the proxy's part; a server's answer may end the try
// before a byte of its body (fetch_words.h).
void Try::HeadEnded() {
    if (!proxyHead_)
        refused_ = WhyAtHeadsEnd(Status(), heads_, request_.maxBytes);
    else if (TunnelStatus() / 100 == 2)
        askingTunnel_ = false;
}

// The body of the final answer (curl passes over those of redirects), as framed, not yet decoded.
// While slices are left, curl keeps what comes and hands it over again once resumed.
std::size_t Try::Body(std::string_view bytes) {
    if (!GoesOn()) return 0;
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

void Try::StartFile() {
    decoder_ = std::make_unique<ContentDecoder>(heads_.ContentCodings(), request_.maxBytes);
    curl_off_t declared = -1;
    if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0)
        decoder_->Expect(static_cast<std::uint64_t>(declared));
}

// One slice of the file from the event loop; once they have caught up, curl goes on or the file is
// reported.
void Try::DecodeSlice() {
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
void Try::Resume() {
    paused_ = false;
    const CURLcode code = curl_easy_pause(easy_, CURLPAUSE_CONT);
    if (code != CURLE_OK) Report(Outcome(code));
}

void Try::ReportProgress() {
    if (received_ == progressSent_) return;
    progressSent_ = received_;
    curl_off_t declared = -1;
    if (easy_) curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    link_->Progress(received_, declared);
}

long Try::Status() const {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// The last address asked, after redirects, without what would log in: the one the last answer came
// for (curl moves on to a redirect's target before it refuses one), else the one curl is at.
std::string Try::Address() const {
    char* last = nullptr;
    if (!asked_.empty()) return WithoutCredentials(asked_);
    if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &last) == CURLE_OK && last)
        return WithoutCredentials(last);
    return WithoutCredentials(request_.address);
}

// The try's failure, with the last answer's status (the proxy's, when it refused the tunnel) and the
// address.
FetchResult Try::Failed(Why why) {
    const long status = why == Why::ProxyRefused ? tunnelStatus_ : Status();
    FetchResult r = Failure(why, Address(), request_, static_cast<int>(status));
    if (r.status != 0) r.reason = heads_.Reason();
    return r;
}

// The result of a transfer curl has ended with `code`.
FetchResult Try::Outcome(CURLcode code) {
    if (!GoesOn()) return Failed(*refused_);
    const long status = Status();
    if (statusRefused_ || (code == CURLE_OK && !CarriesTheFile(status))) return Failed(Why::Status);
    switch (code) {
        case CURLE_OK:
            if (heads_.InHead()) return Failed(Why::Cut);  // curl takes a head cut off by the close as whole
            if (!decoder_) StartFile();  // an empty body
            return FileOutcome(decoder_->Finish());
        case CURLE_WRITE_ERROR:
            return FileOutcome(decoding_);
        default:
            return Failed(WhyEnded(Facts(code)));
    }
}

// What the try knew when curl ended it with `code`.
EndedTry Try::Facts(CURLcode code) const {
    EndedTry ended{
        .code = code, .status = Status(), .bodyBegun = decoder_ != nullptr, .inProxysAnswer = askingTunnel_};
    curl_easy_getinfo(easy_, CURLINFO_PROXY_SSL_VERIFYRESULT, &ended.proxyVerification);
    curl_easy_getinfo(easy_, CURLINFO_PROXY_ERROR, &ended.proxyError);
    return ended;
}

FetchResult Try::FileOutcome(ContentDecoding decoding) {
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

std::size_t Try::OnHeader(char* data, std::size_t, std::size_t n, void* self) {
    try {
        return static_cast<Try*>(self)->Head(std::string_view(data, n));
    } catch (...) {
        return 0;
    }
}

std::size_t Try::OnBody(char* data, std::size_t, std::size_t n, void* self) {
    auto* t = static_cast<Try*>(self);
    try {
        return t->Body(std::string_view(data, n));
    } catch (...) {
        t->decoding_ = ContentDecoding::TooLarge;  // no memory for the file
        return 0;
    }
}

// Non-zero ends the transfer (CURLE_ABORTED_BY_CALLBACK), the reason kept.
int Try::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Try*>(self)->GoesOn(Weigh::AtMostEachMs) ? 0 : 1;
}

// A read of a body no other callback is shown: a debug function cannot end the transfer, but a pause
// ends curl's reading at once; the turn's end then reports the reason. A tunnel asked of a proxy
// shows here only.
int Try::OnDebug(CURL* easy, curl_infotype type, char* data, std::size_t n, void* self) {
    auto* t = static_cast<Try*>(self);
    if (type == CURLINFO_DATA_IN && !t->GoesOn())
        curl_easy_pause(easy, CURLPAUSE_ALL);
    else if (type == CURLINFO_HEADER_OUT && std::string_view(data, n).starts_with("CONNECT "))
        t->askingTunnel_ = true;
    return 0;
}

// The caller's side of a fetch, on the caller's thread: it starts the try on the downloads' thread,
// and calls `done` and `progress` as the try's reports arrive.
class Fetch::Transfer final : public QObject {
public:
    Transfer(FetchRequest request, std::function<void(FetchResult)> done);
    ~Transfer() override;

    void Done(FetchResult result);
    void Progress();

private:
    std::shared_ptr<Link> link_;
    std::function<void(FetchResult)> done_;
    std::function<void(std::int64_t, std::int64_t)> progress_;
    std::int64_t reported_ = 0;
};

Fetch::Transfer::Transfer(FetchRequest request, std::function<void(FetchResult)> done)
    : link_(std::make_shared<Link>(WireBound(request.maxBytes))),
      done_(std::move(done)),
      progress_(std::move(request.progress)) {
    request.progress = nullptr;
    link_->caller = this;
    const bool posted = Downloads::Post([link = link_, request]() mutable {
        Try* t = new Try(std::move(request), link);
        Downloads::Tries().insert(t);
        link->onThread = t;
    });
    if (!posted) {
        FetchResult failed = Failure(Why::NoStart, WithoutCredentials(request.address), request);
        QTimer::singleShot(0, this, [this, failed]() mutable { Done(std::move(failed)); });
    }
}

// Ends the try at once: its sockets are shut down here, whatever the downloads' thread is doing, and
// the try itself is ended there.
Fetch::Transfer::~Transfer() {
    {
        std::lock_guard<std::mutex> lock(link_->mutex);
        link_->caller = nullptr;
    }
    WireWatch::Instance().Cut(link_->tally);
    Downloads::Post([link = link_] {
        if (!link->onThread) return;
        Downloads::Tries().erase(link->onThread);
        delete link->onThread;
        link->onThread = nullptr;
    });
}

// Called through a copy: `done` may destroy this.
void Fetch::Transfer::Done(FetchResult result) {
    auto done = std::move(done_);
    done_ = nullptr;
    progress_ = nullptr;
    if (done) done(std::move(result));
}

// Called through a copy: `progress` may destroy this.
void Fetch::Transfer::Progress() {
    link_->progressWaiting = false;
    const std::int64_t received = link_->received, declared = link_->declared;
    if (!progress_ || received == reported_) return;
    reported_ = received;
    const auto progress = progress_;
    progress(received, declared);
}

namespace {

void Link::Deliver(FetchResult result) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!caller) return;
    QMetaObject::invokeMethod(
        caller, [to = caller, result = std::move(result)]() mutable { to->Done(std::move(result)); },
        Qt::QueuedConnection);
}

// The figures are set before the call is asked for, and the call takes them after it is let go of:
// the last figures are always reported.
void Link::Progress(std::int64_t receivedNow, std::int64_t declaredNow) {
    received = receivedNow;
    declared = declaredNow;
    if (progressWaiting.exchange(true)) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (caller) QMetaObject::invokeMethod(caller, [to = caller] { to->Progress(); }, Qt::QueuedConnection);
}

std::set<Try*>& Downloads::Tries() {
    static std::set<Try*> tries;  // touched on the downloads' thread only
    return tries;
}

Downloads::~Downloads() {
    for (Try* t : Tries()) delete t;
    Tries().clear();
}

// Under Mutex(). The thread is stopped when the application ends, its tries ended first.
Downloads* Downloads::Made() {
    if (Instance() || !QCoreApplication::instance()) return Instance();
    // The downloads' thread frees files of many megabytes: blocks that large go back to the system
    // when freed, rather than staying at the top of that thread's arena, which is never trimmed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    auto* thread = new QThread;
    thread->setObjectName("downloads");
    auto* downloads = new Downloads;
    downloads->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, downloads, &QObject::deleteLater);
    thread->start();
    Thread() = thread;
    Instance() = downloads;
    qAddPostRoutine(&Downloads::Stop);
    return downloads;
}

void Downloads::Stop() {
    QThread* thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(Mutex());
        thread = Thread();
        Thread() = nullptr;
        Instance() = nullptr;
    }
    if (!thread) return;
    thread->quit();
    thread->wait();
    delete thread;
}

}  // namespace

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

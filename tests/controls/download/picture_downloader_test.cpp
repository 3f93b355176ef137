// The download control loaded from its built library, reading from a loopback server in this
// process: pictures, pages, failures past the limits, the fixed face and the registry.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drovane.h"
#include "reader/loopback_server.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace kelvo::download;
using kelvo::controls::IClassFactory;
using kelvo::controls::IID_IClassFactory;
namespace hr = kelvo::controls;

namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "drovane_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Runs events until done() holds, for at most ten seconds (a bound against a hang, not a speed check).
bool RunUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll, bound;
    bool timedOut = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    bound.setSingleShot(true);
    bound.start(10000);
    poll.start(5);
    if (!done()) loop.exec();
    return !timedOut || done();
}

// Lets pending events run (a late second event would show up here).
void Settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The library as a host sees it: its four exports.
struct Library {
    void* handle = nullptr;
    decltype(&DllRegisterServer) registerServer = nullptr;
    decltype(&DllUnregisterServer) unregisterServer = nullptr;
    decltype(&DllGetClassObject) getClassObject = nullptr;
    decltype(&DllCanUnloadNow) canUnloadNow = nullptr;

    static Library& Get() {
        static Library lib = [] {
            Library l;
            l.handle = dlopen(DROVANE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
            if (!l.handle) return l;
            l.registerServer =
                reinterpret_cast<decltype(l.registerServer)>(dlsym(l.handle, "DllRegisterServer"));
            l.unregisterServer =
                reinterpret_cast<decltype(l.unregisterServer)>(dlsym(l.handle, "DllUnregisterServer"));
            l.getClassObject =
                reinterpret_cast<decltype(l.getClassObject)>(dlsym(l.handle, "DllGetClassObject"));
            l.canUnloadNow = reinterpret_cast<decltype(l.canUnloadNow)>(dlsym(l.handle, "DllCanUnloadNow"));
            return l;
        }();
        return lib;
    }
    bool ok() const { return handle && registerServer && unregisterServer && getClassObject && canUnloadNow; }

    IPictureDownloader* Create() {
        void* factory = nullptr;
        if (getClassObject(&CLSID_PictureDownloader, &IID_IClassFactory, &factory) != hr::S_OK)
            return nullptr;
        void* control = nullptr;
        if (static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID__PictureDownloader, &control) !=
            hr::S_OK)
            return nullptr;
        return static_cast<IPictureDownloader*>(control);
    }
};

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture larger than the face, with a different colour in each quarter.
QImage Quarters() {
    QImage img(60, 50, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y,
                         x < 20 ? (y < 20 ? 0xFFFF0000 : 0xFF00FF00) : (y < 20 ? 0xFF0000FF : 0xFFFFFF00));
    return img;
}

// A loopback HTTP server on 127.0.0.1 serving a fixed table of paths; it answers at most kMaxRequests
// requests and then stops listening, and it closes with the test.
class LoopbackServer {
public:
    static constexpr int kMaxRequests = 40;
    struct Reply {
        QByteArray head;  // status line and headers, without the blank line
        QByteArray body;
        bool stall = false;  // read the request, never answer
    };

    LoopbackServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
    }
    ~LoopbackServer() {
        for (QPointer<QTcpSocket>& s : sockets_)
            if (s) s->abort();
        server_.close();
    }

    void Route(const QByteArray& path, Reply reply) { routes_[path] = std::move(reply); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    int requests() const { return requests_; }

private:
    void Accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            sockets_.emplace_back(s);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Serve(s); });
        }
    }
    void Serve(QTcpSocket* s) {
        QByteArray& pending = received_[s];
        pending += s->readAll();
        const int end = pending.indexOf("\r\n\r\n");
        if (end < 0) return;
        if (++requests_ >= kMaxRequests) server_.close();
        const QByteArray path = pending.split(' ').value(1);
        pending.clear();
        auto it = routes_.find(path);
        if (it == routes_.end()) {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        if (it->second.stall) return;
        s->write(it->second.head + "\r\nConnection: close\r\n\r\n");
        s->write(it->second.body);
        s->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QByteArray, Reply> routes_;
    std::map<QTcpSocket*, QByteArray> received_;
    std::vector<QPointer<QTcpSocket>> sockets_;
    int requests_ = 0;
};

LoopbackServer::Reply Ok(const char* type, const QByteArray& body) {
    return {QByteArray("HTTP/1.1 200 OK\r\nContent-Type: ") + type +
                "\r\nContent-Length: " + QByteArray::number(body.size()),
            body};
}

// `body` in chunks of 100 bytes, with the final empty chunk when `last`.
QByteArray Chunks(const QByteArray& body, bool last) {
    QByteArray chunks;
    for (qsizetype at = 0; at < body.size(); at += 100)
        chunks += QByteArray::number(std::min<qsizetype>(100, body.size() - at), 16) + "\r\n" +
                  body.mid(at, 100) + "\r\n";
    return last ? chunks + "0\r\n\r\n" : chunks;
}

// A picture compressed with gzip though it was asked for as it is, framed by its length, by chunks or by
// the close alone; `cut` sends the first half of the compressed body only (and no final chunk).
LoopbackServer::Reply Gzipped(const QByteArray& picture, const char* framing, bool cut = false) {
    QByteArray gzip = QByteArray::fromStdString(kelvo::test::Gzip(picture.toStdString()));
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Encoding: gzip";
    if (std::string(framing) == "length") head += "\r\nContent-Length: " + QByteArray::number(gzip.size());
    if (cut) gzip.truncate(gzip.size() / 2);
    if (std::string(framing) != "chunked") return {head, gzip};
    return {head + "\r\nTransfer-Encoding: chunked", Chunks(gzip, !cut)};
}

// The application comes before the fixture's server, whose sockets need it.
struct WithApp {
    WithApp() { EnsureApp(); }
};

class Drovane : public ::testing::Test, private WithApp {
protected:
    void SetUp() override {
        ASSERT_TRUE(Library::Get().ok()) << dlerror();
        control_ = Library::Get().Create();
        ASSERT_NE(control_, nullptr);
        control_->site().MsgBox = [this](const std::string& text) { messages_.push_back(text); };
        control_->site().Limits = {2000, 64 * 1024, 3};
        control_->events().PictureReady = [this] { ++ready_; };
    }
    void TearDown() override {
        if (control_) control_->Unload();
    }

    // Starts a read and runs events until it has ended with an event or a message.
    void Download(const std::string& url) {
        const int before = ready_ + static_cast<int>(messages_.size());
        control_->DownloadPicture(url);
        ASSERT_TRUE(RunUntil([&] { return ready_ + static_cast<int>(messages_.size()) > before; }));
        Settle();
    }

    LoopbackServer server_;
    IPictureDownloader* control_ = nullptr;
    std::vector<std::string> messages_;
    int ready_ = 0;
};

TEST_F(Drovane, AFreshControlShowsTheSixteenColourDesignPicture) {
    const QImage design = control_->Picture();
    EXPECT_EQ(design.size(), QSize(kFaceWidthPx, kFaceHeightPx));
    EXPECT_EQ(design.colorCount(), 16);
    EXPECT_EQ(control_->widget()->size(), QSize(39, 35));
}

TEST_F(Drovane, APngBecomesThePictureAndTheFaceWithOneEvent) {
    const QImage sent = Quarters();
    server_.Route("/pic.png", Ok("image/png", PngBytes(sent)));

    Download(server_.Url("/pic.png"));

    EXPECT_EQ(ready_, 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(control_->Picture().convertToFormat(QImage::Format_ARGB32), sent);
    // The face shows the picture from its corner, cut to 39 x 35.
    const QImage face = control_->widget()->grab().toImage();
    EXPECT_EQ(face.size(), QSize(39, 35));
    EXPECT_EQ(face.pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(face.pixel(30, 5), 0xFF0000FFu);
    EXPECT_EQ(face.pixel(5, 30), 0xFF00FF00u);
}

TEST_F(Drovane, EachCompletedReadRaisesItsOwnEventAndTheLastWinsAfterARedirect) {
    QImage red(8, 8, QImage::Format_ARGB32), blue(8, 8, QImage::Format_ARGB32);
    red.fill(0xFFFF0000);
    blue.fill(0xFF0000FF);
    server_.Route("/red.png", Ok("image/png", PngBytes(red)));
    server_.Route("/blue.png", Ok("image/png", PngBytes(blue)));
    server_.Route("/moved.png", {"HTTP/1.1 302 Found\r\nLocation: /blue.png\r\nContent-Length: 0", {}});

    Download(server_.Url("/red.png"));
    Download(server_.Url("/moved.png"));

    EXPECT_EQ(ready_, 2);
    EXPECT_EQ(control_->Picture().pixel(0, 0), 0xFF0000FFu);
}

// A server may compress the picture though it was asked for as it is: a whole gzip body is the picture,
// however the transfer ends.
TEST_F(Drovane, AWholeGzipBodyBecomesThePicture) {
    const QImage sent = Quarters();
    for (const char* framing : {"length", "chunked", "close"}) {
        SCOPED_TRACE(framing);
        const QByteArray path = QByteArray("/gzip-") + framing + ".png";
        server_.Route(path, Gzipped(PngBytes(sent), framing));
        const int before = ready_;
        Download(server_.Url(path.toStdString()));
        EXPECT_EQ(ready_, before + 1);
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        EXPECT_EQ(control_->Picture().convertToFormat(QImage::Format_ARGB32), sent);
    }
}

// A picture sent in chunks is whole only with its last, empty chunk. Half a JPEG shows as a picture,
// its lower part grey; cut before the last chunk it ends every read with the reading-result message and
// the picture is kept. Whether the close reaches the control apart from the last chunk sent or with it
// varies from read to read, so the cut picture is read many times, from a server on its own thread.
TEST_F(Drovane, AChunkedPictureCutBeforeItsLastChunkIsNeverThePicture) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Quarters().save(&buffer, "JPG", 90));
    kelvo::test::LoopbackServer server;
    const auto chunked = kelvo::test::Framing::Chunked;
    server.Set("/whole.jpg", {.body = jpeg.toStdString(), .framing = chunked});
    server.Set("/cut.jpg", {.body = jpeg.toStdString(), .framing = chunked, .cutAt = jpeg.size() / 2});
    Download(server.Base() + "/whole.jpg");
    ASSERT_EQ(ready_, 1) << (messages_.empty() ? "" : messages_[0]);
    const QImage whole = control_->Picture();
    EXPECT_EQ(whole.size(), QSize(60, 50));

    const std::string failed = "Error " + std::to_string(kErrDownloadFailed) + " reading result.\r\n";
    for (int read = 1; read <= 24; ++read) {
        SCOPED_TRACE(read);
        messages_.clear();
        Download(server.Base() + "/cut.jpg");
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].substr(0, failed.size()), failed) << messages_[0];
        EXPECT_EQ(ready_, 1);
        EXPECT_EQ(control_->Picture(), whole);
    }
}

// Reads that end without a picture: the reading-result message, no event, the picture kept.
struct FailedRead {
    const char* name;
    const char* path;
    LoopbackServer::Reply reply;
    std::int32_t error;
    const char* descriptionHas;
};

TEST_F(Drovane, AReadWithoutAPictureReportsTheResultAndKeepsThePicture) {
    QImage small(4, 4, QImage::Format_ARGB32);
    small.fill(0xFF00FF00);
    const QByteArray png = PngBytes(small);
    const QByteArray big(200 * 1024, 'x');
    const FailedRead cases[] = {
        {"a web page", "/page.html", Ok("text/html", "<html><body>Not a picture</body></html>"),
         kErrInvalidPicture, "Invalid picture"},
        {"a picture cut short", "/cut.png", Ok("image/png", png.left(png.size() / 2)), kErrInvalidPicture,
         "Invalid picture"},
        {"a picture cut short of its declared length",
         "/short.png",
         {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
              QByteArray::number(png.size() + 100),
          png},
         kErrDownloadFailed,
         "before the whole file had arrived"},
        {"half a gzip body", "/half.png", Gzipped(png, "length", true), kErrDownloadFailed,
         "before the whole file had arrived"},
        {"half a gzip body in chunks", "/half-chunks.png", Gzipped(png, "chunked", true), kErrDownloadFailed,
         "before the whole file had arrived"},
        {"half a gzip body ended by the close", "/half-close.png", Gzipped(png, "close", true),
         kErrDownloadFailed, "before the whole file had arrived"},
        {"no such page", "/missing.png", {}, kErrDownloadFailed, "server replied: Not Found"},
        {"a server that stalls", "/stall.png", {{}, {}, true}, kErrDownloadFailed, "longer than 2000 ms"},
        {"a declared size past the cap",
         "/declared.png",
         {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 10000000000", "x"},
         kErrDownloadFailed,
         "larger than 65536 bytes"},
        {"an undeclared body past the cap",
         "/endless.png",
         {"HTTP/1.1 200 OK\r\nContent-Type: image/png", big},
         kErrDownloadFailed,
         "larger than 65536 bytes"},
        {"a redirect without end",
         "/loop.png",
         {"HTTP/1.1 302 Found\r\nLocation: /loop.png\r\nContent-Length: 0", {}},
         kErrDownloadFailed,
         "redirect"},
        {"a redirect to a file",
         "/to-file.png",
         {"HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0", {}},
         kErrDownloadFailed,
         "not http or https"},
        {"an answer without a status line",
         "/ssh.png",
         {"SSH-2.0-OpenSSH_9.2", {}},
         kErrDownloadFailed,
         "could not be read."},
        {"status 099",
         "/099.png",
         {"HTTP/1.1 099 Early\r\nContent-Length: 1", "x"},
         kErrDownloadFailed,
         "could not be read."},
        {"two lengths that disagree",
         "/lengths.png",
         {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) +
              "\r\nContent-Length: " + QByteArray::number(png.size() / 2),
          png},
         kErrDownloadFailed,
         "could not be read."},
    };
    server_.Route("/good.png", Ok("image/png", png));
    for (const FailedRead& c : cases)
        if (std::string(c.path) != "/missing.png") server_.Route(c.path, c.reply);
    Download(server_.Url("/good.png"));
    ASSERT_EQ(ready_, 1) << (messages_.empty() ? "" : messages_[0]);

    for (const FailedRead& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        Download(server_.Url(c.path));
        ASSERT_EQ(messages_.size(), 1u);
        const std::string head = "Error " + std::to_string(c.error) + " reading result.\r\n";
        EXPECT_EQ(messages_[0].substr(0, head.size()), head) << messages_[0];
        EXPECT_NE(QString::fromStdString(messages_[0]).indexOf(c.descriptionHas, 0, Qt::CaseInsensitive), -1)
            << messages_[0];
        // A read that failed names the address it asked.
        if (c.error == kErrDownloadFailed) {
            EXPECT_NE(messages_[0].find(server_.Url(c.path)), std::string::npos) << messages_[0];
        }
        EXPECT_EQ(ready_, 1);
        EXPECT_EQ(control_->Picture().pixel(0, 0), 0xFF00FF00u);
    }
}

// The message names the address the read asked, without the user name and password it held.
TEST_F(Drovane, TheMessageShowsTheAddressWithoutItsCredentials) {
    const std::string address = server_.Url("/missing.png");
    Download("http://kelvo:secret@" + address.substr(std::string("http://").size()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Error " + std::to_string(kErrDownloadFailed) +
                                " reading result.\r\nError transferring " + address +
                                " - server replied: Not Found");
}

// A login that holds a NUL once decoded is refused in the program's words, and no server is asked:
// never sent as the part before the NUL.
TEST_F(Drovane, ALoginHoldingANulIsRefusedAndNoServerIsAsked) {
    const std::string address = server_.Url("/missing.png");
    Download("http://a%00b:pw@" + address.substr(std::string("http://").size()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Error " + std::to_string(kErrDownloadFailed) +
                                " reading result.\r\nThe user name or password in the address of " + address +
                                " holds a NUL character (%00), which cannot be sent; nothing was asked of the "
                                "server.");
    EXPECT_EQ(server_.requests(), 0);
    EXPECT_EQ(ready_, 0);
}

// The cap holds as bytes arrive: a server streaming a chunked body without end (on its own
// thread, as fast as the socket takes it) ends as too large, and the server gets no further
// than the cap and what the buffers on the way hold.
TEST_F(Drovane, AnEndlessChunkedBodyEndsAtTheCap) {
    kelvo::test::LoopbackServer endless;
    endless.Set("/endless.png", {.endless = true});
    Download(endless.Base() + "/endless.png");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("larger than 65536 bytes"), std::string::npos) << messages_[0];
    EXPECT_EQ(ready_, 0);
    EXPECT_LT(endless.BodyBytesSent(), 16LL << 20);
}

// Trailer lines that never end (on a server thread of its own, as fast as the socket takes them) end
// the read with the reading-result message well before the stall limit would, and the server gets
// no further than a bound on what a head may hold and the buffers on the way.
TEST_F(Drovane, TrailerLinesWithoutEndEndTheRead) {
    kelvo::test::LoopbackServer endless;
    endless.Set("/trailers.png", kelvo::test::TrailersWithoutEnd("PNG"));
    Download(endless.Base() + "/trailers.png");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Error " + std::to_string(kErrDownloadFailed) +
                                " reading result.\r\nThe server's answer for " + endless.Base() +
                                "/trailers.png could not be read.");
    EXPECT_EQ(ready_, 0);
    EXPECT_LT(endless.BodyBytesSent(), 16LL << 20);
}

// Servers that never let a read end on their own (on a thread of their own, as fast as the socket
// takes their bytes, or a byte at a time): a picture gzipped and then bytes without end, a picture a
// byte at a time; and one that sends a part of the picture. Each ends the read with the
// reading-result message in the program's own sentence, naming the address, well within the stall
// limit's time of the last byte; the picture is kept and no event is raised.
TEST_F(Drovane, HostileServersEndTheReadWithTheProgramsSentence) {
    QImage small(4, 4, QImage::Format_ARGB32);
    small.fill(0xFF00FF00);
    const std::string png = PngBytes(small).toStdString();
    kelvo::test::LoopbackServer hostile;
    hostile.Set("/good.png", {.body = png});
    hostile.Set("/garbage.png",
                {.raw = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + kelvo::test::Gzip(png),
                 .endlessLine = std::string(65536, 'g')});
    hostile.Set("/trickle.png", {.raw = "HTTP/1.1 200 OK\r\nContent-Length: 60000\r\n\r\n" + png.substr(0, 8),
                                 .endlessLine = png.substr(8),
                                 .dripMs = 200});
    hostile.Set("/part.png",
                {.raw = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/" +
                        std::to_string(png.size()) + "\r\nContent-Length: 10\r\n\r\n" + png.substr(0, 10)});
    Download(hostile.Base() + "/good.png");
    ASSERT_EQ(ready_, 1) << (messages_.empty() ? "" : messages_[0]);

    const std::string failed = "Error " + std::to_string(kErrDownloadFailed) + " reading result.\r\n";
    const struct {
        const char* path;
        std::string sentence;  // ADDRESS for the address asked
    } cases[] = {
        {"/garbage.png", "For ADDRESS, the server sent more than a file of at most 65536 bytes may take."},
        {"/trickle.png", "For ADDRESS, the server sent next to nothing for longer than 2000 ms."},
        {"/part.png", "The server answered 206 for ADDRESS, not the file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        messages_.clear();
        Download(hostile.Base() + c.path);
        ASSERT_EQ(messages_.size(), 1u);
        std::string sentence = c.sentence;
        sentence.replace(sentence.find("ADDRESS"), 7, hostile.Base() + c.path);
        EXPECT_EQ(messages_[0], failed + sentence);
        EXPECT_EQ(ready_, 1);
        EXPECT_EQ(control_->Picture().pixel(0, 0), 0xFF00FF00u);
    }
    EXPECT_LT(hostile.BodyBytesSent(), 16LL << 20);
}

TEST_F(Drovane, AnAddressThatCannotBeReadReportsTheStartAndAsksNoServer) {
    const std::string unstartable[] = {
        "",        "not an address",      "ftp://127.0.0.1/x.png", "file:///etc/hostname",
        "http://", "javascript:alert(1)",
    };
    for (const std::string& url : unstartable) {
        SCOPED_TRACE(url);
        messages_.clear();
        control_->DownloadPicture(url);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0],
                  "Error 5 starting download.\r\n"
                  "Invalid address: only http and https addresses with a host name are read.");
    }
    Settle();
    EXPECT_EQ(ready_, 0);
    EXPECT_EQ(server_.requests(), 0);
    EXPECT_EQ(control_->Picture().colorCount(), 16);
}

TEST_F(Drovane, TheFaceGoesBackToItsSizeWhateverTheHostAsks) {
    QWidget host;
    host.resize(400, 400);
    control_->widget()->setParent(&host);
    control_->widget()->resize(200, 200);
    EXPECT_EQ(control_->widget()->size(), QSize(39, 35));
    control_->widget()->setGeometry(10, 20, 3, 3);
    EXPECT_EQ(control_->widget()->geometry(), QRect(10, 20, 39, 35));
    control_->widget()->setParent(nullptr);
}

TEST_F(Drovane, UnloadingDuringAReadEndsItQuietly) {
    server_.Route("/stall.png", {{}, {}, true});
    control_->DownloadPicture(server_.Url("/stall.png"));
    ASSERT_TRUE(RunUntil([&] { return server_.requests() == 1; }));
    control_->Unload();
    control_ = nullptr;
    Settle();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Library::Get().canUnloadNow(), hr::S_OK);
}

TEST_F(Drovane, TheHostMayUnloadTheControlFromItsEvent) {
    QImage one(2, 2, QImage::Format_ARGB32);
    one.fill(0xFF000000);
    server_.Route("/one.png", Ok("image/png", PngBytes(one)));
    control_->events().PictureReady = [this] {
        ++ready_;
        control_->Unload();
        control_ = nullptr;
    };
    Download(server_.Url("/one.png"));
    EXPECT_EQ(ready_, 1);
    EXPECT_EQ(Library::Get().canUnloadNow(), hr::S_OK);
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(Drovane, RegistrationRoundTripKeepsOtherClasses) {
    Library& lib = Library::Get();
    kelvo::test::TempDir dir;
    const fs::path file = fs::path(dir.path()) / "conf" / "registry";
    setenv("KELVO_REGISTRY", file.c_str(), 1);
    const std::string other = "GlimmeraxOCX.GlimmeraxOCXControl=/opt/kelvo/libglimmerax.so\n";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << other;

    EXPECT_EQ(lib.registerServer(), hr::S_OK);
    const std::string line = std::string(kClassName) + "=" + fs::canonical(DROVANE_LIBRARY).string() + "\n";
    const std::string registered = ReadAll(file);
    EXPECT_NE(registered.find(other), std::string::npos);
    EXPECT_NE(registered.find(line), std::string::npos);
    EXPECT_EQ(lib.registerServer(), hr::S_OK);
    EXPECT_EQ(ReadAll(file), registered);

    EXPECT_EQ(lib.unregisterServer(), hr::S_OK);
    const std::string after = ReadAll(file);
    EXPECT_EQ(after.find(kClassName), std::string::npos);
    EXPECT_NE(after.find(other), std::string::npos);
    unsetenv("KELVO_REGISTRY");
}

TEST_F(Drovane, TheClassObjectServesOnlyItsClassAndCountsInstances) {
    Library& lib = Library::Get();
    void* ppv = &lib;
    EXPECT_EQ(lib.getClassObject(&IID__PictureDownloader, &IID_IClassFactory, &ppv),
              hr::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(ppv, nullptr);
    EXPECT_EQ(lib.getClassObject(&CLSID_PictureDownloader, &IID__PictureDownloader, &ppv), hr::E_NOINTERFACE);
    EXPECT_EQ(lib.canUnloadNow(), hr::S_FALSE);  // the fixture's control is alive
    control_->Unload();
    control_ = nullptr;
    EXPECT_EQ(lib.canUnloadNow(), hr::S_OK);
}

}  // namespace

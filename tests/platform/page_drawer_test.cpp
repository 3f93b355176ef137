// The page drawer: the process of our own that draws pages with the browser engine. Its messages
// survive the socket whole; a drawer or engine that is slow but works is waited for, one that
// does nothing is given up, and one that ends or hangs is started again without the program's
// thread ever being held; and none of its processes outlives the program's side of the socket.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/form.h"
#include "platform/engine/page_drawer.h"
#include "platform/engine/page_drawing.h"
#include "platform/engine/webbrowser.h"
#include "platform/spawn.h"
#include "platform/widgets/picturebox.h"
#include "support/fresh_process.h"
#include "support/process_table.h"
#include "support/temp_dir.h"
#include "support/user_input.h"

using namespace kelvo::platform;

namespace {

struct TestForm : Form {
    PictureBox PictureGrid{this};
};

// The processes of a process group that have not ended (zombies count as ended).
std::vector<pid_t> LiveMembers(pid_t group) {
    std::vector<pid_t> members;
    for (const kelvo::test::ProcessEntry& e : kelvo::test::ProcessTable())
        if (e.group == group && e.state != 'Z' && e.state != 'X') members.push_back(e.pid);
    return members;
}

// Waits up to `seconds` for the group to have no live member left; the ones left.
std::vector<pid_t> MembersLeftAfter(pid_t group, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<pid_t> left = LiveMembers(group);
    while (!left.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = LiveMembers(group);
    }
    return left;
}

bool HasDarkPixel(const Picture& p) {
    const QImage image = p.image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
}

TEST(PageDrawing, MessagesComeThroughWholeAndABrokenStreamIsSeen) {
    drawing::Message draw{
        drawing::Kind::Draw, 7, 2500, {{"/w/a b.htm", {120, 40}}, {"/w/\xc3\xa9.htm", {1, 1}}}};
    drawing::Message image{drawing::Kind::Image, 7};
    image.index = 1;
    image.image = QImage(3, 2, QImage::Format_RGB32);
    image.image.fill(qRgb(10, 20, 30));
    image.image.setPixel(2, 1, qRgb(200, 100, 0));
    QByteArray bytes = drawing::Frame(draw) + drawing::Frame(image);

    drawing::FrameReader reader;
    reader.append(bytes.constData(), 5);  // a frame comes in pieces
    EXPECT_FALSE(reader.next());
    reader.append(bytes.constData() + 5, std::size_t(bytes.size() - 5));
    const auto first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, drawing::Kind::Draw);
    EXPECT_EQ(first->id, 7u);
    EXPECT_EQ(first->timeoutMs, 2500);
    ASSERT_EQ(first->shots.size(), 2u);
    EXPECT_EQ(first->shots[1].file, QString::fromUtf8("/w/\xc3\xa9.htm"));
    EXPECT_EQ(first->shots[0].viewport, QSize(120, 40));
    const auto second = reader.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->index, 1u);
    EXPECT_EQ(second->image, image.image);
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.broken());

    const char tooLong[] = {'\xff', '\xff', '\xff', '\x7f', 0, 0};
    reader.append(tooLong, sizeof tooLong);
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.broken());
    // No frame is longer than the image of the largest page drawn, its header and 4 bytes a pixel.
    const qsizetype imageHeader = drawing::Frame(image).size() - 4 - 3 * 2 * 4;
    const quint32 largest = quint32(imageHeader) + quint32(MaxPagePicturePx) * MaxPagePicturePx * 4;
    for (const quint32 length : {largest, largest + 1}) {
        drawing::FrameReader announced;
        announced.append(reinterpret_cast<const char*>(&length), 4);
        EXPECT_FALSE(announced.next());
        EXPECT_EQ(announced.broken(), length > largest) << length;
    }
    drawing::FrameReader unknownKind;
    const char oddBody[] = {1, 0, 0, 0, 99};
    unknownKind.append(oddBody, sizeof oddBody);
    EXPECT_FALSE(unknownKind.next());
    EXPECT_TRUE(unknownKind.broken());
}

// A drawer that ends (a crash) is started again and the pages are drawn; the engine's processes
// of the one that ended went with it.
TEST(PageDrawer, ADrawerThatEndsIsStartedAgainAndTakesItsEngineWithIt) {
    kelvo::test::TempDir dir;
    const std::string file = dir / "page.htm";
    std::ofstream(file) << "<html><body><p style='font:20px serif'>Drawn</p></body></html>";
    const PageShot shot{"file://" + file, 100, 40, 100, 40};
    ASSERT_TRUE(HasDarkPixel(RenderPages({shot}).front()));
    const pid_t first = pid_t(drawing::DrawerProcess());
    ASSERT_NE(first, 0);
    EXPECT_GE(LiveMembers(first).size(), 2u) << "the drawer and the engine's processes, in its group";

    ::kill(first, SIGKILL);
    EXPECT_TRUE(HasDarkPixel(RenderPages({shot}).front()));
    EXPECT_NE(drawing::DrawerProcess(), first);
    EXPECT_EQ(MembersLeftAfter(first, 0.2), std::vector<pid_t>{});
}

// A drawer started as the program starts it, driven over its socket by the test; its group is
// ended with the test whatever happens.
class Driven {
public:
    Driven() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        const std::string program = std::string(KELVO_BUILD_DIR) + "/src/platform/kelvo_page_drawer";
        drawer_ = StartInGroup(program, {}, {std::nullopt, ends[1]});
        ::close(ends[1]);
        socket_ = ends[0];
    }
    ~Driven() {
        closeSocket();
        if (drawer_ > 0) ::kill(-drawer_, SIGKILL);  // a drawer the test could not end
    }

    pid_t drawer() const { return drawer_; }
    bool send(const drawing::Message& m) { return drawing::SendAll(socket_, drawing::Frame(m)); }
    // The next message, waiting up to a minute (the engine's start on a busy machine).
    std::optional<drawing::Message> next() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::optional<drawing::Message> m = reader_.next();
        while (!m && std::chrono::steady_clock::now() < until &&
               drawing::ReceiveAvailable(socket_, reader_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            m = reader_.next();
        }
        return m;
    }
    // Waits until the engine's processes have joined the drawer's group.
    bool engineRuns() {
        for (int i = 0; i < 3000 && LiveMembers(drawer_).size() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return LiveMembers(drawer_).size() >= 2;
    }
    void closeSocket() {
        if (socket_ >= 0) ::close(socket_);
        socket_ = -1;
    }
    // True once the drawer has ended (and was reaped), waiting up to `seconds`.
    bool endsWithin(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (waitpid(drawer_, &status_, WNOHANG) != drawer_) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Once it has ended: whether it ended as it ends itself (its group killed), and not by a
    // report of the sanitizer build's checks, which end a process with a status of their own.
    bool endedOnItsOwnTerms() const { return WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }

private:
    pid_t drawer_ = 0;
    int status_ = 0;
    int socket_ = -1;
    drawing::FrameReader reader_;
};

// A page that keeps the engine busy for about a second on a quiet machine (its layout), far longer
// than the bound the slow cases give it, and longer still on a busy machine.
std::string WriteLongPage(const kelvo::test::TempDir& dir) {
    std::ofstream page(dir / "long.htm");
    page << "<html><body>";
    for (int i = 0; i < 8000; ++i)
        page << "<p style='margin:0'>Line " << i << " <b>bold</b> <i>it</i> <span style='color:#" << std::hex
             << (i * 97 % 0xffffff) << std::dec << "'>col</span></p>";
    page << "</body></html>";
    return dir / "long.htm";
}

// Draws one page in the drawer with the given bound; the Done and whether an image with dark
// pixels came before it.
struct Drawn {
    std::optional<drawing::Message> done;
    bool dark = false;
};
Drawn DrawIn(Driven& d, const std::string& page, int timeoutMs) {
    Drawn drawn;
    if (!d.send({drawing::Kind::Draw, 1, timeoutMs, {{QString::fromStdString(page), {200, 100}}}}))
        return drawn;
    while (std::optional<drawing::Message> m = d.next()) {
        if (m->kind == drawing::Kind::Image) drawn.dark = HasDarkPixel(Picture::FromImage(m->image));
        if (m->kind == drawing::Kind::Done) {
            drawn.done = m;
            break;
        }
    }
    return drawn;
}

// A page that takes the engine many times the bound, which works all along: it is waited for, and
// drawn.
TEST(PageDrawer, ASlowEngineThatWorksIsWaitedFor) {
    kelvo::test::TempDir dir;
    std::ofstream(dir / "page.htm") << "<html><body><p>Started</p></body></html>";
    const std::string longPage = WriteLongPage(dir);
    Driven d;
    ASSERT_GT(d.drawer(), 0);
    ASSERT_TRUE(DrawIn(d, dir / "page.htm", 10000).done);  // the engine has started
    const Drawn drawn = DrawIn(d, longPage, 300);
    ASSERT_TRUE(drawn.done);
    EXPECT_FALSE(drawn.done->failed);
    EXPECT_TRUE(drawn.dark);
}

// A page whose picture never comes (a FIFO) keeps the engine idle: the drawing is given up once
// it has done nothing for the bound, and the engine counts as failed.
TEST(PageDrawer, APageThatNeverLoadsIsGivenUpOnceTheEngineIdles) {
    kelvo::test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pic.png").c_str(), 0600), 0);
    std::ofstream(dir / "page.htm") << "<html><body><p>Held</p><img src='pic.png'></body></html>";
    Driven d;
    ASSERT_GT(d.drawer(), 0);
    const Drawn drawn = DrawIn(d, dir / "page.htm", 1000);
    ASSERT_TRUE(drawn.done);
    EXPECT_TRUE(drawn.done->failed);
    EXPECT_FALSE(drawn.dark);
}

// The program's side. Each case runs in a process of its own: the drawer is the process's one,
// and a case may leave it given up.

// The longest time between two ticks of a timer while it runs: how long the thread went without
// dispatching events (a window that does not draw for as long).
class EventGaps {
public:
    EventGaps() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(20);
        tick();
    }
    double longestSeconds() {
        tick();
        return longest_;
    }

private:
    void tick() {
        const auto now = std::chrono::steady_clock::now();
        if (last_) longest_ = std::max(longest_, std::chrono::duration<double>(now - *last_).count());
        last_ = now;
    }
    QTimer timer_;
    std::optional<std::chrono::steady_clock::time_point> last_;
    double longest_ = 0;
};

// The processes a stall stops: the drawer, or its engine's processes while the drawer answers
// (on a loaded machine the drawer's own threads never look idle).
struct Stall {
    const char* what;
    bool drawer, engine;
};
const Stall kStalls[] = {{"drawer", true, false}, {"engine's processes", false, true}};

std::vector<pid_t> StalledBy(const Stall& stall, pid_t drawer) {
    std::vector<pid_t> stopped;
    for (const pid_t pid : LiveMembers(drawer)) {
        std::error_code ec;
        const bool engine =
            std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename() ==
            "QtWebEngineProcess";
        if (pid == drawer ? stall.drawer : engine && stall.engine) stopped.push_back(pid);
    }
    return stopped;
}

class StalledDrawer : public ::testing::TestWithParam<Stall> {};

// A stall hangs the drawer: it is ended with its engine and replaced within seconds, and the
// pages come, without waiting for the stall to end. The request is larger than the socket takes
// at once; the wait never holds the thread.
TEST_P(StalledDrawer, IsReplacedAndTheWaitNeverHoldsTheThread) {
    const Stall stall = GetParam();
    kelvo::test::InFreshProcess([stall] {
        kelvo::test::TempDir dir;
        // A page at a path of 4000 bytes: 60 of them make a request of half a megabyte.
        std::string deep = dir.path();
        while (deep.size() < 3800) deep += "/" + std::string(200, 'd');
        std::filesystem::create_directories(deep);
        std::ofstream(deep + "/page.htm") << "<html><body><p style='font:20px serif'>Deep</p></body></html>";
        const std::vector<PageShot> shots(60, {"file://" + deep + "/page.htm", 100, 40, 100, 40});
        ASSERT_TRUE(HasDarkPixel(RenderPages({shots.front()}).front()));
        const pid_t stopped = pid_t(drawing::DrawerProcess());
        const std::vector<pid_t> held = StalledBy(stall, stopped);
        ASSERT_FALSE(held.empty());
        for (const pid_t pid : held) ASSERT_EQ(::kill(pid, SIGSTOP), 0);

        // Should the wait hold the thread or wait for the stall's end, the stall ends after a
        // minute, and the test fails.
        std::atomic<bool> returned{false}, woken{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 600 && !returned; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (returned) return;
            for (const pid_t pid : held) woken = ::kill(pid, SIGCONT) == 0 || woken;
        });
        EventGaps gaps;
        const std::vector<Picture> pictures = RenderPages(shots);
        returned = true;
        watchdog.join();
        EXPECT_FALSE(woken) << "the wait lasted as long as the stall";
        EXPECT_LT(gaps.longestSeconds(), 2.0) << "events were dispatched all along";
        EXPECT_TRUE(HasDarkPixel(pictures.front()));
        EXPECT_TRUE(HasDarkPixel(pictures.back()));
        EXPECT_NE(drawing::DrawerProcess(), stopped);
        EXPECT_EQ(MembersLeftAfter(stopped, 1), std::vector<pid_t>{}) << "the hung drawer's group was ended";
        EXPECT_FALSE(BrowserEngineFailed());
    });
}

INSTANTIATE_TEST_SUITE_P(PageDrawer, StalledDrawer, ::testing::ValuesIn(kStalls), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// A drawer slow to answer, its engine working on a page many times the bound: it is waited for,
// not replaced, and the page comes.
TEST(PageDrawer, ASlowDrawerThatWorksIsWaitedFor) {
    kelvo::test::InFreshProcess([] {
        kelvo::test::TempDir dir;
        const std::string page = dir / "page.htm";
        std::ofstream(page) << "<html><body><p>Started</p></body></html>";
        ASSERT_TRUE(HasDarkPixel(RenderPages({{"file://" + page, 100, 40, 100, 40}}).front()));
        const pid_t drawer = pid_t(drawing::DrawerProcess());
        const std::optional<std::vector<QImage>> images =
            drawing::Draw({{QString::fromStdString(WriteLongPage(dir)), {200, 100}}}, 300, {});
        ASSERT_TRUE(images);
        ASSERT_EQ(images->size(), 1u);
        EXPECT_TRUE(HasDarkPixel(Picture::FromImage(images->front())));
        EXPECT_EQ(drawing::DrawerProcess(), drawer);
        EXPECT_FALSE(drawing::Failed());
    });
}

// A drawer that keeps ending as it starts is given up after the second time in a row: the
// pages are blank, and the engine is not loaded here in its place. It stays given up, each
// drawing blank at once, until the user presses a button: the next drawing starts a fresh drawer.
TEST(PageDrawer, ADrawerThatKeepsEndingIsGivenUpUntilTheUsersNextPress) {
    kelvo::test::InFreshProcess([] {
        kelvo::test::TempDir dir;
        std::ofstream(dir / "page.htm") << "<html><body><p style='font:20px serif'>Never</p></body></html>";
        const PageShot shot{"file://" + dir / "page.htm", 100, 40, 100, 40};
        // Ends every drawer of this process as soon as it is seen.
        std::atomic<bool> stop{false};
        std::atomic<int> ended{0};
        std::thread ender([&] {
            std::vector<pid_t> seen;
            while (!stop) {
                for (const kelvo::test::ProcessEntry& e : kelvo::test::ProcessTable())
                    if (e.parent == ::getpid() && e.group == e.pid && e.state != 'Z' &&
                        std::find(seen.begin(), seen.end(), e.pid) == seen.end()) {
                        seen.push_back(e.pid);
                        ::kill(-e.pid, SIGKILL);
                        ++ended;
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        StartBrowserEngine();
        for (int i = 0; i < 1000 && drawing::DrawerProcess() != 0; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::vector<Picture> pictures = RenderPages({shot});
        stop = true;
        ender.join();
        EXPECT_EQ(ended, 2);
        EXPECT_FALSE(HasDarkPixel(pictures.front()));
        EXPECT_TRUE(BrowserEngineFailed());
        EXPECT_FALSE(BrowserEngineLoaded()) << "the engine was loaded in the program";

        EXPECT_FALSE(HasDarkPixel(RenderPages({shot}).front()));
        EXPECT_EQ(drawing::DrawerProcess(), 0) << "a drawer was started before the user's press";
        TestForm form;
        kelvo::test::ShowForInput(form);
        kelvo::test::Click(form.PictureGrid);
        EXPECT_FALSE(BrowserEngineFailed());
        EXPECT_TRUE(HasDarkPixel(RenderPages({shot}).front()));
        EXPECT_NE(drawing::DrawerProcess(), 0);
    });
}

// When the program ends without a word, the drawer sees its socket close and ends its group:
// itself and the engine's processes under it.
TEST(PageDrawer, EndsWithTheEnginesProcessesWhenTheProgramsSocketCloses) {
    Driven d;
    ASSERT_GT(d.drawer(), 0);
    drawing::Message warmUp{drawing::Kind::WarmUp};
    warmUp.sample = {QStringLiteral("<body>x</body>"), QSize(20, 20)};
    ASSERT_TRUE(d.send(warmUp));
    const std::optional<drawing::Message> ready = d.next();
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->kind, drawing::Kind::Ready);
    ASSERT_TRUE(d.engineRuns());

    d.closeSocket();
    ASSERT_TRUE(d.endsWithin(20)) << "the drawer ends when its socket closes";
    EXPECT_EQ(MembersLeftAfter(d.drawer(), 0.2), std::vector<pid_t>{}) << "none outlives the drawer";
}

// The drawer's side of the messages and of the pictures' hand-over, start to end: it starts its
// engine for a sample, answers a ping while it draws, draws two pages (one from its file, one from
// the text it is given) into images of their viewports, and ends when the socket closes. The
// sanitizer build runs the drawer with its checks: a report there ends it otherwise, and fails this.
TEST(PageDrawer, AnswersEachRequestHandsOverThePicturesAndEndsOnItsOwnTerms) {
    kelvo::test::TempDir dir;
    std::ofstream(dir / "file.htm") << "<html><body><p style='font:20px serif'>File</p></body></html>";
    std::ofstream(dir / "given.htm") << "<html><body></body></html>";
    Driven d;
    ASSERT_GT(d.drawer(), 0);
    drawing::Message warmUp{drawing::Kind::WarmUp};
    warmUp.sample = {QStringLiteral("<body>x</body>"), QSize(20, 20)};
    ASSERT_TRUE(d.send(warmUp));
    drawing::Message draw{drawing::Kind::Draw, 5, 10000,
                          {{QString::fromStdString(dir / "file.htm"), {120, 40}},
                           {QString::fromStdString(dir / "given.htm"), {60, 30},
                            QStringLiteral("<p style='margin:0;font:24px serif'>Given</p>")}}};
    ASSERT_TRUE(d.send(draw));
    ASSERT_TRUE(d.send({drawing::Kind::Ping}));

    std::vector<drawing::Kind> kinds;
    std::vector<QImage> images(2);
    quint64 landed = 0;
    while (std::optional<drawing::Message> m = d.next()) {
        kinds.push_back(m->kind);
        if (m->kind == drawing::Kind::Landed) landed = m->drawn;
        if (m->kind == drawing::Kind::Image && m->id == 5 && m->index < images.size())
            images[m->index] = m->image;
        if (m->kind == drawing::Kind::Done) {
            EXPECT_EQ(m->id, 5u);
            EXPECT_FALSE(m->failed);
            break;
        }
    }
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), drawing::Kind::Ready);
    EXPECT_EQ(kinds.back(), drawing::Kind::Done);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), drawing::Kind::Pong), kinds.end());
    EXPECT_EQ(landed, 2u);
    EXPECT_EQ(images[0].size(), QSize(120, 40));
    EXPECT_EQ(images[1].size(), QSize(60, 30));
    EXPECT_TRUE(HasDarkPixel(Picture::FromImage(images[0])));
    EXPECT_TRUE(HasDarkPixel(Picture::FromImage(images[1])));

    d.closeSocket();
    ASSERT_TRUE(d.endsWithin(60)) << "the drawer ends when its socket closes";
    EXPECT_TRUE(d.endedOnItsOwnTerms()) << "the drawer's checks made a report (its output above)";
}

// The program ends while the drawer waits inside a drawing for a picture that never comes (a
// FIFO): the drawer and its engine end at once, and do not spin until the drawing's bound.
TEST(PageDrawer, EndsAtOnceWhenTheSocketClosesDuringADrawing) {
    kelvo::test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pic.png").c_str(), 0600), 0);
    std::ofstream(dir / "page.htm") << "<html><body><p>Held</p><img src='pic.png'></body></html>";
    Driven d;
    ASSERT_GT(d.drawer(), 0);
    ASSERT_TRUE(
        d.send({drawing::Kind::Draw, 1, 120000, {{QString::fromStdString(dir / "page.htm"), {200, 100}}}}));
    ASSERT_TRUE(d.next());  // Ready
    ASSERT_TRUE(d.engineRuns());
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the page's load waits on the FIFO

    d.closeSocket();
    EXPECT_TRUE(d.endsWithin(2)) << "the drawer ends when its socket closes mid-drawing";
    EXPECT_EQ(MembersLeftAfter(d.drawer(), 2), std::vector<pid_t>{}) << "none outlives the drawer";
}

}  // namespace

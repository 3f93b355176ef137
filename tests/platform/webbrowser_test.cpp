// The browser control's pages as a browser shows them, without ever blocking the program, and
// pages drawn off screen in one go exactly as one by one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QTimer>
#include <QWidget>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/form.h"
#include "platform/engine/page_drawer.h"
#include "platform/engine/webbrowser.h"
#include "platform/widgets/picturebox.h"
#include "support/fresh_process.h"
#include "support/process_table.h"
#include "support/temp_dir.h"

using namespace kelvo::platform;

namespace {

struct TestForm : Form {
    PictureBox PictureGrid{this};
};

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Closes every modal window that opens while it lives, and counts them.
class ModalWatch {
public:
    ModalWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++opened;
                modal->close();
            }
        });
        timer_.start(20);
    }
    int opened = 0;

private:
    QTimer timer_;
};

TEST(WebBrowser, AShownPagesDialogsAreAnsweredAtOnceAndItsScriptsReadNoLocalFile) {
    kelvo::test::TempDir dir;
    Write(dir / "secret.txt", "secret");
    Write(dir / "page.htm",
          "<html><body><script>"
          "alert('a');"
          "var r = ['confirm', confirm('c'), 'prompt', prompt('p', 'x')];"
          "try { var x = new XMLHttpRequest(); x.open('GET', 'secret.txt', false); x.send(); "
          "r.push(x.responseText); }"
          "catch (e) { r.push('no file'); }"
          "document.documentElement.setAttribute('data-result', r.join(' '));"
          "</script></body></html>");
    TestForm f;
    WebBrowser browser(&f.PictureGrid);
    browser.Move(0, 0, 200 * 15, 100 * 15);
    ModalWatch watch;
    browser.Navigate(dir / "page.htm");
    ASSERT_TRUE(browser.WaitUntilLoaded());
    EXPECT_NE(browser.DocumentHtml().find("data-result=\"confirm false prompt  no file\""), std::string::npos)
        << browser.DocumentHtml();
    EXPECT_EQ(watch.opened, 0);
}

// A shown page is waited for as long as the engine works on it, however long past the bound a
// loaded machine makes that; a page the engine idles on (a picture that never comes) is given up
// once it has done nothing for the bound.
TEST(WebBrowser, AShownPageIsWaitedForWhileTheEngineWorksAndGivenUpOnceItIdles) {
    kelvo::test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "never.png").c_str(), 0600), 0);
    // Its script keeps the engine busy for seven times the bound.
    Write(dir / "slow.htm",
          "<html><body><p>Slow</p><script>for (var t = Date.now(); Date.now() - t < 2100;) {}</script>"
          "</body></html>");
    Write(dir / "held.htm", "<html><body><p>Held</p><img src='never.png'></body></html>");
    TestForm f;
    WebBrowser browser(&f.PictureGrid);
    browser.Move(0, 0, 200 * 15, 100 * 15);
    browser.Navigate("about:blank");
    ASSERT_TRUE(browser.WaitUntilLoaded());  // the engine has started
    const struct {
        const char* page;
        int boundMs;
        bool loaded;
    } cases[] = {{"slow.htm", 300, true}, {"held.htm", 1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        browser.Navigate(dir / c.page);
        EXPECT_EQ(browser.WaitUntilLoaded(c.boundMs), c.loaded);
        EXPECT_EQ(browser.Busy(), !c.loaded);
    }
}

std::vector<QImage> Images(const std::vector<Picture>& pictures) {
    std::vector<QImage> images;
    for (const Picture& p : pictures) images.push_back(p.image().convertToFormat(QImage::Format_RGB32));
    return images;
}

bool White(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

TEST(WebBrowser, PagesDrawnTogetherComeOutAsDrawnOneByOne) {
    kelvo::test::TempDir dir;
    const std::string pages[] = {
        "<html><body style='margin:0'><p style='font:20px serif'>First page, <b>bold</b></p></body></html>",
        "<html><body style='background:#c0e0ff'><table "
        "border=1><tr><td>a</td><td>b</td></tr></table></body></html>",
        "<html><body><p>" + std::string(60, 'w') + " wraps and overflows its small viewport " +
            std::string(200, 'x') + "</p></body></html>",
    };
    std::vector<PageShot> shots;
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        const std::string file = dir / ("p" + std::to_string(i) + ".htm");
        Write(file, pages[i]);
        shots.push_back(
            {"file://" + file, 150 + 40 * int(i), 60 + 30 * int(i), 160 + 40 * int(i), 70 + 30 * int(i)});
    }

    const std::vector<QImage> together = Images(RenderPages(shots));
    ASSERT_EQ(together.size(), shots.size());
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<QImage> alone = Images(RenderPages({shots[i]}));
        ASSERT_EQ(together[i].size(), QSize(shots[i].widthPx, shots[i].heightPx));
        EXPECT_EQ(together[i], alone.front());
        // Beyond the viewport the picture is white; within it the page is drawn.
        EXPECT_EQ(together[i].pixel(shots[i].widthPx - 1, shots[i].heightPx - 1), qRgb(255, 255, 255));
        EXPECT_FALSE(White(together[i].copy(0, 0, shots[i].viewWidthPx, shots[i].viewHeightPx)));
    }
    EXPECT_TRUE(RenderPages({{"http://www.example.com/", 100, 100, 100, 100}}).front().empty());
}

// A page asked for at a size beyond the most a page is drawn at is drawn at that most: its
// picture, and the engine's window, stay bounded.
TEST(WebBrowser, APageIsDrawnAtMostAtTheLargestSize) {
    kelvo::test::TempDir dir;
    const std::string file = dir / "wide.htm";
    Write(file, "<html><body style='margin:0;background:#000080'></body></html>");
    const int beyond = MaxPagePicturePx + 808;
    const QImage wide = Images(RenderPages({{"file://" + file, beyond, 40, beyond, 50}})).front();
    EXPECT_EQ(wide.size(), QSize(MaxPagePicturePx, 50));
    EXPECT_EQ(wide.pixel(MaxPagePicturePx - 1, 39), qRgb(0, 0, 128));
}

// Enough pages for several passes, drawn side by side: each comes out in its own place, as alone.
// Among them, pages with a Latin-1 byte (loaded from their file, not written into their frame)
// and pages showing a picture of their folder by a relative address.
TEST(WebBrowser, PagesOfManyPassesComeOutEachInItsOwnPlace) {
    kelvo::test::TempDir dir;
    QImage blue(20, 20, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(blue.save(QString::fromStdString(dir / "blue.bmp")));
    std::vector<PageShot> shots;
    for (int i = 0; i < 35; ++i) {
        const std::string file = dir / ("p" + std::to_string(i) + ".htm");
        const std::string picture = i % 3 == 0 ? "<img src=blue.bmp width=20 height=20>" : "";
        const std::string latin1 = i % 4 == 1 ? " caf\xe9" : "";
        Write(file, "<html><body style='margin:" + std::to_string(i % 7) + "px'>" + picture +
                        "<p style='font:" + std::to_string(12 + i % 5) + "px serif'>Page " +
                        std::to_string(i) + latin1 + "</p></body></html>");
        shots.push_back(
            {"file://" + file, 90 + i % 4 * 10, 40 + i % 3 * 10, 100 + i % 4 * 10, 50 + i % 3 * 10});
    }
    const std::vector<QImage> together = Images(RenderPages(shots));
    ASSERT_EQ(together.size(), shots.size());
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(together[i].size(), QSize(shots[i].widthPx, shots[i].heightPx));
        EXPECT_EQ(together[i], Images(RenderPages({shots[i]})).front());
        const int inPicture = int(i % 7) + 10;
        EXPECT_EQ(together[i].pixel(inPicture, inPicture) == qRgb(0, 0, 255), i % 3 == 0);
    }
}

// A page handed over as its text is drawn as its file would be, at the address given, which need
// not hold it (a file that could not be written, or holds an older page): its pictures are found
// beside that address, and its Windows-1252 letters read as they do from a file.
TEST(WebBrowser, APageGivenAsItsTextIsDrawnAsItsFileWouldBe) {
    kelvo::test::TempDir dir;
    QImage blue(20, 20, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(blue.save(QString::fromStdString(dir / "blue.bmp")));
    const std::string page =
        "<html><body style='margin:0'><img src=blue.bmp width=20 height=20><p style='font:16px serif'>"
        "Caf\xe9 \x80 5</p></body></html>";
    Write(dir / "page.htm", page);
    Write(dir / "older.htm", "<html><body style='background:#00ff00'>an older page</body></html>");
    const QImage fromFile = Images(RenderPages({{"file://" + dir / "page.htm", 160, 60, 170, 70}})).front();
    ASSERT_EQ(fromFile.size(), QSize(170, 70));
    EXPECT_EQ(fromFile.pixel(10, 10), qRgb(0, 0, 255));
    for (const char* at : {"missing.htm", "older.htm"}) {
        SCOPED_TRACE(at);
        const PageShot shot{"file://" + dir / at, 160, 60, 170, 70, page};
        EXPECT_EQ(Images(RenderPages({shot})).front(), fromFile);
    }
}

// The sample the engine draws as it starts is a page of its own: the first page drawn after it,
// in another size, shows nothing of it and comes out as it does drawn again.
TEST(WebBrowser, TheFirstPageAfterTheStartingSampleShowsNothingOfIt) {
    kelvo::test::TempDir dir;
    TestForm f;
    StartBrowserEngine(
        {"<body style='margin:0;background:#000'><p style='color:#fff'>Sample</p></body>", 320, 200});
    const std::string file = dir / "page.htm";
    Write(file,
          "<html><body style='margin:0'><p style='font:16px serif'>A <b>first</b> page</p></body></html>");
    const PageShot shot{"file://" + file, 180, 50, 190, 60};
    const QImage first = Images(RenderPages({shot})).front();
    ASSERT_EQ(first.size(), QSize(shot.widthPx, shot.heightPx));
    EXPECT_FALSE(White(first));
    EXPECT_EQ(first.pixel(shot.viewWidthPx - 1, shot.viewHeightPx - 1), qRgb(255, 255, 255));
    EXPECT_EQ(first, Images(RenderPages({shot})).front());
}

}  // namespace

// Pages are drawn by the page drawer, in a process of its own: the engine never starts on this
// thread for them. It loads here for a page the browser control shows, and then makes the
// application's shared graphics context (made with the application it held the first window
// back), with the attribute by which the engine's views share it. (The process's first engine:
// in a process of its own.)
TEST(WebBrowser, PagesAreDrawnElsewhereAndTheEngineLoadsHereForAShownPageOnly) {
    kelvo::test::InFreshProcess([] {
        kelvo::test::TempDir dir;
        const std::string file = dir / "page.htm";
        Write(file, "<html><body><p style='font:16px serif'>Drawn</p></body></html>");
        TestForm f;
        const auto engineHere = [] {
            std::ifstream maps("/proc/self/maps");
            const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
            return text.find("libQt6WebEngineCore") != std::string::npos;
        };
        StartBrowserEngine();
        const QImage drawn = Images(RenderPages({{"file://" + file, 100, 40, 100, 40}})).front();
        EXPECT_FALSE(drawn.isNull() || White(drawn));
        EXPECT_FALSE(engineHere());
        EXPECT_NE(drawing::DrawerProcess(), 0);
        EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);
        EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));

        WebBrowser browser(&f.PictureGrid);
        browser.Navigate("about:blank");
        EXPECT_TRUE(engineHere());
        EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
        EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    });
}

namespace {

// The engine's helper programs under this process.
std::vector<pid_t> EngineHelpersHere() {
    const std::vector<kelvo::test::ProcessEntry> table = kelvo::test::ProcessTable();
    std::map<pid_t, pid_t> parents;
    for (const auto& e : table) parents[e.pid] = e.parent;
    std::vector<pid_t> helpers;
    for (const auto& e : table) {
        std::error_code ec;
        if (std::filesystem::read_symlink("/proc/" + std::to_string(e.pid) + "/exe", ec).filename() !=
            "QtWebEngineProcess")
            continue;
        for (pid_t up = e.parent; up > 1 && parents.count(up); up = parents[up])
            if (up == getpid()) {
                helpers.push_back(e.pid);
                break;
            }
    }
    return helpers;
}

// Gone, or ended and waiting only to be reaped.
bool Ended(pid_t pid) {
    for (const auto& e : kelvo::test::ProcessTable())
        if (e.pid == pid) return e.state == 'Z' || e.state == 'X';
    return true;
}

std::string HelperList(pid_t test) {
    return (std::filesystem::temp_directory_path() / ("kelvo_engine_helpers_" + std::to_string(test))).string();
}

}  // namespace

// The program ends while one of the engine's helpers is stopped, as one that missed the end of
// its channel waits on: every helper ends with the program, none is left orphaned.
TEST(WebBrowser, TheEnginesHelpersEndWithTheProgramEvenOneThatIsStuck) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string list = HelperList(getpid());
    EXPECT_EXIT(
        {
            // Beside the list: the quick end leaves whatever this process made for the test to remove.
            const std::string file = HelperList(getppid()) + ".htm";
            Write(file, "<html><body><p>Shown</p></body></html>");
            TestForm f;
            WebBrowser browser(&f.PictureGrid);
            browser.Navigate(file);
            browser.WaitUntilLoaded();
            const std::vector<pid_t> helpers = EngineHelpersHere();
            std::ofstream out(HelperList(getppid()));
            for (pid_t pid : helpers) out << pid << "\n";
            out.close();
            if (helpers.empty()) std::_Exit(3);
            kill(helpers.front(), SIGSTOP);
            EndProcess(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::vector<pid_t> helpers;
    std::ifstream in(list);
    for (pid_t pid; in >> pid;) helpers.push_back(pid);
    std::filesystem::remove(list);
    std::filesystem::remove(list + ".htm");
    ASSERT_FALSE(helpers.empty());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    const auto allEnded = [&] { return std::all_of(helpers.begin(), helpers.end(), Ended); };
    while (!allEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (pid_t pid : helpers) {
        EXPECT_TRUE(Ended(pid)) << "helper " << pid << " runs on";
        kill(pid, SIGKILL);
    }
}

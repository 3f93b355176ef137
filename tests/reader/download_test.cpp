// The web download of a page's pictures from a loopback server: the question, progress,
// retries, the Retry/Cancel question, Cancel Download, hostile servers, and a whole load.

#include <filesystem>
#include <functional>
#include <set>

#include "forms/forms.h"
#include "forms/wiring.h"
#include "output/mht_export.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/picture_writers.h"
#include "reader/fixtures.h"
#include "reader/loopback_server.h"
#include "reader/reader.h"
#include "reader/reader_p.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "support/bmp_bytes.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

class Download : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        reader::SetDownloadLimits(1000, 1 << 20);
        gif = readFile("transparent.gif");
        pageDir = workDir() + "_pages";
        std::filesystem::create_directories(pageDir);
    }
    void TearDown() override {
        reader::ProgressShown() = nullptr;
        reader::WaitingForServer() = nullptr;
        std::filesystem::remove_all(pageDir);
        EditorFixture::TearDown();
    }
    // A page saved for upload with pictures at `web`, loaded from a folder without "for upload".
    void PageAt(const std::string& web, const std::vector<std::string>& pictures, int hotspots,
                const std::string& wallpaper = "") {
        std::vector<std::string> blocks;
        int n = 0;
        for (const auto& p : pictures) blocks.push_back(PictureLine(++n, web + "/" + p));
        for (int i = 1; i <= hotspots; ++i) {
            auto b = HotspotBlock(i, "<a href='www.example.com'>" + Img(web + "/transparent.gif"), 10 * i, 10,
                                  20, 20);
            blocks.insert(blocks.end(), b.begin(), b.end());
        }
        const std::string page = pageDir + "/page.htm";
        WriteWholeFile(page, Page(BodyLine(wallpaper.empty() ? "" : web + "/" + wallpaper), blocks));
        S().LoadPagePath = page;
        S().LoadPageFolder = pageDir;
        S().PageLoadPending = 1;
        S().InternetImageSource = web;
    }
    std::set<std::string> Downloaded() {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path("download")))
            names.insert(e.path().filename().string());
        return names;
    }
    int Questions(const std::string& start) {
        int n = 0;
        for (const auto& m : ui().msgBoxes) n += m.prompt.starts_with(start);
        return n;
    }
    std::string gif, pageDir;
};

const std::string Question = "The images required for the webpage";
const std::string FiveTimes = "I have tried to download the image ";

TEST_F(Download, APassShowsItsProgressAndFetchesEveryName) {
    LoopbackServer server;
    for (const char* name : {"/pics/w.gif", "/pics/a.gif", "/pics/b%20c.gif", "/pics/transparent.gif"})
        server.Set(name, {.body = gif});
    PageAt(server.Base() + "/pics", {"a.gif", "b%20c.gif"}, 3, "w.gif");
    std::vector<int> shown;
    reader::ProgressShown() = [&](int v) { shown.push_back(v); };
    ui().msgBoxAnswers = {platform::vbOK};
    MkDirAll(path("download"));
    EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Done);
    EXPECT_EQ(shown, (std::vector<int>{16, 32, 48, 64, 80, 96}));
    Form2& f2 = Forms().Form2();
    EXPECT_EQ(f2.LabelPercentageDownloadDone.Caption(), "96");
    EXPECT_FALSE(f2.Visible());
    EXPECT_FALSE(f2.Topmost());
    EXPECT_EQ(Downloaded(), (std::set<std::string>{"w.gif", "a.gif", "b c.gif", "transparent.gif"}));
    EXPECT_EQ(readFile("download/b c.gif"), gif);
    EXPECT_EQ(readFile("picture_download_list.txt"), Lines({"w.gif", "a.gif", "b%20c.gif", "transparent.gif",
                                                            "transparent.gif", "transparent.gif"}));
    EXPECT_EQ(server.Hits("/pics/transparent.gif"), 3);
    EXPECT_NE(ui().msgBoxes.at(0).prompt.find("source is '" + server.Base() + "/pics'"), std::string::npos);
}

// A picture source whose address holds a user name and password: the server is sent them, but the
// download question, the download window's captions and the Retry/Cancel question show the address
// without them.
TEST_F(Download, CredentialsInThePictureSourceAreSentButNeverShown) {
    LoopbackServer server;
    server.Set("/p/a.gif", {.body = gif});
    server.Set("/p/b.gif", {.status = 404});
    const std::string shown = server.Base() + "/p";
    const std::string source = "http://user:secret@" + shown.substr(7);
    // The caption a pass begins with stays on a pass without pictures.
    PageAt(source, {}, 0);
    ui().msgBoxAnswers = {platform::vbOK};
    MkDirAll(path("download"));
    EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Done);
    EXPECT_EQ(Forms().Form2().Caption(), " Downloading images from " + shown + " ..........");
    ui().msgBoxes.clear();

    PageAt(source, {"a.gif", "b.gif"}, 0);
    std::vector<std::string> captions;
    auto seen = [&] {
        const std::string c = Forms().Form2().Caption();
        if (captions.empty() || captions.back() != c) captions.push_back(c);
    };
    reader::WaitingForServer() = seen;
    ui().msgBoxAnswers = {platform::vbOK, platform::vbCancel, platform::vbCancel};
    MkDirAll(path("download"));
    EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Abandoned);
    const auto heads = server.RequestHeads();
    ASSERT_FALSE(heads.empty());
    EXPECT_NE(heads[0].find("Authorization: Basic dXNlcjpzZWNyZXQ="), std::string::npos) << heads[0];
    EXPECT_EQ(captions, (std::vector<std::string>{" Downloading a.gif from " + shown + " ..........",
                                                  " Downloading b.gif from " + shown + " .........."}));
    ASSERT_EQ(ui().msgBoxes.size(), 3u);
    EXPECT_NE(ui().msgBoxes[0].prompt.find("the Internet image source is '" + shown + "'. If"),
              std::string::npos)
        << ui().msgBoxes[0].prompt;
    EXPECT_EQ(ui().msgBoxes[1].prompt.substr(0, ui().msgBoxes[1].prompt.find(" without")),
              FiveTimes + shown + "/b.gif 5 times");
    for (const auto& m : ui().msgBoxes) EXPECT_EQ(m.prompt.find("secret"), std::string::npos) << m.prompt;
}

// However the page writes a source's user name and password (an '@' in them, a blank, a tab or a
// quote before the address), the question and the download window's captions never show them; a
// source that is fetched logs in with the name and password the shown address leaves out.
TEST_F(Download, CredentialsAreReadOneWayForTheScreenAndTheServer) {
    LoopbackServer server;
    server.Set("/p/a.gif", {.body = gif});
    const std::string hostAndPath = server.Base().substr(7) + "/p";
    const struct {
        std::string source, shown;
        std::string authorization;  // "" when the address is refused before anything is sent
    } cases[] = {
        {"http://us@er:se@cret@" + hostAndPath, "http://" + hostAndPath, "Basic dXNAZXI6c2VAY3JldA=="},
        {"http://kelvo:p%40ss@" + hostAndPath, "http://" + hostAndPath, "Basic a2Vsdm86cEBzcw=="},
        {" http://kelvo:secret@" + hostAndPath, " http://" + hostAndPath, ""},
        {"\t'http://kelvo:secret@" + hostAndPath, "\t'http://" + hostAndPath, ""},
        // A login a C string would cut to "a:secret" is never sent.
        {"http://a%00b:secret@" + hostAndPath, "http://" + hostAndPath, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::size_t requests = server.RequestHeads().size();
        PageAt(c.source, {"a.gif"}, 0);
        std::vector<std::string> captions;
        reader::WaitingForServer() = [&] { captions.push_back(Forms().Form2().Caption()); };
        ui().msgBoxes.clear();
        ui().msgBoxAnswers = {platform::vbOK, platform::vbCancel, platform::vbCancel};
        MkDirAll(path("download"));
        reader::Ask_And_Download_Pictures();
        ui().msgBoxAnswers.clear();

        ASSERT_FALSE(ui().msgBoxes.empty());
        EXPECT_NE(ui().msgBoxes[0].prompt.find("the Internet image source is '" + c.shown + "'. If"),
                  std::string::npos)
            << ui().msgBoxes[0].prompt;
        ASSERT_FALSE(captions.empty());
        for (const auto& caption : captions)
            EXPECT_EQ(caption, " Downloading a.gif from " + c.shown + " ..........");
        for (const auto& m : ui().msgBoxes) {
            EXPECT_EQ(m.prompt.find("cret"), std::string::npos) << m.prompt;
            EXPECT_EQ(m.prompt.find("p%40ss"), std::string::npos) << m.prompt;
        }
        const auto heads = server.RequestHeads();
        if (c.authorization.empty()) {
            EXPECT_EQ(heads.size(), requests);
        } else {
            ASSERT_EQ(heads.size(), requests + 1);
            EXPECT_NE(heads.back().find("\r\nAuthorization: " + c.authorization + "\r\n"), std::string::npos)
                << heads.back();
            EXPECT_EQ(readFile("download/a.gif"), gif);
        }
    }
}

// A picture address with no path after its host stands for its server's root: the source is the
// address itself, not the text before its last '/' ("http:/"); the root is asked for with the
// login, and kept under the host's name, which holds no login, then imported with the type its
// bytes show. Neither the question, the window's captions nor the step's files show the password.
// A picture beside it with a path comes too and keeps its own index.
TEST_F(Download, APictureAtAServersRootIsAskedForAndLoads) {
    LoopbackServer server;
    server.Set("/", {.body = gif});
    server.Set("/a.gif", {.body = gif});
    const std::string shown = server.Base();
    const std::string web = "http://user:secret@" + shown.substr(7);
    const std::string root = "127.0.0.1_" + shown.substr(shown.rfind(':') + 1);
    const std::string page = pageDir + "/page.htm";
    WriteWholeFile(page, Page(BodyLine(""), {PictureLine(1, web), PictureLine(2, web + "/a.gif")}));
    S().LoadPagePath = page;
    S().LoadPageFolder = pageDir;
    S().PageLoadPending = 1;
    std::vector<std::string> captions;
    reader::ProgressShown() = [&](int) { captions.push_back(Forms().Form2().Caption()); };
    // The question; a Cancel for a question it should not come to.
    ui().msgBoxAnswers = {platform::vbOK, platform::vbCancel};
    reader::Load_Webpage();

    ASSERT_EQ(ui().msgBoxes.size(), 1u) << ui().msgBoxes.back().prompt;
    EXPECT_NE(ui().msgBoxes[0].prompt.find("the Internet image source is '" + shown + "'. If"), std::string::npos)
        << ui().msgBoxes[0].prompt;
    EXPECT_EQ(captions, (std::vector<std::string>{" Downloading " + root + " from " + shown + " ..........",
                                                  " Downloading a.gif from " + shown + " .........."}));
    EXPECT_EQ(server.Hits("/"), 1);
    const auto heads = server.RequestHeads();
    ASSERT_EQ(heads.size(), 2u);
    for (const auto& head : heads)
        EXPECT_NE(head.find("Authorization: Basic dXNlcjpzZWNyZXQ="), std::string::npos) << head;
    EXPECT_EQ(Downloaded(), (std::set<std::string>{root, "a.gif"}));
    ASSERT_EQ(form().Pic.Indices(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(form().Pic(1).picture().widthPx(), 1);
    EXPECT_FALSE(form().Pic(2).picture().empty());
    EXPECT_EQ(readFile("pictures/1_a_" + root + ".gif"), gif);
    for (const auto& e : std::filesystem::recursive_directory_iterator(workDir()))
        EXPECT_EQ(e.path().string().find("secret"), std::string::npos) << e.path();
}

TEST_F(Download, FailedTriesAreRetriedThenTheUserIsAsked) {
    LoopbackServer server;
    server.Set("/p/a.gif", {.body = gif, .failuresFirst = 3});
    server.Set("/p/b.gif", {.body = gif, .failuresFirst = 7});
    PageAt(server.Base() + "/p", {"a.gif", "b.gif"}, 0);
    ui().msgBoxAnswers = {platform::vbOK, platform::vbRetry};
    MkDirAll(path("download"));
    EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Done);
    EXPECT_EQ(server.Hits("/p/a.gif"), 4);
    EXPECT_EQ(server.Hits("/p/b.gif"), 8);
    EXPECT_EQ(Questions(FiveTimes + server.Base() + "/p/b.gif 5 times without success."), 1);
    EXPECT_EQ(Downloaded(), (std::set<std::string>{"a.gif", "b.gif"}));
}

TEST_F(Download, CancelAtTheRetryQuestionEmptiesDownloadAndAsksAgain) {
    LoopbackServer server;
    server.Set("/p/a.gif", {.body = gif});
    server.Set("/p/notapicture.jpg", {.body = "text, not a JPEG"});
    PageAt(server.Base() + "/p", {"a.gif", "notapicture.jpg"}, 0);
    ui().msgBoxAnswers = {platform::vbOK, platform::vbCancel, platform::vbCancel};
    MkDirAll(path("download"));
    EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Abandoned);
    EXPECT_EQ(server.Hits("/p/notapicture.jpg"), 5);
    EXPECT_EQ(Questions(Question), 2);
    EXPECT_TRUE(Downloaded().empty());
    EXPECT_FALSE(exists("downloaded_file.bin"));
    EXPECT_FALSE(Forms().Form2().Visible());
}

TEST_F(Download, CancelDownloadTakesEffectAtTheNextName) {
    LoopbackServer server;
    for (const char* name : {"/p/a.gif", "/p/b.gif", "/p/c.gif"}) server.Set(name, {.body = gif});
    PageAt(server.Base() + "/p", {"a.gif", "b.gif", "c.gif"}, 0);
    reader::ProgressShown() = [](int) { forms::Raise(Forms().Form2().CommandCancelDownload.Click); };
    ui().msgBoxAnswers = {platform::vbOK, platform::vbCancel};
    MkDirAll(path("download"));
    EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Abandoned);
    EXPECT_EQ(server.Hits("/p/a.gif"), 1);
    EXPECT_EQ(server.Hits("/p/b.gif"), 0);
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_EQ(Questions(Question), 2);
    EXPECT_EQ(S().CancelDownload, 0);
    EXPECT_TRUE(Downloaded().empty());
}

TEST_F(Download, CancelDownloadEndsATryThatWaitsForAServerThatNeverAnswers) {
    LoopbackServer server;
    server.Set("/p/a.gif", {.body = gif, .stallMs = 600000});
    server.Set("/p/b.gif", {.body = gif});
    PageAt(server.Base() + "/p", {"a.gif", "b.gif"}, 0);
    reader::WaitingForServer() = [&] {
        if (server.Hits("/p/a.gif") == 1 && S().CancelDownload == 0)
            forms::Raise(Forms().Form2().CommandCancelDownload.Click);
    };
    // A pass that missed Cancel would end at the Retry/Cancel question.
    ui().msgBoxAnswers = {platform::vbOK, platform::vbCancel, platform::vbCancel};
    MkDirAll(path("download"));
    EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Abandoned);
    // No try starts after Cancel, and the pass ends as Cancel Download ends it between names.
    EXPECT_EQ(server.Hits("/p/a.gif"), 1);
    EXPECT_EQ(server.Hits("/p/b.gif"), 0);
    EXPECT_EQ(Questions(FiveTimes), 0);
    EXPECT_EQ(Questions(Question), 2);
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_EQ(S().CancelDownload, 0);
    EXPECT_FALSE(Forms().Form2().Visible());
    EXPECT_TRUE(Downloaded().empty());
}

TEST_F(Download, HostileServersEndInTheQuestionNotAHang) {
    LoopbackServer server;
    server.Set("/p/loop.gif", {.status = 302, .location = "/p/loop.gif"});
    server.Set("/p/huge.gif", {.body = std::string((1 << 20) + 1, 'x')});
    server.Set("/p/stall.gif", {.body = gif, .stallMs = 1500});
    server.Set("/p/away.gif", {.status = 302, .location = "file:///etc/passwd"});
    // Half a JPEG shows as a picture (its lower part grey): only the declared length tells.
    ASSERT_EQ(platform::WriteJpeg(*platform::LoadPicture(path("green.bmp")), path("whole.jpg"), 90, false),
              platform::WriteResult::Ok);
    const std::string jpeg = readFile("whole.jpg");
    server.Set("/p/cut.jpg",
               {.body = jpeg.substr(0, jpeg.size() / 2), .declaredLength = (long long)jpeg.size()});
    server.Set("/p/endless.gif", {.endless = true});
    // So does half a gzip body, whose length the network layer does not tell: only its stream's end does.
    // A busy picture, whose first half holds whole rows of blocks.
    WriteWholeFile(path("busy.bmp"), Bmp24Bytes(64, 64, [](std::size_t k) { return k * k % 251; }));
    ASSERT_EQ(platform::WriteJpeg(*platform::LoadPicture(path("busy.bmp")), path("busy.jpg"), 90, false),
              platform::WriteResult::Ok);
    const std::string gzip = Gzip(readFile("busy.jpg"));
    server.Set("/p/cutgzip.jpg", {.body = gzip, .coding = "gzip", .cutAt = (long long)gzip.size() / 2});
    server.Set(
        "/p/cutchunks.jpg",
        {.body = gzip, .coding = "gzip", .framing = Framing::Chunked, .cutAt = (long long)gzip.size() / 2});
    // And half a JPEG sent in chunks as it is, closed before the last chunk.
    server.Set("/p/cutplain.jpg",
               {.body = jpeg, .framing = Framing::Chunked, .cutAt = (long long)jpeg.size() / 2});
    // Two lengths, the second of half the JPEG; and trailer lines that never end.
    server.Set("/p/lengths.jpg", {.raw = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(jpeg.size()) +
                                         "\r\nContent-Length: " + std::to_string(jpeg.size() / 2) +
                                         "\r\nConnection: close\r\n\r\n" + jpeg});
    server.Set("/p/trailers.gif", TrailersWithoutEnd(gif));
    // A whole gzip body and bytes without end after it; a picture a byte at a time, never silent for
    // the stall limit; half the JPEG as a part of the file.
    server.Set("/p/garbage.gif", {.raw = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + Gzip(gif),
                                  .endlessLine = std::string(65536, 'g')});
    server.Set("/p/trickle.gif",
               {.raw = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(gif.size()) + "\r\n\r\n",
                .endlessLine = gif,
                .dripMs = 200});
    server.Set("/p/part.jpg",
               {.raw = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-" +
                       std::to_string(jpeg.size() / 2 - 1) + "/" + std::to_string(jpeg.size()) +
                       "\r\nContent-Length: " + std::to_string(jpeg.size() / 2) + "\r\n\r\n" +
                       jpeg.substr(0, jpeg.size() / 2)});
    for (const char* name :
         {"cut.jpg", "cutgzip.jpg", "cutchunks.jpg", "cutplain.jpg", "endless.gif", "loop.gif", "huge.gif",
          "stall.gif", "away.gif", "lengths.jpg", "trailers.gif", "garbage.gif", "trickle.gif", "part.jpg"}) {
        SCOPED_TRACE(name);
        PageAt(server.Base() + "/p", {name}, 0);
        ui().msgBoxes.clear();
        ui().msgBoxAnswers = {platform::vbOK, platform::vbCancel, platform::vbCancel};
        MkDirAll(path("download"));
        EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Abandoned);
        EXPECT_EQ(Questions(FiveTimes), 1);
        EXPECT_TRUE(Downloaded().empty());
    }
}

// A server may send a picture gzip-compressed though it was asked for as it is: the picture is kept
// whole, however the transfer ends.
TEST_F(Download, AWholeGzipBodyIsThePicture) {
    LoopbackServer server;
    const std::string gzip = Gzip(gif);
    server.Set("/p/a.gif", {.body = gzip, .coding = "gzip"});
    server.Set("/p/b.gif", {.body = gzip, .coding = "gzip", .framing = Framing::Chunked});
    server.Set("/p/c.gif", {.body = gzip, .coding = "gzip", .framing = Framing::Close});
    PageAt(server.Base() + "/p", {"a.gif", "b.gif", "c.gif"}, 0);
    ui().msgBoxAnswers = {platform::vbOK};
    MkDirAll(path("download"));
    EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Done);
    EXPECT_EQ(Questions(FiveTimes), 0);
    EXPECT_EQ(Downloaded(), (std::set<std::string>{"a.gif", "b.gif", "c.gif"}));
    for (const char* name : {"download/a.gif", "download/b.gif", "download/c.gif"})
        EXPECT_EQ(readFile(name), gif);
}

TEST_F(Download, NamesThatClimbOutAreNeitherRequestedNorWritten) {
    LoopbackServer server;
    server.Set("/p/a.gif", {.body = gif});
    server.Set("/p/..%2F..%2Fx.gif", {.body = gif});
    PageAt(server.Base() + "/p", {"a.gif", "..%2F..%2Fx.gif"}, 0);
    ui().msgBoxAnswers = {platform::vbOK};
    MkDirAll(path("download"));
    EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Done);
    EXPECT_EQ(server.Hits("/p/..%2F..%2Fx.gif"), 0);
    EXPECT_EQ(Downloaded(), std::set<std::string>{"a.gif"});
    EXPECT_FALSE(std::filesystem::exists(workDir() + "/../x.gif"));
}

// Links planted in the working area never carry a delete or a write outside it: a link in the
// place of download goes; links in download, which no load wrote, stay as the user's, the picture
// landing beside them under a name of its own; the decoys they name stay as they were.
TEST_F(Download, PlantedLinksAreNeitherEmptiedNorWrittenThrough) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const std::string& decoy)> plant;
        std::set<std::string> downloaded;
        std::string picture;
    } cases[] = {
        {"download is a link to a folder outside",
         [&](const std::string& decoy) {
             fs::remove_all(path("download"));
             fs::create_directory_symlink(decoy, path("download"));
         },
         {"a.gif"},
         "a.gif"},
        {"dangling links at the picture's name and at the scratch names",
         [&](const std::string& decoy) {
             fs::remove_all(path("download"));
             MkDirAll(path("download"));
             fs::create_symlink(decoy + "/a.gif", path("download/a.gif"));
             fs::create_symlink(decoy + "/a.part", path("download/a.gif.part"));
             fs::create_symlink(decoy + "/bin.part", path("downloaded_file.bin.part"));
         },
         {"a.gif", "a.gif.part", "a_2.gif"},
         "a_2.gif"},
    };
    LoopbackServer server;
    server.Set("/p/a.gif", {.body = gif});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir outside;
        ASSERT_TRUE(WriteWholeFile(outside / "keep.gif", "the user's own"));
        c.plant(outside.path());
        PageAt(server.Base() + "/p", {"a.gif"}, 0);
        ui().msgBoxAnswers = {platform::vbOK};
        EXPECT_EQ(reader::Ask_And_Download_Pictures(), reader::DownloadOutcome::Done);
        std::set<std::string> decoys;
        for (const auto& e : fs::directory_iterator(outside.path()))
            decoys.insert(e.path().filename().string());
        EXPECT_EQ(decoys, std::set<std::string>{"keep.gif"});
        EXPECT_EQ(ReadWholeFile(outside / "keep.gif"), "the user's own");
        EXPECT_FALSE(fs::is_symlink(path("download")));
        EXPECT_EQ(Downloaded(), c.downloaded);
        EXPECT_FALSE(fs::is_symlink(path("download/" + c.picture)));
        EXPECT_EQ(readFile("download/" + c.picture), gif);
    }
}

TEST_F(Download, AWholeLoadFromTheWebRebuildsThePage) {
    LoopbackServer server;
    server.Set("/site/transparent.gif", {.body = gif});
    server.Set("/site/a.gif", {.body = gif});
    PageAt(server.Base() + "/site", {"a.gif"}, 2);
    ui().msgBoxAnswers = {platform::vbOK};
    reader::Load_Webpage();
    EXPECT_EQ(Downloaded(), (std::set<std::string>{"a.gif", "transparent.gif"}));
    EXPECT_EQ(S().PageLoadPending, 0);
    EXPECT_EQ(form().Caption(), S().LoadPagePath + " ");
    EXPECT_TRUE(form().Save.Enabled());
    ASSERT_NE(form().Hotspot.at(1), nullptr);
    ASSERT_NE(form().Hotspot.at(2), nullptr);
    EXPECT_EQ(form().Hotspot.at(2)->Left(), 20 * 15);
    EXPECT_EQ(form().Hotspot.at(2)->Width(), 20 * 15);
    EXPECT_EQ(S().UndoMax, 1);
    EXPECT_TRUE(output::Finish_MHT_Archive());
    EXPECT_TRUE(exists("_output.mht"));
}

}  // namespace
}  // namespace kelvo::test

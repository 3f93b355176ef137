// Archive unpacking: parts decoded into download from archives of either reference form.

#include <malloc.h>

#include <cerrno>
#include <fstream>
#include <random>

#include "output/base64.h"
#include "reader/fixtures.h"
#include "reader/reader_env.h"
#include "reader/reader_p.h"
#include "support/small_disk.h"

namespace kelvo::test {
namespace {

class ArchiveFiles : public ReaderFiles {};

const std::string Gif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + std::string(300, '\x7f');

std::string Html(const std::string& wall, const std::vector<std::string>& pics, const std::string& src) {
    std::vector<std::string> blocks;
    int n = 0;
    for (const auto& p : pics) blocks.push_back(PictureLine(++n, p));
    for (int i = 1; i <= 2; ++i) {
        auto b = HotspotBlock(i, "<a href='x.htm'>" + Img(src));
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    return Page(BodyLine(wall), blocks);
}

TEST_F(ArchiveFiles, PartsOfBothReferenceFormsDecodeToTheirSources) {
    const std::string photo = std::string(5000, '\x01') + "\xff\xd8 end";
    struct Form {
        const char* name;
        std::string html;
    } forms[] = {
        {"file://",
         Html("file://my%20tile.gif", {"file://photo.jpg", "file://caf%E9.png"}, "file://transparent.gif")},
        {"cid:", Html("cid:my%20tile.gif", {"cid:photo.jpg", "cid:caf%E9.png"}, "cid:transparent.gif")},
    };
    for (const auto& form : forms) {
        EmptyWork();
        // Base64 lines split by blank lines, as a hand-edited archive may have them.
        std::string photoLines = output::Base64Lines(photo);
        photoLines.insert(76 + 2, "\r\n");
        LoadFrom(PageFile("a.mht", Archive(form.html, {{"my%20tile.gif", output::Base64Lines(Gif)},
                                                       {"photo.jpg", photoLines},
                                                       {"caf%E9.png", output::Base64Lines("PNG"), false},
                                                       {"transparent.gif", output::Base64Lines(Gif)}})));
        ASSERT_TRUE(reader::Page_Check(S().LoadPagePath)) << form.name;
        ASSERT_TRUE(reader::Archive_Check(S().LoadPagePath)) << form.name;
        reader::Extract_MHT_Pictures();
        EXPECT_EQ(Downloaded(),
                  (std::set<std::string>{"my tile.gif", "photo.jpg", "caf\xc3\xa9.png", "transparent.gif"}))
            << form.name;
        EXPECT_EQ(Read(work + "/download/photo.jpg"), photo) << form.name;
        EXPECT_EQ(Read(work + "/download/my tile.gif"), Gif) << form.name;
        EXPECT_EQ(Read(work + "/download/caf\xc3\xa9.png"), "PNG") << form.name;
        reader::Extract_HTML_From_MHT();
        EXPECT_EQ(Read(work + "/_output.htm"), form.html) << form.name;
    }
}

TEST_F(ArchiveFiles, BrokenBase64WritesNoFileAndHostileNamesStayOutside) {
    WriteWholeFile(root.path() + "/victim.gif", "V");
    const auto before = AllFiles();
    const std::string html = Html("",
                                  {"file://ok.jpg", "file://bad.jpg", "file://..%2F..%2Fvictim.gif",
                                   "cid:../../victim.gif", "file://short.jpg", "file://missing.jpg"},
                                  "file://transparent.gif");
    LoadFrom(PageFile("a.mht", Archive(html, {{"ok.jpg", output::Base64Lines("fine")},
                                              {"bad.jpg", "QUJD*EVG\r\n"},
                                              {"..%2F..%2Fvictim.gif", output::Base64Lines("evil")},
                                              {"../../victim.gif", output::Base64Lines("evil")},
                                              {"short.jpg", "QUJ\r\n"},
                                              {"transparent.gif", output::Base64Lines(Gif)}})));
    reader::Extract_MHT_Pictures();
    EXPECT_EQ(Downloaded(), (std::set<std::string>{"ok.jpg", "transparent.gif"}));
    EXPECT_EQ(Read(root.path() + "/victim.gif"), "V");
    for (const auto& f : AllFiles())
        if (!before.count(f)) {
            EXPECT_TRUE(f.starts_with("work/download/") || f == "work/download_written.txt" ||
                        f == "pages/a.mht")
                << f;
        }
}

// A part's lines are one base64 text: quartets run across line ends, blank and header lines
// add nothing, blanks around a line go, and anything else outside the alphabet refuses the part.
TEST_F(ArchiveFiles, PartLinesReadAsOneStrictText) {
    struct Case {
        const char* what;
        std::string lines;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"whole quartets", "QUJD\r\nREVG\r\n", "ABCDEF"},
        {"quartets across lines", "QU\r\nJDRE\r\nV\r\nG\r\n", "ABCDEF"},
        {"padding on a line of its own", "QUJDRA\r\n==\r\n", "ABCD"},
        {"one '=' split from its quartet", "QUJDREU\r\n=\r\n", "ABCDE"},
        {"a lone CR ends a line", "QUJD\rREVG\r", "ABCDEF"},
        {"header lines inside", "QUJD\r\nX-Note: hi\r\nREVG\r\n", "ABCDEF"},
        {"blanks around lines, blank lines", "  QUJD  \r\n   \r\n\r\nREVG\r\n", "ABCDEF"},
        {"a boundary line ends the part", "QUJD\r\n------=_NextPart_messageXY\r\nREVG\r\n", "ABC"},
        {"no line", "", ""},
        {"a lone LF stays in the line", "QUJD\nREVG\r\n", std::nullopt},
        {"a quartet left open", "QUJDR\r\n", std::nullopt},
        {"a quartet open across lines", "QU\r\nJ\r\n", std::nullopt},
        {"lines after the padding", "QQ==\r\nQUJD\r\n", std::nullopt},
        {"padding inside a line", "QQ==QUJD\r\n", std::nullopt},
        {"a character after '='", "QQ=A\r\n", std::nullopt},
        {"three '='", "Q===\r\n", std::nullopt},
        {"a blank inside a line", "QU JD\r\n", std::nullopt},
        {"a tab", "\tQUJD\r\n", std::nullopt},
        {"a byte beyond ASCII", "QUJ\x80\r\n", std::nullopt},
        {"a dash line that is no boundary", "QUJD\r\n-----=_NextPart\r\n", std::nullopt},
    };
    std::vector<std::string> pics;
    std::vector<Part> parts;
    for (const auto& c : cases) {
        const std::string name = "p" + std::to_string(&c - cases) + ".gif";
        pics.push_back("file://" + name);
        parts.push_back({name, c.lines});
    }
    LoadFrom(PageFile("a.mht", Archive(Html("", pics, "file://transparent.gif"), parts)));
    reader::Extract_MHT_Pictures();
    for (const auto& c : cases) {
        const std::string file = work + "/download/p" + std::to_string(&c - cases) + ".gif";
        EXPECT_EQ(ReadWholeFile(file), c.bytes) << c.what;
    }
}

// Against the archive writer's encoder: random bytes of every length up to 300, their text
// wrapped at widths that split quartets every way, and at the writer's 76.
TEST_F(ArchiveFiles, PartsDecodeToTheBytesTheWriterEncoded) {
    std::mt19937 random(11);
    const std::size_t widths[] = {1, 2, 3, 5, 7, 76, 77, 300};
    std::vector<std::string> pics, sources;
    std::vector<Part> parts;
    for (std::size_t n = 0; n <= 300; ++n) {
        std::string bytes(n, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        std::string text = output::Base64Lines(bytes), lines;
        std::erase(text, '\r');
        std::erase(text, '\n');
        const std::size_t width = widths[n % std::size(widths)];
        for (std::size_t i = 0; i < text.size(); i += width) lines += text.substr(i, width) + "\r\n";
        const std::string name = std::to_string(n) + ".bin";
        pics.push_back("file://" + name);
        parts.push_back({name, lines, n % 2 == 0});
        sources.push_back(bytes);
    }
    LoadFrom(PageFile("a.mht", Archive(Html("", pics, "file://transparent.gif"), parts)));
    reader::Extract_MHT_Pictures();
    for (std::size_t n = 0; n <= 300; ++n)
        EXPECT_EQ(Read(work + "/download/" + std::to_string(n) + ".bin"), sources[n]) << n;
}

// The base64 text of `bytes` on one line, without a line end.
std::string OneLine(std::string_view bytes) {
    std::string text = output::Base64Lines(bytes);
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

// A field of /proc/self/status, in bytes.
long long StatusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::stoll(line.substr(field.size())) * 1024;
    return -1;
}

// How much the resident memory of this process rises above its level at the call, while `run`
// runs.
template <class Run>
long long MemoryRise(Run run) {
    // Memory freed before is given back, so that the run cannot hide what it takes in it.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from what is held now
    const long long held = StatusBytes("VmRSS:");
    run();
    return StatusBytes("VmHWM:") - held;
}

// A picture whose base64 text is longer than the longest line the reader keeps, written as one
// line, as two long lines with blanks around them, and damaged past that length: the part is read
// whole or refused, never cut, and its decoding holds neither the line nor the picture.
TEST_F(ArchiveFiles, APartOnLinesLongerThanALineKeptIsReadWholeInBoundedMemory) {
    std::string picture(12644201, '\0');
    std::mt19937 random(5);
    for (char& b : picture) b = static_cast<char>(random());
    const std::string text = OneLine(picture);
    ASSERT_GT(text.size(), reader::MaxLineBytes);
    std::string damaged = text;
    damaged[reader::MaxLineBytes + 1000] = '*';
    struct Case {
        const char* what;
        std::string lines;
        bool whole;
    } cases[] = {
        {"one line", text + "\r\n", true},
        {"two long lines, blanks around them",
         "  " + text.substr(0, 9999999) + "\r\n" + text.substr(9999999) + "   \r\n", true},
        {"one line damaged past the longest line kept", damaged + "\r\n", false},
    };
    for (auto& c : cases) {
        EmptyWork();
        LoadFrom(PageFile("a.mht", Archive(Html("", {"file://big.jpg"}, "file://transparent.gif"),
                                           {{"big.jpg", std::move(c.lines)}})));
        c.lines = std::string();
        const long long rise = MemoryRise([] { reader::Extract_MHT_Pictures(); });
        std::fprintf(stderr, "%s: memory rose by %lld KiB\n", c.what, rise >> 10);
        EXPECT_LT(rise, static_cast<long long>(picture.size() / 4)) << c.what;
        const auto read = ReadWholeFile(work + "/download/big.jpg");
        if (c.whole) {
            ASSERT_TRUE(read) << c.what;
            EXPECT_EQ(read->size(), picture.size()) << c.what;
            EXPECT_TRUE(*read == picture) << c.what;
        } else {
            EXPECT_FALSE(read) << c.what << ": " << read->size() << " bytes";
        }
        // Nor a scratch file left beside.
        EXPECT_EQ(Downloaded(), c.whole ? std::set<std::string>{"big.jpg"} : std::set<std::string>{})
            << c.what;
    }
}

// A picture the working area has no room for, found out blocks into its part: the load is told
// why (the page is then not loaded), no part of the picture stays, and a picture that fits is
// written.
TEST_F(ArchiveFiles, APartThatFindsNoRoomIsNotWrittenAndTheWantOfRoomIsKept) {
    std::filesystem::create_directories(work + "/download");
    SmallDisk disk(work + "/download");
    std::string picture(3 << 20, '\0');
    std::mt19937 random(7);
    for (char& b : picture) b = static_cast<char>(random());
    LoadFrom(PageFile(
        "a.mht",
        Archive(Html("", {"file://big.jpg", "file://small.gif"}, "file://transparent.gif"),
                {{"big.jpg", output::Base64Lines(picture)}, {"small.gif", output::Base64Lines(Gif)}})));
    reader::ForgetNotWritten();
    disk.Fill(64 << 10);
    reader::Extract_MHT_Pictures();
    const int error = reader::NotWrittenError();
    disk.Release();
    EXPECT_EQ(error, disk.mounted() ? ENOSPC : EFBIG) << disk.how();
    EXPECT_EQ(Downloaded(), std::set<std::string>{"small.gif"}) << disk.how();
    EXPECT_EQ(Read(work + "/download/small.gif"), Gif);
}

TEST(Base64, StrictDecoding) {
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"", std::string()},          {"QQ==", std::string("A")}, {"QUI=", std::string("AB")},
        {"QUJD", std::string("ABC")}, {"QUJ", std::nullopt},      {"Q===", std::nullopt},
        {"QQ=A", std::nullopt},       {"QQ==QUJD", std::nullopt}, {"QU I", std::nullopt},
        {"QU\x80I", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(reader::DecodeBase64(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace kelvo::test

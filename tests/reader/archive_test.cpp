// Archive unpacking: parts decoded into download from archives of either reference form.

#include "output/base64.h"
#include "reader/fixtures.h"
#include "reader/reader_env.h"
#include "reader/reader_p.h"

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
                  (std::set<std::string>{"my tile.gif", "photo.jpg", "caf\xe9.png", "transparent.gif"}))
            << form.name;
        EXPECT_EQ(Read(work + "/download/photo.jpg"), photo) << form.name;
        EXPECT_EQ(Read(work + "/download/my tile.gif"), Gif) << form.name;
        EXPECT_EQ(Read(work + "/download/caf\xe9.png"), "PNG") << form.name;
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
            EXPECT_TRUE(f.starts_with("work/download/") || f == "pages/a.mht") << f;
        }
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

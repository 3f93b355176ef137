// Picture references in pages: paths to file URLs and back.

#include <gtest/gtest.h>

#include "shared/picture_url.h"

namespace kelvo {
namespace {

TEST(PictureUrl, PosixPathsRoundTrip) {
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        {"/opt/My Editor/snapshots/3/pictures/2_a_sun set.jpg",
         "file:///opt/My%20Editor/snapshots/3/pictures/2_a_sun%20set.jpg"},
        {"/w/pictures/4_n_Tom's (copy) 100%.png", "file:///w/pictures/4_n_Tom%27s%20%28copy%29%20100%25.png"},
        {"/w/pictures/1_a_back\\slash.gif", "file:///w/pictures/1_a_back%5Cslash.gif"},
        {"/w/pictures/7_a_%20literal.jpg", "file:///w/pictures/7_a_%2520literal.jpg"},
        {"/w/\xE9t\xE9.jpg", "file:///w/\xE9t\xE9.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string url = PathToFileUrl(c.path);
        EXPECT_EQ(url, c.url);
        // Nothing that ends a url(...) or an attribute may survive the encoding.
        EXPECT_EQ(url.find_first_of(" ()'\\"), std::string::npos);
        EXPECT_EQ(FileUrlToPath(url), c.path);
        // The passes that cut the text after "file:///" decode the same way.
        EXPECT_EQ(FileUrlRestToPath(url.substr(8)), c.path);
    }
}

TEST(PictureUrl, WindowsFormOfTheExamples) {
    // The writer's example: App.Path C:\My Editor, snapshot 3, file 2_a_sun set.jpg.
    EXPECT_EQ(PathToFileUrl("C:\\My Editor\\snapshots\\3\\pictures/2_a_sun set.jpg"),
              "file:///C:%5CMy%20Editor%5Csnapshots%5C3%5Cpictures/2_a_sun%20set.jpg");
    EXPECT_EQ(FileUrlToPath("file:///C:%5CMy%20Editor%5Csnapshots%5C3%5Cpictures/2_a_sun%20set.jpg"),
              "C:\\My Editor\\snapshots\\3\\pictures\\2_a_sun set.jpg");
    // The export's example, given as the text after "file:///".
    EXPECT_EQ(FileUrlRestToPath("C:%5CMy%20Editor%5Csnapshots%5C20%5Cpictures/3_a_sea%20view.jpg"),
              "C:\\My Editor\\snapshots\\20\\pictures\\3_a_sea view.jpg");
    EXPECT_EQ(FileUrlToPath("FILE:///d:%5cx%5cy.gif"), "d:\\x\\y.gif");
}

TEST(PictureUrl, DecodingLeavesStrayPercentsAlone) {
    EXPECT_EQ(UrlDecodePath("a%zzb%2"), "a%zzb%2");
    EXPECT_EQ(UrlDecodePath("100%"), "100%");
    EXPECT_EQ(UrlDecodePath("my%20wall%2Egif"), "my wall.gif");
    EXPECT_EQ(UrlEncodePath("my wall.gif"), "my%20wall.gif");
    EXPECT_EQ(FileUrlToPath("http://www.example.com/a.jpg"), std::nullopt);
    EXPECT_EQ(FileUrlToPath("download\\a.jpg"), std::nullopt);
}

}  // namespace
}  // namespace kelvo

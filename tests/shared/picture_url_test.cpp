// Picture references in pages: the percent codec and file URLs back to paths.

#include <gtest/gtest.h>

#include "shared/picture_url.h"

namespace kelvo {
namespace {

TEST(PictureUrl, PosixPathsRoundTrip) {
    struct Case {
        const char* path;
        const char* encoded;
    } cases[] = {
        {"/opt/My Editor/snapshots/3/pictures/2_a_sun set.jpg",
         "/opt/My%20Editor/snapshots/3/pictures/2_a_sun%20set.jpg"},
        {"/w/pictures/4_n_Tom's (copy) 100%.png", "/w/pictures/4_n_Tom%27s%20%28copy%29%20100%25.png"},
        {"/w/pictures/1_a_back\\slash.gif", "/w/pictures/1_a_back%5Cslash.gif"},
        {"/w/pictures/7_a_%20literal.jpg", "/w/pictures/7_a_%2520literal.jpg"},
        {"/w/\xE9t\xE9.jpg", "/w/\xE9t\xE9.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string encoded = UrlEncodePath(c.path);
        EXPECT_EQ(encoded, c.encoded);
        // Nothing that ends a url(...) or an attribute may survive the encoding.
        EXPECT_EQ(encoded.find_first_of(" ()'\\"), std::string::npos);
        EXPECT_EQ(UrlDecodePath(encoded), c.path);
        // The passes that cut the text after "file:///" decode the same way.
        EXPECT_EQ(FileUrlRestToPath(encoded.substr(1)), c.path);
    }
}

TEST(PictureUrl, WindowsFormOfTheExamples) {
    // The writer's example: App.Path C:\My Editor, snapshot 3, file 2_a_sun set.jpg.
    EXPECT_EQ(UrlEncodePath("C:\\My Editor\\snapshots\\3\\pictures/2_a_sun set.jpg"),
              "C:%5CMy%20Editor%5Csnapshots%5C3%5Cpictures/2_a_sun%20set.jpg");
    // The export's example, given as the text after "file:///".
    EXPECT_EQ(FileUrlRestToPath("C:%5CMy%20Editor%5Csnapshots%5C20%5Cpictures/3_a_sea%20view.jpg"),
              "C:\\My Editor\\snapshots\\20\\pictures\\3_a_sea view.jpg");
    EXPECT_EQ(FileUrlRestToPath("d:%5cx%5cy.gif"), "d:\\x\\y.gif");
}

TEST(PictureUrl, DecodingLeavesStrayPercentsAlone) {
    EXPECT_EQ(UrlDecodePath("a%zzb%2"), "a%zzb%2");
    EXPECT_EQ(UrlDecodePath("100%"), "100%");
    EXPECT_EQ(UrlDecodePath("my%20wall%2Egif"), "my wall.gif");
    EXPECT_EQ(UrlEncodePath("my wall.gif"), "my%20wall.gif");
}

}  // namespace
}  // namespace kelvo

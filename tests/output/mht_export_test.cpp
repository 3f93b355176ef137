#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "output/base64.h"
#include "output/mht_export.h"
#include "output_fixture.h"
#include "platform/core/interaction.h"

namespace kelvo::output::testing {
namespace {

std::string DecodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0, value = 0;
    for (char c : text) {
        const auto at = alphabet.find(c);
        if (at == std::string::npos) continue;  // line ends and padding
        value = (value << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// The parts of an archive as the page reader takes them: Content-Location name -> the decoded
// bytes of the non-empty lines up to the next boundary line.
std::vector<std::pair<std::string, std::string>> Parts(const std::string& archive) {
    std::vector<std::pair<std::string, std::string>> parts;
    std::size_t pos = 0;
    const std::string mark = "\r\nContent-Location: file://";
    while ((pos = archive.find(mark, pos)) != std::string::npos) {
        const auto nameEnd = archive.find("\r\n", pos + mark.size());
        const std::string name = archive.substr(pos + mark.size(), nameEnd - pos - mark.size());
        // Every part also carries the Content-ID its "cid:" references name.
        const std::string id = "\r\nContent-ID: <" + name + ">";
        EXPECT_EQ(archive.compare(pos - id.size(), id.size(), id), 0) << name;
        const auto end = archive.find("\r\n------=_NextPart_message", nameEnd);
        parts.emplace_back(name, DecodeBase64(archive.substr(nameEnd, end - nameEnd)));
        pos = end;
    }
    return parts;
}

using MhtExport = WorkingArea;
using SampleMhtExport = SamplePage;

TEST_F(MhtExport, EmptyPageArchive) {
    ASSERT_TRUE(Write_MHT_Archive(App("_output.mht").string()));
    EXPECT_TRUE(Ui().dialogs.empty());
    EXPECT_EQ(Get("_output.mht"), Golden("empty_archive.mht"));
}

TEST_F(SampleMhtExport, EveryEmbeddedFileIsOnePartThatDecodesToItsSource) {
    ASSERT_TRUE(Write_MHT_Archive(App("_output.mht").string()));
    const std::string archive = Get("_output.mht");
    EXPECT_EQ(archive, Golden("sample_archive.mht"));
    const std::vector<std::pair<std::string, std::string>> expected = {{"my%20wall.gif", WallBytes},
                                                                       {"x.jpg", XBytes},
                                                                       {"sun%20set.jpg", SunBytes},
                                                                       {"transparent.gif", TransparentGif}};
    EXPECT_EQ(Parts(archive), expected);
    // The encoded parts stay in temp, numbered in the order of embedding.
    EXPECT_EQ(DecodeBase64(Get("temp/3_sun%20set.jpg")), SunBytes);
    EXPECT_EQ(DecodeBase64(Get("temp/4_transparent.gif")), TransparentGif);
}

// A picture's encoded part is kept for the next archive while its file stays as it was; after
// any change the archive and temp hold the files as they are now.
TEST_F(SampleMhtExport, AKeptPartGivesWayToEveryChangeOfItsFile) {
    const std::string sun = "snapshots/3/pictures/2_a_sun set.jpg", part = "temp/3_sun%20set.jpg";
    std::string bytes(1'000'003, '\0');  // longer than the encoder reads at once
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    Put(sun, bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // past the file clock's tick
    auto archive = [&] {
        EXPECT_TRUE(Write_MHT_Archive(App("out.mht").string()));
        return Get("out.mht");
    };
    auto inode = [&](const std::string& rel) {
        struct stat st {};
        ::stat(App(rel).c_str(), &st);
        return st.st_ino;
    };
    auto rewriteInPlace = [&](const std::string& rel, const std::string& with) {
        std::ofstream(App(rel), std::ios::binary | std::ios::trunc) << with;
    };
    const std::string first = archive();
    const auto firstPart = inode(part);
    EXPECT_EQ(archive(), first);
    EXPECT_EQ(inode(part), firstPart) << "an unchanged picture is not encoded again";

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"replaced by a new file",
         [&] {
             bytes += "+";
             Put(sun + ".new", bytes);
             fs::rename(App(sun + ".new"), App(sun));
         }},
        {"rewritten in place, the same size",
         [&] {
             bytes[7] ^= 1;
             rewriteInPlace(sun, bytes);
         }},
        {"its encoded part written into through temp",
         [&] { rewriteInPlace(part, std::string(Base64Lines(bytes).size(), 'A')); }},
        {"the kept parts removed", [&] { fs::remove_all(App(".archive-parts")); }},
        // Last: its stamp stays ahead of the clock, so no later part of this file is kept.
        {"rewritten again within the clock tick of a read",
         [&] {
             bytes[9] ^= 1;
             rewriteInPlace(sun, bytes);
             // The stamp a read in the same tick sees, however late a loaded machine runs it.
             const auto written = fs::file_time_type::clock::now() + std::chrono::hours(1);
             fs::last_write_time(App(sun), written);
             archive();
             bytes[11] ^= 1;
             rewriteInPlace(sun, bytes);
             fs::last_write_time(App(sun), written);  // the stamp cannot tell
         }},
    };
    for (const auto& [what, change] : changes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        archive();  // the part as the file now stands is kept
        change();
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"my%20wall.gif", WallBytes},
            {"x.jpg", XBytes},
            {"sun%20set.jpg", bytes},
            {"transparent.gif", TransparentGif}};
        // Compared whole: a megabyte part in a failure message helps no one.
        EXPECT_TRUE(Parts(archive()) == expected) << what;
        EXPECT_TRUE(Get(part) == Base64Lines(bytes)) << what;
    }
}

TEST_F(SampleMhtExport, AnArchiveWrittenInTheBackgroundIsTheSameAndAFailureIsSaidOnce) {
    Start_MHT_Archive(App("_output.mht").string());
    EXPECT_TRUE(Finish_MHT_Archive());
    EXPECT_EQ(Get("_output.mht"), Golden("sample_archive.mht"));
    EXPECT_EQ(DecodeBase64(Get("temp/3_sun%20set.jpg")), SunBytes);

    Start_MHT_Archive(App("no such folder/x.mht").string());
    Start_MHT_Archive(App("_output.mht").string());  // waits for the one under way
    EXPECT_FALSE(Finish_MHT_Archive());
    EXPECT_TRUE(Finish_MHT_Archive());
    EXPECT_EQ(Get("_output.mht"), Golden("sample_archive.mht"));
}

// The process ends right after the archive was started, as the program ends once its browser
// engine is loaded (quick_exit) or before (exit): the archive lands whole first, with its
// parts in temp, and no scratch file stays beside it.
TEST_F(SampleMhtExport, AProcessEndingWhileTheArchiveIsWrittenWaitsForIt) {
    std::string big(4 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    Put("snapshots/3/pictures/2_a_sun set.jpg", big);
    const std::vector<std::pair<std::string, void (*)(int)>> ends = {{"quick_exit", std::quick_exit},
                                                                     {"exit", std::exit}};
    GTEST_FLAG_SET(death_test_style, "fast");  // the child is this process as it stands
    for (const auto& [how, end] : ends) {
        fs::remove_all(App("temp"));
        fs::remove(App("_output.mht"));
        EXPECT_EXIT(
            {
                Start_MHT_Archive(App("_output.mht").string());
                end(0);
            },
            ::testing::ExitedWithCode(0), "")
            << how;
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"my%20wall.gif", WallBytes},
            {"x.jpg", XBytes},
            {"sun%20set.jpg", big},
            {"transparent.gif", TransparentGif}};
        EXPECT_TRUE(Parts(Get("_output.mht")) == expected) << how;
        EXPECT_TRUE(DecodeBase64(Get("temp/3_sun%20set.jpg")) == big) << how;
        for (const auto& entry : fs::directory_iterator(App()))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvo-"))
                << how << ": " << entry.path();
    }
}

TEST_F(MhtExport, LargePicturesRoundTripAndOddNamesMatchTheirReferences) {
    S().UndoIndex = 8;
    std::string big;
    for (int i = 0; i < 100000; ++i) big += static_cast<char>((i * 131 + i / 7) & 0xFF);
    Put("snapshots/8/pictures.txt", "1,0,0,15,15\r\n2,15,0,15,15\r\n3,30,0,15,15\r\n");
    Put("snapshots/8/pictures/1_a_big one.bmp", big);
    Put("snapshots/8/pictures/2_n_100%.gif", "percent");
    Put("snapshots/8/pictures/3_a_(x).png", "");  // an empty file is an empty part
    Put("snapshots/8/wallpaper/it's.jpg", "wall");
    ASSERT_TRUE(Write_MHT_Archive(App("out.mht").string()));
    const std::string archive = Get("out.mht");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"it%27s.jpg", "wall"}, {"big%20one.bmp", big}, {"100%25.gif", "percent"}, {"%28x%29.png", ""}};
    EXPECT_EQ(Parts(archive), expected);
    for (const auto& [name, bytes] : expected)
        EXPECT_NE(archive.find("cid:" + name + (name == "it%27s.jpg" ? "'" : ")")), std::string::npos)
            << name;
    EXPECT_NE(archive.find("Content-Type: image/bmp\r\n"), std::string::npos);
    // Every encoded line is at most 76 characters.
    const auto from = archive.find("Content-Location: file://big%20one.bmp");
    const auto to = archive.find("------=_NextPart_message", from);
    std::size_t pos = archive.find("\r\n\r\n", from) + 4;
    while (pos < to - 2) {
        const auto end = archive.find("\r\n", pos);
        EXPECT_LE(end - pos, 76u);
        pos = end + 2;
    }
}

TEST_F(MhtExport, PicturesWithTheSameOwnNameTravelAsDistinctParts) {
    S().UndoIndex = 6;
    Put("snapshots/6/wallpaper/Logo.gif", "the wallpaper");
    Put("snapshots/6/pictures.txt", "1,0,0,15,15\r\n2,15,0,15,15\r\n");
    Put("snapshots/6/pictures/1_a_logo.gif", "first logo");
    Put("snapshots/6/pictures/2_n_logo.gif", "second logo");
    ASSERT_TRUE(Write_MHT_Archive(App("out.mht").string()));
    const std::string archive = Get("out.mht");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Logo.gif", "the wallpaper"}, {"logo_2.gif", "first logo"}, {"logo_3.gif", "second logo"}};
    EXPECT_EQ(Parts(archive), expected);
    for (const char* ref : {"background='cid:Logo.gif'", "url(cid:logo_2.gif)", "url(cid:logo_3.gif)"})
        EXPECT_NE(archive.find(ref), std::string::npos) << ref;
}

TEST_F(MhtExport, AWallpaperNamedLikeTheHotspotPictureTravelsUnderAnotherName) {
    S().UndoIndex = 6;
    Put("transparent.gif", "the hotspot picture");
    Put("snapshots/6/wallpaper/transparent.gif", "the wallpaper");
    Put("snapshots/6/pictures.txt", "1,0,0,15,15\r\n");
    Put("snapshots/6/pictures/1_a_transparent_2.gif", "a picture");
    Put("snapshots/6/hotspots.txt", "1,0,0,15,15\r\n");
    Put("snapshots/6/hotspots/1.txt", "\"same browser\",\"a.htm\"\r\n");
    ASSERT_TRUE(Write_MHT_Archive(App("out.mht").string()));
    const std::string archive = Get("out.mht");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"transparent_3.gif", "the wallpaper"},
        {"transparent_2.gif", "a picture"},
        {"transparent.gif", "the hotspot picture"}};
    EXPECT_EQ(Parts(archive), expected);
    for (const char* ref :
         {"background='cid:transparent_3.gif'", "url(cid:transparent_2.gif)", "SRC='cid:transparent.gif'"})
        EXPECT_NE(archive.find(ref), std::string::npos) << ref;
}

TEST_F(MhtExport, AMissingHotspotPictureTravelsWithoutAPartAndTheExportEnds) {
    S().UndoIndex = 9;  // App.Path holds no transparent.gif in this area
    Put("snapshots/9/hotspots.txt", "1,0,0,15,15\r\n2,0,0,15,15\r\n");
    Put("snapshots/9/hotspots/1.txt", "\"same browser\",\"a.htm\"\r\n");
    Put("snapshots/9/hotspots/2.txt", "\"popup\",\"b.htm\",0,0,0,0,0,0,0,\"0\",\"0\",\"300\",\"300\"\r\n");
    Put("temp/1_old.gif", "left from the last export");
    ASSERT_TRUE(Write_MHT_Archive(App("out.mht").string()));
    const std::string archive = Get("out.mht");
    EXPECT_TRUE(Parts(archive).empty());
    EXPECT_FALSE(fs::exists(App("temp/1_old.gif")));
    EXPECT_NE(archive.find("SRC='cid:transparent.gif'"), std::string::npos);
    EXPECT_NE(archive.find("popup('b.htm'"), std::string::npos);
    EXPECT_TRUE(archive.ends_with("// -->\r\n\r\n------=_NextPart_message--\r\n"));
}

// The text's HTML is the user's own: lines beginning like the ends of its block or of the page
// stay in it, in the page and in the archive, and the block ends at the writer's "</div>".
TEST_F(MhtExport, TextLinesStartingLikeTheEndsOfItsBlockKeepTheWholeText) {
    S().UndoIndex = 2;
    Put("snapshots/2/texts.txt", "1,0,0,15,15\r\n");
    Put("snapshots/2/RTFs/1.htm",
        "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n<BODY>\r\n<P>kept</P>\r\n"
        "</DIV> in it\r\n</body> in it<br>\r\n<P>kept too</P>\r\n</BODY>\r\n</HTML>\r\n");
    Put("snapshots/2/RTFs/1.rtf", "{\\rtf1 kept}\r\n");
    ASSERT_TRUE(Write_MHT_Archive(App("out.mht").string()));
    const std::string html =
        Crlf({"<P>kept</P>", "</DIV> in it", "</body> in it<br>", "<P>kept too</P>", "</div>"});
    EXPECT_NE(Get("_output.htm").find(html + Crlf({"", "<!--"})), std::string::npos);
    EXPECT_NE(Get("out.mht").find(html + Crlf({"<!--", "{\\rtf1 kept}", "// -->", "</body>"})),
              std::string::npos);
}

TEST(Base64, MatchesCoreutilsLineByLine) {
    const test::TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    const fs::path folder = temp.path();
    // Sizes around the 57-byte line and the 3-byte group, every byte value.
    for (std::size_t size : {0u, 1u, 2u, 3u, 56u, 57u, 58u, 114u, 1000u}) {
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
        const std::string ours = Base64Lines(bytes);
        const std::string path = (folder / "in.bin").string();
        WriteBytes(path, bytes);
        std::string reference;
        if (FILE* p = popen(("base64 -w 76 '" + path + "'").c_str(), "r")) {
            char buf[4096];
            for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) reference.append(buf, n);
            pclose(p);
        }
        std::string crlf;
        for (char c : reference) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_EQ(ours, crlf) << size;
        EXPECT_EQ(DecodeBase64(ours), bytes) << size;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace kelvo::output::testing

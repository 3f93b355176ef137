// The one rule for the names the program gives files from outside: names that fit, that move only
// to stay clear of another, one per source, never over a name taken; copies kept aside that never
// replace one another.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "shared/file_names.h"
#include "shared/file_ops.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

const std::string Long(std::size_t n, char c = 'a') { return std::string(n, c); }
// "é" is two bytes in UTF-8.
const std::string E = "\xC3\xA9";

TEST(FileNames, FittedNames) {
    struct Case {
        const char* what;
        std::string name;
        std::size_t limit;
        std::string fitted;
    } cases[] = {
        {"short, as it stands", "caf" + E + ".bmp", MaxOwnNameBytes, "caf" + E + ".bmp"},
        {"exactly the limit", Long(244) + ".bmp", MaxOwnNameBytes, Long(244) + ".bmp"},
        {"a byte over: the stem loses it", Long(245) + ".bmp", MaxOwnNameBytes, Long(244) + ".bmp"},
        {"the longest legal name", Long(251) + ".bmp", MaxOwnNameBytes, Long(244) + ".bmp"},
        {"the cut falls in a character: all of it goes", Long(243) + E + "x.bmp", MaxOwnNameBytes,
         Long(243) + ".bmp"},
        {"two extensions: the last is kept", Long(250) + ".bmp.part", MaxOwnNameBytes, Long(243) + ".part"},
        {"no extension: cut at the end", Long(300), MaxOwnNameBytes, Long(248)},
        {"a leading dot is no extension", "." + Long(300), MaxOwnNameBytes, "." + Long(247)},
        {"an extension too long to be one", "a." + Long(300), MaxOwnNameBytes, "a." + Long(246)},
        {"a limit of the caller's", Long(300) + ".mht", MaxFileNameBytes, Long(251) + ".mht"},
    };
    for (const auto& c : cases) {
        const std::string fitted = FittedFileName(c.name, c.limit);
        EXPECT_EQ(fitted, c.fitted) << c.what;
        EXPECT_LE(fitted.size(), c.limit) << c.what;
    }
}

TEST(FileNames, FreeNames) {
    const std::set<std::string> taken = {
        "a.bmp",  "a_2.bmp", "logo", Long(244) + ".bmp", Long(242) + "_2.bmp", "_output_not_loaded.mht",
        "x_.bmp", "x__2.bmp"};
    const auto isTaken = [&](const std::string& n) { return taken.count(n) > 0; };
    struct Case {
        const char* what;
        std::string wanted, given;
    } cases[] = {
        {"free: as it is", "b.bmp", "b.bmp"},
        {"taken twice: the third", "a.bmp", "a_3.bmp"},
        {"no extension", "logo", "logo_2"},
        {"long and taken: cut further for the number", Long(251) + ".bmp", Long(242) + "_3.bmp"},
        {"a kept copy", "_output_not_loaded.mht", "_output_not_loaded_2.mht"},
        {"two control characters made one name", "x_.bmp", "x__3.bmp"},
        {"a scratch file's name is never given", ".kelvo-12-3.tmp", ".kelvo-12-3_2.tmp"},
    };
    for (const auto& c : cases) {
        const std::string given = FreeFileName(c.wanted, isTaken);
        EXPECT_EQ(given, c.given) << c.what;
        EXPECT_LE(given.size(), MaxOwnNameBytes) << c.what;
    }
}

// Each source its own name, the same one every time it is asked for, clear of whatever stands in
// the folder.
TEST(FileNames, OneNamePerSourceClearOfTheFolder) {
    test::TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir / "mine.bmp", "the user's"));
    ASSERT_TRUE(MkDir(dir / "pics.bmp"));
    fs::create_symlink(dir / "nowhere", dir / "link.bmp");
    FolderNames names(dir.path());
    struct Case {
        std::string source, wanted, given;
    } cases[] = {
        {"caf\xE9.bmp", "caf" + E + ".bmp", "caf" + E + ".bmp"},
        {"caf" + E + ".bmp", "caf" + E + ".bmp", "caf" + E + "_2.bmp"},
        {"caf\xE9.bmp", "caf" + E + ".bmp", "caf" + E + ".bmp"},  // asked again
        {"x\x01.bmp", "x_.bmp", "x_.bmp"},
        {"x\x02.bmp", "x_.bmp", "x__2.bmp"},
        {"mine.bmp", "mine.bmp", "mine_2.bmp"},
        {"pics.bmp", "pics.bmp", "pics_2.bmp"},
        {"link.bmp", "link.bmp", "link_2.bmp"},
        {Long(253), Long(253), Long(248)},
    };
    for (const auto& c : cases) EXPECT_EQ(names.NameOf(c.source, c.wanted), c.given) << c.source;
    EXPECT_EQ(names.Given("x\x02.bmp"), "x__2.bmp");
    EXPECT_EQ(names.Given("never named"), std::nullopt);
    names.Forget();
    EXPECT_EQ(names.Given("x\x02.bmp"), std::nullopt);
    EXPECT_EQ(names.NameOf("caf" + E + ".bmp", "caf" + E + ".bmp"), "caf" + E + ".bmp");
    EXPECT_EQ(ReadWholeFile(dir / "mine.bmp"), "the user's");
}

// Many names wanted alike, clear of a set that grows with each: every clash is tried once, so the
// tries grow with the names, not with their square; a folder's names go on where the last stopped.
TEST(FileNames, NamesThatClashCostATryEach) {
    constexpr int Before = 4000, Wanted = 2000;
    std::set<std::string> taken;
    for (int n = 2; n <= Before; ++n) taken.insert("a_" + std::to_string(n) + ".bmp");
    taken.insert("a.bmp");
    long long tries = 0;
    const auto isTaken = [&](const std::string& n) {
        ++tries;
        return taken.count(n) > 0;
    };
    NameSuffixes tried;
    for (int k = 1; k <= Wanted; ++k) {
        const std::string given = FreeFileName("a.bmp", isTaken, MaxOwnNameBytes, &tried);
        ASSERT_EQ(given, "a_" + std::to_string(Before + k) + ".bmp");
        taken.insert(given);
    }
    EXPECT_LE(tries, Before + 3 * Wanted);

    test::TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir / "p.gif", "the user's"));
    ASSERT_TRUE(WriteWholeFile(dir / "p_2.gif", "the user's"));
    FolderNames names(dir.path());
    EXPECT_EQ(names.NameOf("one", "p.gif"), "p_3.gif");
    // A name once found taken is not tried again, though it went meanwhile.
    fs::remove(dir / "p_2.gif");
    EXPECT_EQ(names.NameOf("two", "p.gif"), "p_4.gif");
    names.Forget();
    EXPECT_EQ(names.NameOf("two", "p.gif"), "p_2.gif");
}

// A name holding a NUL would name another file (it ends there for the system): no name is given,
// nothing is moved, and the call returns.
TEST(FileNames, ANameHoldingANulIsRefused) {
    test::TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir / "a", "the user's"));
    ASSERT_TRUE(WriteWholeFile(dir / "kept", "kept"));
    const std::string nul("a\0.bmp", 6);
    EXPECT_EQ(FreeFileName(nul, [](const std::string&) { return false; }), "");
    EXPECT_EQ(FreeNameIn(dir.path(), nul), "");
    FolderNames names(dir.path());
    EXPECT_EQ(names.NameOf("source", nul), "");
    EXPECT_EQ(names.Given("source"), std::nullopt);
    std::error_code error;
    EXPECT_EQ(MoveAside(dir / "kept", dir.path(), nul, error), std::nullopt);
    EXPECT_EQ(error, std::errc::invalid_argument);
    EXPECT_EQ(ReadWholeFile(dir / "kept"), "kept");
    EXPECT_EQ(ReadWholeFile(dir / "a"), "the user's");
}

// A copy kept aside takes the first free name, however many are kept before it, and never
// replaces one.
TEST(FileNames, CopiesKeptAsideNeverReplaceOneAnother) {
    test::TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir / "_output_not_loaded.mht", "first"));
    for (int n = 2; n <= 999; ++n)
        ASSERT_TRUE(
            WriteWholeFile(dir / ("_output_not_loaded_" + std::to_string(n) + ".mht"), std::to_string(n)));
    ASSERT_TRUE(WriteWholeFile(dir / "_output.mht", "the page"));
    std::error_code error;
    const auto kept = MoveAside(dir / "_output.mht", dir.path(), "_output_not_loaded.mht", error);
    ASSERT_TRUE(kept) << error.message();
    EXPECT_EQ(*kept, dir / "_output_not_loaded_1000.mht");
    EXPECT_EQ(ReadWholeFile(*kept), "the page");
    EXPECT_EQ(ReadWholeFile(dir / "_output_not_loaded_999.mht"), "999");
    EXPECT_FALSE(fs::exists(dir / "_output.mht"));

    // A rename onto a name taken fails and leaves both as they were.
    ASSERT_TRUE(WriteWholeFile(dir / "a", "A"));
    EXPECT_FALSE(RenameWithoutReplacing(dir / "a", dir / "_output_not_loaded.mht", error));
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(ReadWholeFile(dir / "a"), "A");
    EXPECT_EQ(ReadWholeFile(dir / "_output_not_loaded.mht"), "first");
}

}  // namespace
}  // namespace kelvo

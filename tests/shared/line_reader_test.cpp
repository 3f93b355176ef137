// Line Input: CR LF or a lone CR ends a line; a lone LF stays in the line.

#include <gtest/gtest.h>

#include "shared/file_ops.h"
#include "shared/line_reader.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

using Lines = std::vector<std::string>;

TEST(LineReader, LineEnds) {
    struct Case {
        std::string bytes;
        Lines vb;          // Line Input
        Lines lfEndsLine;  // with a lone LF ending a line as well
    } cases[] = {
        {"", {}, {}},
        {"\r\n", {""}, {""}},
        {"a\r\n\r\n", {"a", ""}, {"a", ""}},
        {"one\r\ntwo\r\n", {"one", "two"}, {"one", "two"}},
        {"one\rtwo\r", {"one", "two"}, {"one", "two"}},
        {"one\ntwo\n", {"one\ntwo\n"}, {"one", "two"}},
        {"a\r\nlast", {"a", "last"}, {"a", "last"}},
        {"a\n\r\nb", {"a\n", "b"}, {"a", "", "b"}},
        {"\r\r\n", {"", ""}, {"", ""}},
        {std::string("x\0\xe9\r\n", 5), {std::string("x\0\xe9", 3)}, {std::string("x\0\xe9", 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(SplitLines(c.bytes), c.vb);
        EXPECT_EQ(SplitLines(c.bytes, true), c.lfEndsLine);
    }
}

TEST(LineReader, ReadsAFileUntilItsEnd) {
    test::TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir / "DirInUse_pictures.txt", "/home/u/My Pictures\r\n"));
    auto r = LineReader::Open(dir / "DirInUse_pictures.txt");
    ASSERT_TRUE(r);
    std::string line;
    EXPECT_FALSE(r->AtEnd());
    ASSERT_TRUE(r->Next(line));
    EXPECT_EQ(line, "/home/u/My Pictures");
    EXPECT_TRUE(r->AtEnd());
    EXPECT_FALSE(r->Next(line));  // past the end: fails, never loops
    EXPECT_FALSE(LineReader::Open(dir / "missing.txt"));
}

}  // namespace
}  // namespace kelvo

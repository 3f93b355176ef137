// Record files: what Write # puts in them and what Input # takes out.

#include <gtest/gtest.h>

#include "shared/record_file.h"
#include "support/temp_dir.h"

namespace kelvo {
namespace {

TEST(RecordFile, PictureSaveOptionsRoundTrip) {
    // The design settings: JPG checked, quality 50, not progressive.
    const std::string expected = "#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n50\r\n0\r\n";
    VbWriter w;
    w.Write({true}).Write({false}).Write({false}).Write({false}).Write({int32_t{50}}).Write({int16_t{0}});
    EXPECT_EQ(w.bytes(), expected);

    test::TempDir dir;
    ASSERT_TRUE(w.SaveTo(dir / "bmp_save_options.txt"));
    auto r = RecordReader::Open(dir / "bmp_save_options.txt");
    ASSERT_TRUE(r);
    bool jpg = false, gif = true, png = true, bmp = true;
    int32_t quality = 0;
    int16_t progressive = 9;
    EXPECT_TRUE(r->ReadBoolean(jpg) && r->ReadBoolean(gif) && r->ReadBoolean(png) && r->ReadBoolean(bmp) &&
                r->ReadLong(quality) && r->ReadInteger(progressive));
    EXPECT_TRUE(jpg);
    EXPECT_FALSE(gif || png || bmp);
    EXPECT_EQ(quality, 50);
    EXPECT_EQ(progressive, 0);
    EXPECT_TRUE(r->AtEnd());
}

TEST(RecordFile, FiveItemsLeaveTheSixthReadFailing) {
    RecordReader r("#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n50\r\n");
    bool b;
    int32_t q;
    int16_t p = 7;
    ASSERT_TRUE(r.ReadBoolean(b) && r.ReadBoolean(b) && r.ReadBoolean(b) && r.ReadBoolean(b));
    ASSERT_TRUE(r.ReadLong(q));
    EXPECT_FALSE(r.ReadInteger(p));
    EXPECT_EQ(p, 7);  // left alone for the caller's default
}

TEST(RecordFile, MarqueeReadAsTextKeepsBooleanTokensRaw) {
    // Coloured marquee in red: the activation reads all seven items as text.
    const std::string bytes = "#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n255\r\n";
    VbWriter w;
    for (bool b : {false, false, true, false, false, true}) w.Write({b});
    w.Write({int32_t{255}});
    ASSERT_EQ(w.bytes(), bytes);

    RecordReader r(bytes);
    std::vector<std::string> items(7);
    for (auto& s : items) ASSERT_TRUE(r.ReadString(s));
    EXPECT_EQ(items, (std::vector<std::string>{"#FALSE#", "#FALSE#", "#TRUE#", "#FALSE#", "#FALSE#", "#TRUE#",
                                               "255"}));
}

TEST(RecordFile, ElementListRecordRoundTrip) {
    const std::string line = "3,1200,480,2400,1500\r\n";
    int16_t index = 3;
    float left = 1200, top = 480, width = 2400, height = 1500;
    EXPECT_EQ(WriteRecord({index, left, top, width, height}), line);

    RecordReader r(line + "-15,-30,45,45,60\r\n");
    int16_t i;
    double g[4];
    ASSERT_TRUE(r.ReadInteger(i) && r.ReadDouble(g[0]) && r.ReadDouble(g[1]) && r.ReadDouble(g[2]) &&
                r.ReadDouble(g[3]));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(g[0], 1200);
    EXPECT_EQ(g[3], 1500);
    ASSERT_TRUE(r.ReadInteger(i) && r.ReadDouble(g[0]) && r.ReadDouble(g[1]));
    EXPECT_EQ(i, -15);
    EXPECT_EQ(g[1], 45);
}

TEST(RecordFile, HotspotLinkRecords) {
    // The record the canvas writes for a new hotspot, then a popup record.
    EXPECT_EQ(WriteRecord({"same browser", ""}), "\"same browser\",\"\"\r\n");
    const std::string popup =
        "\"popup\",\"www.example.com/a b.htm\",1,0,0,0,0,1,1,\"0\",\"0\",\"300\",\"300\"\r\n";
    EXPECT_EQ(WriteRecord({"popup", "www.example.com/a b.htm", 1, 0, 0, 0, 0, 1, 1, "0", "0", "300", "300"}),
              popup);

    // The page writer's reading: kind and link as strings, the flags as numbers, four texts.
    RecordReader r(popup);
    std::string kindText, link;
    ASSERT_TRUE(r.ReadString(kindText) && r.ReadString(link));
    EXPECT_EQ(kindText, "popup");
    EXPECT_EQ(link, "www.example.com/a b.htm");
    int16_t flags[7];
    for (auto& f : flags) ASSERT_TRUE(r.ReadInteger(f));
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[6], 1);
    std::string texts[4];
    for (auto& t : texts) ASSERT_TRUE(r.ReadString(t));
    EXPECT_EQ(texts[2], "300");
    EXPECT_TRUE(r.AtEnd());
}

TEST(RecordFile, RichTextOptionsWithNullAndFractions) {
    // A mixed bold selection at the last commit leaves #NULL# as item 4.
    const std::string bytes =
        "\"Times New Roman\"\r\n8.25\r\n255\r\n#NULL#\r\n#FALSE#\r\n#TRUE#\r\n#FALSE#\r\n16777215\r\n2\r\n";
    VbWriter w;
    w.Write({"Times New Roman"}).Write({8.25f}).Write({255}).Write({RecordItem::Null()});
    w.Write({false}).Write({true}).Write({false}).Write({int32_t{16777215}}).Write({2});
    ASSERT_EQ(w.bytes(), bytes);

    RecordReader r(bytes);
    std::string font;
    double size = 0;
    int32_t colour = 0;
    bool bold = true;
    ASSERT_TRUE(r.ReadString(font) && r.ReadDouble(size) && r.ReadLong(colour));
    EXPECT_EQ(font, "Times New Roman");
    EXPECT_EQ(size, 8.25);
    EXPECT_FALSE(r.ReadBoolean(bold));  // Null cannot go into a Boolean
    EXPECT_TRUE(bold);
    bool italic = true;
    EXPECT_TRUE(r.ReadBoolean(italic));  // the failed item was consumed
    EXPECT_FALSE(italic);
}

TEST(RecordFile, PageReaderHotspotListBlock) {
    // One item per line; the block ends in two empty lines that read as empty texts.
    const std::string bytes =
        "1\r\n\"8\"\r\n\"16\"\r\n\"160\"\r\n\"100\"\r\n\"4\"\r\n\"page2.htm\"\r\n"
        "1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n\"10\"\r\n\"20\"\r\n\"300\"\r\n\"200\"\r\n\r\n\r\n";
    VbWriter w;
    w.Write({1});
    for (const char* s : {"8", "16", "160", "100", "4", "page2.htm"}) w.Write({s});
    for (int f : {1, 0, 0, 0, 0, 1, 1}) w.Write({f});
    for (const char* s : {"10", "20", "300", "200"}) w.Write({s});
    w.Print("").Print("");
    ASSERT_EQ(w.bytes(), bytes);

    RecordReader r(bytes);
    int16_t n;
    ASSERT_TRUE(r.ReadInteger(n));
    EXPECT_EQ(n, 1);
    std::string s;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(r.ReadString(s));
    EXPECT_EQ(s, "page2.htm");
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(r.ReadInteger(n));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(r.ReadString(s));
    EXPECT_EQ(s, "200");
    std::string e1 = "x", e2 = "x";
    ASSERT_TRUE(r.ReadString(e1) && r.ReadString(e2));
    EXPECT_EQ(e1, "");
    EXPECT_EQ(e2, "");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.ReadString(s));
}

TEST(RecordFile, NumbersAsWriteWritesThem) {
    struct Case {
        RecordItem item;
        const char* text;
    } cases[] = {
        {1.5f, "1.5"},          {-1, "-1"},
        {0.25, "0.25"},         {8.25f, "8.25"},
        {1200.f, "1200"},       {0.1f, "0.1"},
        {-0.5f, "-0.5"},        {1.0 / 3, "0.333333333333333"},
        {1.f / 3, "0.3333333"}, {16777215, "16777215"},
        {1e20, "1E+20"},        {0.0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.item.written(), c.text);
}

// Each typed read against each kind of item: which succeed, and with what.
TEST(RecordFile, TypedReadsFailOnTheWrongKind) {
    enum Read { Str, Num, Int, Bool };
    struct Case {
        const char* bytes;
        Read read;
        bool ok;
        const char* value;  // the result as text when ok
    } cases[] = {
        {"\"abc\"\r\n", Str, true, "abc"},
        {"\"abc\"\r\n", Num, false, ""},
        {"\"12\"\r\n", Num, false, ""},  // a quoted number is a string
        {"\"abc\"\r\n", Bool, false, ""},
        {"#TRUE#\r\n", Str, true, "#TRUE#"},
        {"#TRUE#\r\n", Bool, true, "1"},
        {"#FALSE#\r\n", Bool, true, "0"},
        {"#TRUE#\r\n", Num, false, ""},
        {"#NULL#\r\n", Str, false, ""},
        {"#NULL#\r\n", Num, false, ""},
        {"#NULL#\r\n", Bool, false, ""},
        {"12abc\r\n", Num, false, ""},
        {"12abc\r\n", Str, true, "12abc"},
        {"  42  ,7\r\n", Int, true, "42"},
        {"2.5\r\n", Int, true, "2"},  // halves to even
        {"3.5\r\n", Int, true, "4"},
        {"-2.5\r\n", Int, true, "-2"},
        {"40000\r\n", Int, false, ""},  // overflow
        {"&HFF\r\n", Int, true, "255"},
        {"1E3\r\n", Int, true, "1000"},
        {"\r\n", Str, true, ""},  // an empty line is an empty item
        {"\r\n", Num, true, "0"},
        {"\r\n", Bool, true, "0"},
        {"", Str, false, ""},  // nothing left
        {"", Num, false, ""},
        {"", Bool, false, ""},
        {"\"a,b\",1\r\n", Str, true, "a,b"},      // commas inside quotes
        {"\"say \"hi\"\r\n", Str, true, "say "},  // no escaping: the next quote ends it
        {"\"no end", Str, true, "no end"},
        {"x\ry", Str, true, "x"},  // a lone CR ends the item too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("bytes: ") + c.bytes);
        RecordReader r(c.bytes);
        std::string got;
        bool ok = false;
        switch (c.read) {
            case Str: {
                std::string s = "?";
                ok = r.ReadString(s);
                got = s;
                break;
            }
            case Num: {
                double d = -99;
                ok = r.ReadDouble(d);
                got = std::to_string(d);
                break;
            }
            case Int: {
                int16_t i = -99;
                ok = r.ReadInteger(i);
                got = std::to_string(i);
                break;
            }
            case Bool: {
                bool b = false;
                ok = r.ReadBoolean(b);
                got = b ? "1" : "0";
                break;
            }
        }
        EXPECT_EQ(ok, c.ok);
        if (c.ok && c.read != Num) {
            EXPECT_EQ(got, c.value);
        }
        if (c.ok && c.read == Num) {
            EXPECT_EQ(std::stod(got), std::stod(c.value));
        }
    }
}

TEST(RecordFile, FailedReadConsumesItsItem) {
    RecordReader r("\"x\",5,#NULL#,\"last\"\r\n");
    double d = 0;
    EXPECT_FALSE(r.ReadDouble(d));
    EXPECT_TRUE(r.ReadDouble(d));
    EXPECT_EQ(d, 5);
    std::string s;
    EXPECT_FALSE(r.ReadString(s));
    RecordValue v;
    ASSERT_TRUE(r.ReadVariant(v));
    EXPECT_EQ(v.type, RecordValue::Type::String);
    EXPECT_EQ(v.text, "last");
    EXPECT_FALSE(r.ReadVariant(v));
}

TEST(RecordFile, MissingFileCannotBeOpened) {
    test::TempDir dir;
    EXPECT_FALSE(RecordReader::Open(dir / "absent.txt"));
    EXPECT_FALSE(RecordReader::Open(dir.path()));  // a folder is not a file
}

TEST(PrintStatement, LinesAndNumbers) {
    EXPECT_EQ(PrintLine("abc"), "abc\r\n");
    EXPECT_EQ(PrintLine(""), "\r\n");
    // The shift lists: one blank on each side of a positive index.
    EXPECT_EQ(PrintNumber(3), " 3 ");
    EXPECT_EQ(PrintNumber(-2), "-2 ");
    EXPECT_EQ(PrintNumber(12), " 12 ");
}

}  // namespace
}  // namespace kelvo

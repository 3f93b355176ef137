/*
 * Exercises the PNG decoder end to end: each test builds a file with the fixtures, either through
 * libpng or chunk by chunk, writes it into a temporary folder, and drives LoadPNG with a
 * MemoryPictureBox as its target. It then checks the error number, whether the box was drawn, and
 * pixels against libpng's own reading of the same bytes. Two ways of failing are pinned apart: a
 * refused file sets ErrorNumber and OpenPNG returns, while bad data throws DecodeError with its
 * own number and leaves ErrorNumber at 0. Some tests share one decoder across several files to fix
 * which state carries over from file to file (texts, modification time, background colour) and
 * which starts again with each file (the chunk flags).
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "decode_error.h"
#include "load_png.h"
#include "memory_picture_box.h"
#include "png_fixtures.h"
#include "support/temp_dir.h"

namespace kelvo::codecs::testing {
namespace {

// Background colour given to every MemoryPictureBox the tests create.
constexpr uint32_t kBack = 0x00FF00;

// Opens a file into a fresh 40 x 30 box the way every caller of the program drives the decoder.
struct Opened {
    MemoryPictureBox box{40, 30, kBack};
    // Makes the calls in the same order each time and decodes at once. When withBackgroundBox is
    // false the decoder gets no background picture, so it must fill under transparent pixels with
    // one colour. A DecodeError thrown by OpenPNG leaves this constructor, so a caller that
    // expects one catches it around the Opened.
    Opened(LoadPNG& decoder, const std::string& path, bool withBackgroundBox = true) {
        // Every pixel starts as the marker 0xABCDEF, so Untouched can tell whether the decoder
        // wrote anything at all.
        box.Image().pixels.assign(box.Image().pixels.size(), 0xABCDEF);
        decoder.PicBox(&box);
        decoder.SetToBkgrnd(-1, 0, 0);
        decoder.BackgroundPicture(withBackgroundBox ? &box : nullptr);
        decoder.SetAlpha(true);
        decoder.SetTrans(true);
        decoder.OpenPNG(path);
    }
    // True only if every pixel still holds the marker and the box counted no draw. A write of a
    // single pixel fails it, and so does a draw call that changed no pixel.
    bool Untouched() const {
        // The const_cast lets this const member reach Image().
        for (uint32_t p : const_cast<MemoryPictureBox&>(box).Image().pixels)
            if (p != 0xABCDEF) return false;
        return box.draws == 0;
    }
};

// A 4 x 3, 8-bit truecolour file from seed 1. The chunk tests take it apart by position as IHDR,
// IDAT and IEND.
Bytes SmallRgb() {
    PngRecipe s = RandomRecipe(2, 8, 4, 3, 1);
    return WritePng(s);
}

// The chunks of a file, to take apart and put together again.
std::vector<Bytes> Chunks(const Bytes& file) {
    // Each chunk spans 4 length bytes, 4 type bytes, its data and a 4-byte CRC, that is 12 + n
    // bytes. The walk starts after the 8-byte signature and ends once fewer than 12 bytes remain.
    // Example: an IHDR with 13 data bytes covers bytes 8 to 32, so the next chunk starts at 33.
    std::vector<Bytes> out;
    for (size_t p = 8; p + 12 <= file.size();) {
        // The length is big-endian.
        const uint32_t n =
            uint32_t(file[p]) << 24 | uint32_t(file[p + 1]) << 16 | uint32_t(file[p + 2]) << 8 | file[p + 3];
        out.emplace_back(file.begin() + long(p), file.begin() + long(p + 12 + n));
        p += 12 + n;
    }
    return out;
}

// Bytes 4 to 7 of a chunk.
std::string TypeOf(const Bytes& chunk) { return std::string(chunk.begin() + 4, chunk.begin() + 8); }

// Puts the signature in front of the chunks, so any order or selection of chunks makes a file.
Bytes Join(const std::vector<Bytes>& chunks) {
    Bytes f = Signature();
    for (const auto& c : chunks) f.insert(f.end(), c.begin(), c.end());
    return f;
}

// From the cases: error 1 when the signature is wrong or missing or the file cannot be opened, 3
// when the chunk structure, order, length or a CRC is broken, and 4 when there is no IDAT. No case
// may draw.
TEST(PngDecoder, RefusedFilesSetTheirErrorNumberAndDrawNothing) {
    kelvo::test::TempDir folder;
    const Bytes good = SmallRgb();
    const auto chunks = Chunks(good);
    // The good file with every chunk of the given type left out.
    auto without = [&](const std::string& type) {
        std::vector<Bytes> c;
        for (const auto& ch : chunks)
            if (TypeOf(ch) != type) c.push_back(ch);
        return Join(c);
    };
    // The first IDAT chunk, or no bytes if there is none.
    auto idat = [&]() {
        for (const auto& ch : chunks)
            if (TypeOf(ch) == "IDAT") return ch;
        return Bytes{};
    };
    const Bytes ihdr = chunks.front(), iend = chunks.back();
    // The signature (8 bytes), the IHDR's length and type (8) and its 13 data bytes put index 29
    // on the first byte of the IHDR's CRC.
    Bytes badCrc = good;
    badCrc[8 + 8 + 13] ^= 1;  // the IHDR's CRC
    const Bytes idatChunk = idat();
    // The IDAT's data without its 8-byte head and 4-byte CRC. Split in two halves, it fills two
    // IDAT chunks that make one valid stream when they are adjacent.
    const Bytes zlibData(idatChunk.begin() + 8, idatChunk.end() - 4);
    const Bytes half1(zlibData.begin(), zlibData.begin() + long(zlibData.size() / 2));
    const Bytes half2(zlibData.begin() + long(zlibData.size() / 2), zlibData.end());
    // A 16-entry palette image from seed 2, written as IHDR, PLTE, IDAT, IEND.
    PngRecipe paletted = RandomRecipe(3, 8, 4, 3, 2, 16);
    auto palChunks = Chunks(WritePng(paletted));
    std::vector<Bytes> noPlte;
    for (const auto& ch : palChunks)
        if (TypeOf(ch) != "PLTE") noPlte.push_back(ch);
    // Every chunk but PLTE and IEND, then PLTE, then IEND, so the palette follows the image data.
    std::vector<Bytes> plteLate;
    for (const auto& ch : palChunks)
        if (TypeOf(ch) != "PLTE" && TypeOf(ch) != "IEND") plteLate.push_back(ch);
    for (const auto& ch : palChunks)
        if (TypeOf(ch) == "PLTE") plteLate.push_back(ch);
    plteLate.push_back(iend);

    struct Case {
        const char* name;
        Bytes file;
        int error;
    };
    // In the last case, taking bytes 8 to 20 of the 25-byte IHDR drops its head, its CRC and its
    // last data byte, leaving 12 data bytes.
    const Case cases[] = {
        {"empty file", {}, 1},
        {"JPEG bytes named .png", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0}, 1},
        {"shorter than the signature", {137, 80, 78}, 1},
        {"cut inside the last CRC", Bytes(good.begin(), good.end() - 2), 3},
        {"data ending on the last byte", Bytes(good.begin(), good.end() - 4), 3},
        {"no IEND", without("IEND"), 3},
        {"no IDAT", without("IDAT"), 4},
        {"bad CRC", badCrc, 3},
        {"IDAT before IHDR", Join({idat(), ihdr, iend}), 3},
        {"IDAT runs split by another chunk",
         Join({ihdr, Chunk("IDAT", half1), Chunk("tEXt", {'a', 0, 'b'}), Chunk("IDAT", half2), iend}), 3},
        {"palette image without PLTE", Join(noPlte), 3},
        {"PLTE after IDAT", Join(plteLate), 3},
        {"IHDR of 12 bytes", Join({Chunk("IHDR", Bytes(ihdr.begin() + 8, ihdr.end() - 5)), idat(), iend}), 3},
    };
    // Each case gets a fresh decoder, so no error number or text is left over from the case
    // before. The same path is written over each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPNG decoder;
        const std::string path = folder.File("f.png");
        WriteFile(path, c.file);
        Opened o(decoder, path);
        EXPECT_EQ(decoder.ErrorNumber(), c.error);
        EXPECT_TRUE(o.Untouched());
    }
    // A missing file is refused like an unreadable one: error 1, no exception, and the attempt to
    // open it does not create it.
    LoadPNG decoder;
    Opened missing(decoder, folder.File("no such file.png"));
    EXPECT_EQ(decoder.ErrorNumber(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.File("no such file.png"))) << "no file is created";
}

// A chunk whose CRC does not match: an ancillary one is passed over unread and the picture drawn, a
// critical one refuses the file; a passed-over chunk still counts for the chunk order. libpng agrees.
TEST(PngDecoder, DamagedAncillaryChunksArePassedOverAndDamagedCriticalOnesRefused) {
    kelvo::test::TempDir folder;
    // Flips the low bit of the CRC's last byte, leaving the chunk's length, type and data as they
    // were.
    auto damaged = [](Bytes chunk) {
        chunk.back() ^= 1;
        return chunk;
    };
    // The same tEXt twice, the second copy with a wrong CRC. In the first case only the good copy
    // may be read.
    const Bytes text = Chunk("tEXt", {'k', 0, 'v'}), badText = damaged(text);
    const auto rgb = Chunks(SmallRgb());  // IHDR, IDAT, IEND
    const Bytes ihdr = rgb[0], idat = rgb[1], iend = rgb[2];
    const Bytes zlibData(idat.begin() + 8, idat.end() - 4);
    const Bytes half1(zlibData.begin(), zlibData.begin() + long(zlibData.size() / 2));
    const Bytes half2(zlibData.begin() + long(zlibData.size() / 2), zlibData.end());
    const auto paletted = Chunks(WritePng(RandomRecipe(3, 8, 4, 3, 2, 16)));  // IHDR, PLTE, IDAT, IEND
    struct Case {
        const char* name;
        Bytes file;
        int error;         // 0: the picture is drawn
        std::string text;  // the texts read, when drawn
    };
    // Texts are kept as keyword, NUL, value, NUL, so the single good tEXt reads back as the 4
    // bytes "k\0v\0".
    const Case cases[] = {
        {"damaged tEXt before the image data", Join({ihdr, badText, text, idat, iend}), 0, {"k\0v\0", 4}},
        {"damaged tEXt after the image data", Join({ihdr, idat, badText, iend}), 0, ""},
        {"damaged gAMA and private chunk",
         Join({ihdr, damaged(Chunk("gAMA", {0, 0, 0xB1, 0x8F})), damaged(Chunk("prVt", {1, 2})), idat, iend}),
         0, ""},
        {"damaged PLTE", Join({paletted[0], damaged(paletted[1]), paletted[2], paletted[3]}), 3, ""},
        {"damaged IDAT", Join({ihdr, damaged(idat), iend}), 3, ""},
        {"damaged IEND", Join({ihdr, idat, damaged(iend)}), 3, ""},
        {"damaged tEXt before IHDR", Join({badText, ihdr, idat, iend}), 3, ""},
        {"damaged tEXt between image data",
         Join({ihdr, Chunk("IDAT", half1), badText, Chunk("IDAT", half2), iend}), 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPNG decoder;
        const std::string path = folder.File("f.png");
        WriteFile(path, c.file);
        Opened o(decoder, path);
        EXPECT_EQ(decoder.ErrorNumber(), c.error);
        // An accepted file is drawn exactly once, a refused one never.
        EXPECT_EQ(o.box.draws, c.error == 0 ? 1 : 0);
        EXPECT_EQ(decoder.Text(), c.text);
        Rgba oracle;
        // libpng must accept exactly the files that the decoder draws.
        EXPECT_EQ(ReadWithLibpng(c.file, oracle), c.error == 0);
        // The bottom-right pixel of the 4 x 3 image is compared with libpng on its low 24 bits
        // only.
        if (c.error == 0 && o.box.draws == 1) {
            const uint8_t* p = oracle.At(3, 2);
            EXPECT_EQ(o.box.Pixel(3, 2) & 0xFFFFFF, uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
}

// Unlike refused files, these throw DecodeError. Its Number is checked, while ErrorNumber and the
// box stay as they were.
TEST(PngDecoder, BadDataRaisesAnErrorAndDrawsNothing) {
    kelvo::test::TempDir folder;
    const Bytes good = SmallRgb();
    auto chunks = Chunks(good);
    // A file made of one IHDR from header, one IDAT holding zlibStream, and the good file's IEND.
    auto withIdat = [&](const Bytes& zlibStream, const Bytes& header) {
        std::vector<Bytes> c = {Chunk("IHDR", header), Chunk("IDAT", zlibStream), chunks.back()};
        return Join(c);
    };
    // Each row of a 4 x 3, 8-bit truecolour image is 1 filter byte + 4 x 3 = 13 bytes, so 3 rows
    // make the 39 zero bytes below.
    const Bytes rgbHeader = Ihdr(4, 3, 8, 2);
    Bytes rows(3 * 13, 0);
    const Bytes stream = ZlibCompress(rows);
    Bytes badAdler = stream;
    // The last byte of a zlib stream belongs to its Adler-32, so flipping a bit there breaks only
    // the checksum.
    badAdler.back() ^= 0x40;
    Bytes badHeader = stream;
    // 0x789C is 31 x 996, and flipping the low bit of the second byte makes the header fail the
    // multiple-of-31 check.
    badHeader[1] ^= 1;
    Bytes dictionary = stream;
    dictionary[1] = 0xBB;  // FDICT set; 0x78BB is a multiple of 31
    ASSERT_EQ((0x78 * 256 + 0xBB) % 31, 0);
    Bytes cut = stream;
    // Cutting 7 bytes removes the 4-byte Adler-32 and 3 more, so the deflate data itself ends
    // early.
    cut.resize(cut.size() - 7);
    struct Case {
        const char* name;
        Bytes file;
        int number;
    };
    // The first case asks for 100000 x 100000 RGBA pixels at 4 bytes each, about 4 x 10^10 bytes.
    // The "fewer rows" case gives 2 rows of 13 bytes for a 3-row image.
    const Case cases[] = {
        {"100000 x 100000 pixels", withIdat(stream, Ihdr(100000, 100000, 8, 6)), kErrOutOfMemory},
        {"width above 2^31 - 1", withIdat(stream, Ihdr(0x80000001u, 3, 8, 2)), kErrInvalidCall},
        {"width 0", withIdat(stream, Ihdr(0, 3, 8, 2)), kErrInvalidCall},
        {"colour type 5", withIdat(stream, Ihdr(4, 3, 8, 5)), kErrInvalidCall},
        {"bit depth 3 in grey", withIdat(stream, Ihdr(4, 3, 3, 0)), kErrInvalidCall},
        {"bit depth 4 in truecolour", withIdat(stream, Ihdr(4, 3, 4, 2)), kErrInvalidCall},
        {"interlace method 2", withIdat(stream, Ihdr(4, 3, 8, 2, 2)), kErrInvalidCall},
        {"bad zlib header", withIdat(badHeader, rgbHeader), kErrInvalidCall},
        {"preset dictionary", withIdat(dictionary, rgbHeader), kErrInvalidCall},
        {"bad Adler-32", withIdat(badAdler, rgbHeader), kErrInvalidCall},
        {"stream cut short", withIdat(cut, rgbHeader), kErrSubscript},
        {"fewer rows than the image", withIdat(ZlibCompress(Bytes(2 * 13, 0)), rgbHeader), kErrSubscript},
        {"two-byte image data", withIdat({0x78, 0x9C}, rgbHeader), kErrSubscript},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPNG decoder;
        const std::string path = folder.File("f.png");
        WriteFile(path, c.file);
        // A 5 x 5 box filled with the marker, so that any write would show at pixel 0,0.
        MemoryPictureBox box(5, 5, kBack);
        box.Image().pixels.assign(box.Image().pixels.size(), 0xABCDEF);
        decoder.PicBox(&box);
        decoder.BackgroundPicture(&box);
        decoder.SetToBkgrnd(-1, 0, 0);
        // Every case must throw. Getting back from OpenPNG counts as a failure.
        try {
            decoder.OpenPNG(path);
            ADD_FAILURE() << "no error raised";
        } catch (const DecodeError& e) {
            EXPECT_EQ(e.Number(), c.number);
        }
        EXPECT_EQ(box.draws, 0);
        EXPECT_EQ(box.Pixel(0, 0), 0xABCDEFu);
        // A thrown error leaves the fresh decoder's ErrorNumber at 0.
        EXPECT_EQ(decoder.ErrorNumber(), 0);
    }
}

TEST(PngDecoder, TreeFailureInImageDataShowsTheMessage) {
    kelvo::test::TempDir folder;
    // zlib header, then a dynamic block whose first code length is a repeat (16).
    Bytes stream = {0x78, 0x9C, 0x05, 0xE0, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // A repeat code (16) has no earlier length to repeat, so building the code-length tree fails
    // inside the image data.
    stream[2] = 0x05 | 0;  // BFINAL 1, BTYPE 2, HLIT 0 (bits 3..7 zero)
    const Bytes file =
        Concat({Signature(), Chunk("IHDR", Ihdr(2, 2, 8, 0)), Chunk("IDAT", stream), Chunk("IEND", {})});
    const std::string path = folder.File("t.png");
    WriteFile(path, file);
    LoadPNG decoder;
    std::vector<std::string> shown;
    // Messages are collected here instead of being shown, so the test can check their exact
    // wording.
    decoder.SetMessageBox([&](const std::string& m) { shown.push_back(m); });
    MemoryPictureBox box(5, 5, kBack);
    decoder.PicBox(&box);
    // The failure both throws and shows exactly one message, and nothing is drawn.
    EXPECT_THROW(decoder.OpenPNG(path), DecodeError);
    EXPECT_EQ(shown, std::vector<std::string>{"Error in tree creation (Static)"});
    EXPECT_EQ(box.draws, 0);
}

TEST(PngDecoder, HeaderTextTimeAndGammaAndWhatLastsBetweenFiles) {
    kelvo::test::TempDir folder;
    const auto chunks = Chunks(SmallRgb());
    // zTXt data: keyword "Zk", NUL, compression method 0, then the zlib stream of the text.
    Bytes ztxtData = {'Z', 'k', 0, 0};
    const Bytes compressed = ZlibCompress({'h', 'e', 'l', 'l', 'o', ' ', 'z'});
    ztxtData.insert(ztxtData.end(), compressed.begin(), compressed.end());
    const Bytes first =
        Join({chunks[0], Chunk("tEXt", {'k', '1', 0, 'o', 'n', 'e'}), Chunk("gAMA", {0, 0, 0xB1, 0x8F}),
              Chunk("tIME", {0x07, 0xD4, 3, 7, 9, 5, 0}), Chunk("zTXt", ztxtData),
              Chunk("tEXt", {'k', '2', 0, 't', 'w', 'o'}), Chunk("abCd", {}), chunks[1], chunks[2]});
    // Refused for having no IDAT (error 4), yet its tEXt is still read and added to the earlier
    // texts.
    const Bytes second = Join({chunks[0], Chunk("tEXt", {'k', '3', 0, 'x'}), Chunk("IEND", {})});  // no IDAT
    const Bytes third = Join({Chunk("IHDR", Ihdr(1, 1, 8, 6)), chunks[1], chunks[2]});
    LoadPNG decoder;
    WriteFile(folder.File("1.png"), first);
    WriteFile(folder.File("2.png"), second);
    WriteFile(folder.File("3.png"), SmallRgb());
    Opened a(decoder, folder.File("1.png"));
    EXPECT_EQ(decoder.ErrorNumber(), 0);
    EXPECT_EQ(a.box.draws, 1) << "a zero-length chunk is passed over";
    // This value must still hold after the third file, since neither later file has a tIME chunk.
    EXPECT_EQ(decoder.ModiTime(), "07.03.2004 09:05:00");
    EXPECT_DOUBLE_EQ(decoder.gama(), 0.45455);
    // 11 bytes: "Zk", NUL, the 7 decompressed bytes, NUL. The compression method byte is not kept.
    EXPECT_EQ(decoder.zText(), std::string("Zk\0hello z\0", 11));
    EXPECT_EQ(decoder.Width(), 4);
    EXPECT_EQ(decoder.Height(), 3);
    EXPECT_EQ(decoder.Bitdepht(), 8);
    EXPECT_EQ(decoder.ColorType(), 2);
    EXPECT_EQ(decoder.Interlacing(), 0);
    // Same decoder as for the first file, so what it keeps between files shows up in the next
    // checks.
    Opened b(decoder, folder.File("2.png"));
    EXPECT_EQ(decoder.ErrorNumber(), 4);
    EXPECT_EQ(decoder.Text(), std::string("k1\0one\0k2\0two\0k3\0x\0", 19)) << "texts of every file pile up";
    // The third file decodes and draws while the error number and time from earlier files remain.
    Opened c(decoder, folder.File("3.png"));
    EXPECT_EQ(c.box.draws, 1);
    EXPECT_EQ(decoder.ErrorNumber(), 4) << "the error number is never cleared";
    EXPECT_EQ(decoder.ModiTime(), "07.03.2004 09:05:00");
}

TEST(PngDecoder, BackgroundColourAndChunkFlagsFileAfterFile) {
    // One shared decoder, as in the program: the flags start over with every file, the colour lasts until a
    // later bKGD chunk sets it.
    kelvo::test::TempDir folder;
    // Two palette entries: index 0 is 10,20,30 and index 1 is 40,50,60.
    const Bytes palette = {10, 20, 30, 40, 50, 60};
    auto file = [&](int depth, int colorType, const Bytes& extra) {
        // One 1 x 1 row with filter byte 0. Truecolour gets three samples; otherwise 0x40 is index
        // 0 at 1 bit, grey 1 at 2 bits and grey 64 at 8 bits.
        const Bytes rows = colorType == 2 ? Bytes{0, 1, 2, 3} : Bytes{0, 0x40};
        return Concat({Signature(), Chunk("IHDR", Ihdr(1, 1, depth, colorType)),
                       colorType == 3 ? Chunk("PLTE", palette) : Bytes{}, extra,
                       Chunk("IDAT", ZlibCompress(rows)), Chunk("IEND", {})});
    };
    struct Case {
        const char* name;
        Bytes file;
        bool hasBkgd, hasTrns;
        int32_t colour;  // red in the low byte
    };
    // Colours have red in the low byte. Entry 1 (40,50,60) gives 0x3C3228. 2-bit grey 2 is scaled
    // by 85 to 170, giving 0xAAAAAA. The 16-bit bKGD samples 0x12, 0x34, 0x56 give 0x563412.
    // Out-of-range values and wrong lengths give 0, while a file without bKGD, or with colour type
    // 5, keeps the colour from before.
    const Case cases[] = {
        {"palette entry 1", file(1, 3, Chunk("bKGD", {1})), true, false, 0x3C3228},
        {"tRNS, no bKGD: the colour stays", file(1, 3, Chunk("tRNS", {0})), false, true, 0x3C3228},
        {"index outside the palette", file(1, 3, Chunk("bKGD", {2})), true, false, 0},
        {"2-bit grey 2", file(2, 0, Chunk("bKGD", {0, 2})), true, false, 0xAAAAAA},
        {"grey with six bytes: wrong length", file(8, 0, Chunk("bKGD", {0, 1, 0, 1, 0, 1})), true, false, 0},
        {"truecolour", file(8, 2, Chunk("bKGD", {0, 0x12, 0, 0x34, 0, 0x56})), true, false, 0x563412},
        {"colour type 5: the colour stays", file(8, 5, Chunk("bKGD", {0, 9})), true, false, 0x563412},
        {"2-bit grey 4: out of range", file(2, 0, Chunk("bKGD", {0, 4})), true, false, 0},
    };
    LoadPNG decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder.File("b.png"), c.file);
        // Only the colour type 5 file throws, and it must throw after its bKGD has set the flag.
        try {
            Opened o(decoder, folder.File("b.png"));
        } catch (const DecodeError&) {
            EXPECT_EQ(decoder.ColorType(), 5) << "only the unknown colour type fails to draw";
        }
        EXPECT_EQ(decoder.HasBKGDChunk(), c.hasBkgd);
        EXPECT_EQ(decoder.HaveTransparence(), c.hasTrns);
        EXPECT_EQ(decoder.BkgdColor(), c.colour);
    }
}

TEST(PngDecoder, FilterTypeAboveFourLeavesTheRowAsStored) {
    kelvo::test::TempDir folder;
    // Two grey rows of three pixels: filter 7 on the first, Up on the second.
    const Bytes rows = {7, 10, 20, 30, 2, 1, 1, 1};
    WriteFile(folder.File("f.png"), RawPng(3, 2, 8, 0, rows));
    LoadPNG decoder;
    Opened o(decoder, folder.File("f.png"));
    const uint32_t want[2][3] = {{0x0A0A0A, 0x141414, 0x1E1E1E}, {0x0B0B0B, 0x151515, 0x1F1F1F}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(o.box.Pixel(x, y), want[y][x]) << x << "," << y;
}

TEST(PngDecoder, SmallPalettesAtOneAndFourBits) {
    kelvo::test::TempDir folder;
    LoadPNG decoder;
    // One entry at 1 bit: its colour, not black and white.
    WriteFile(folder.File("a.png"), RawPng(2, 1, 1, 3, {0, 0x00}, {200, 100, 50}));
    Opened a(decoder, folder.File("a.png"));
    EXPECT_EQ(a.box.Pixel(0, 0), 0xC86432u);
    EXPECT_EQ(a.box.Pixel(1, 0), 0xC86432u);
    // Five entries at 4 bits: indices 5 to 15 show black.
    Bytes pal;
    for (int i = 0; i < 5; ++i) pal.insert(pal.end(), {uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i)});
    // Row bytes 0x04 and 0x5F hold the 4-bit indices 0, 4, 5 and 15. Index 0 is 10,20,30 and index
    // 4 is 14,24,34. 5 and 15 lie past the five entries.
    WriteFile(folder.File("b.png"), RawPng(4, 1, 4, 3, {0, 0x04, 0x5F}, pal));
    Opened b(decoder, folder.File("b.png"));
    EXPECT_EQ(b.box.Pixel(0, 0), 0x0A141Eu);
    EXPECT_EQ(b.box.Pixel(1, 0), 0x0E1822u);
    EXPECT_EQ(b.box.Pixel(2, 0), 0u);
    EXPECT_EQ(b.box.Pixel(3, 0), 0u);
}

TEST(PngDecoder, InterlacedLowDepthsNeedMoreThanTheNaiveSize) {
    // Narrow interlaced images of 1, 2 and 4 bits per pixel: their passes take more bytes than height x row
    // bytes + height, by more than the inflate's margin.
    kelvo::test::TempDir folder;
    // Each case is colour type, bit depth and width. Every image is 400 rows tall, and palette
    // recipes get 2^depth entries so that every index is valid.
    const int cases[][3] = {{0, 1, 3}, {0, 2, 3}, {3, 2, 3}, {0, 4, 3}, {3, 1, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "colour type " << c[0] << ", depth " << c[1] << ", width " << c[2]);
        PngRecipe s = RandomRecipe(c[0], c[1], c[2], 400, 9, c[0] == 3 ? 1 << c[1] : 0);
        s.interlace = true;
        const Bytes file = WritePng(s);
        Rgba oracle;
        ASSERT_TRUE(ReadWithLibpng(file, oracle));
        WriteFile(folder.File("i.png"), file);
        LoadPNG decoder;
        MemoryPictureBox box(c[2], 400, kBack);
        decoder.PicBox(&box);
        decoder.SetToBkgrnd(-1, 0, 0);
        decoder.OpenPNG(folder.File("i.png"));
        ASSERT_EQ(box.draws, 1);
        // Mismatches are counted over the whole image rather than stopping at the first one.
        int wrong = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < c[2]; ++x) {
                const uint8_t* p = oracle.At(x, y);
                wrong += box.Pixel(x, y) != (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngDecoder, OneColourBackgroundWithoutABackgroundBox) {
    kelvo::test::TempDir folder;
    struct Case {
        const char* name;
        int colorType, depth;
        uint16_t bkgd[3];
        int32_t own;          // SetOwnBkgndColor's colour (red in the low byte)
        uint32_t background;  // 0x00RRGGBB seen under a transparent pixel
    };
    const Case cases[] = {
        {"truecolour bKGD red", 6, 8, {255, 0, 0}, 0, 0xFF0000},
        {"own colour wins over bKGD", 6, 8, {255, 0, 0}, 0x00FF00, 0x00FF00},
        {"16-bit truecolour scaled", 6, 16, {65535, 32768, 257}, 0, 0xFF8001},
        {"grey bKGD at 8 bits", 4, 8, {77, 0, 0}, 0, 0x4D4D4D},
        {"grey bKGD at 16 bits: its high byte", 4, 16, {0x1234, 0, 0}, 0, 0x121212},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngRecipe s = RandomRecipe(c.colorType, c.depth, 2, 1, 3);
        const int ch = Channels(c.colorType);
        // Zeroes both pixels' samples, alpha included.
        for (int i = 0; i < 2 * ch; ++i) s.samples[size_t(i)] = 0;  // both pixels black and fully transparent
        // The last sample of the second pixel is its alpha, set to full (255 at 8 bits, 65535 at
        // 16).
        s.samples[size_t(ch) * 2 - 1] = uint16_t((1u << c.depth) - 1);  // the second one opaque black
        s.bkgd = true;
        std::copy(c.bkgd, c.bkgd + 3, s.bkgdValue);
        WriteFile(folder.File("b.png"), WritePng(s));
        LoadPNG decoder;
        // With -1 the decoder uses c.own instead of the file's bKGD. With 0 it uses bKGD.
        decoder.SetOwnBkgndColor(c.own != 0 ? -1 : 0, c.own);
        // Opened without a background box, so the colour shows directly under the transparent
        // first pixel.
        Opened o(decoder, folder.File("b.png"), false);
        EXPECT_TRUE(decoder.HasBKGDChunk());
        EXPECT_TRUE(decoder.HaveAlpha());
        EXPECT_EQ(o.box.Pixel(0, 0), c.background);
        EXPECT_EQ(o.box.Pixel(1, 0), 0u);
    }
}

TEST(PngDecoder, BackgroundBoxGrowsToCoverThePictureAndKeepSizeOff) {
    kelvo::test::TempDir folder;
    PngRecipe s = RandomRecipe(6, 8, 20, 4, 4);
    WriteFile(folder.File("a.png"), WritePng(s));
    LoadPNG decoder;
    MemoryPictureBox box(10, 10, kBack);
    decoder.PicBox(&box);
    decoder.BackgroundPicture(&box);
    decoder.SetToBkgrnd(-1, 0, 0);
    decoder.SetAlpha(true);
    decoder.OpenPNG(folder.File("a.png"));
    // Sizes count 15 per pixel. The 20-pixel picture is 300 wide and the box ends 100 past it. Its
    // height is left alone because 150 already exceeds the picture's 60.
    EXPECT_EQ(box.Width(), 20 * 15 + 100);
    EXPECT_EQ(box.Height(), 10 * 15) << "tall enough already";

    // Without keeping its size the box takes the picture's size; a bordered box grows by its border.
    for (int border : {0, 2}) {
        // The last argument is the border, so InnerWidth and InnerHeight leave it out and match
        // the picture exactly.
        MemoryPictureBox target(50, 50, kBack, border);
        decoder.PicBox(&target);
        decoder.BackgroundPicture(nullptr);
        decoder.SetToBkgrnd(0, 0, 0);
        decoder.OpenPNG(folder.File("a.png"));
        EXPECT_EQ(target.InnerWidth(), 20 * 15) << "border " << border;
        EXPECT_EQ(target.InnerHeight(), 4 * 15) << "border " << border;
    }
}

// Decode fills a DecodedDib without any box. Row lengths are padded to multiples of 4 bytes. For
// example, 100 1-bit pixels make 13 bytes, padded to 16, and 9 4-bit pixels make 5 bytes, padded
// to 8. Every case has 3 rows.
TEST(PngDecoder, DibRowsHandedToTheBitmapRoutines) {
    struct Case {
        const char* name;
        int colorType, depth, width;
        bool interlace, alpha, trns;
        int bits;
        bool topDown;
        size_t rowLength;
    };
    const Case cases[] = {
        {"1-bit grey, 100 wide", 0, 1, 100, false, true, false, 1, true, 16},
        {"2-bit grey, 5 wide: one byte per sample", 0, 2, 5, false, true, false, 8, true, 8},
        {"4-bit grey interlaced: one byte per sample", 0, 4, 5, true, true, false, 8, true, 8},
        {"4-bit palette", 3, 4, 9, false, true, false, 4, true, 8},
        {"16-bit grey: high bytes", 0, 16, 3, false, true, false, 8, true, 4},
        {"16-bit truecolour", 2, 16, 5, false, true, false, 24, true, 16},
        {"alpha blended: 24 bits from the bottom", 6, 8, 5, false, true, false, 24, false, 16},
        {"alpha not blended: 32 bits from the bottom", 6, 8, 5, false, false, false, 32, false, 20},
        {"palette with tRNS: blended", 3, 8, 5, false, true, true, 24, false, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngRecipe s = RandomRecipe(c.colorType, c.depth, c.width, 3, 5, c.colorType == 3 ? 1 << c.depth : 0);
        s.interlace = c.interlace;
        // Palette entry 0 becomes fully transparent and entry 1 half transparent, which sends the
        // image down the blending path.
        if (c.trns) s.paletteAlpha = {0, 128};
        const Bytes file = WritePng(s);
        LoadPNG decoder;
        decoder.SetAlpha(c.alpha);
        decoder.SetTrans(true);
        DecodedDib dib;
        ASSERT_TRUE(decoder.Decode(file.data(), file.size(), dib));
        EXPECT_EQ(dib.bitsPerPixel, c.bits);
        EXPECT_EQ(dib.topDown, c.topDown);
        EXPECT_EQ(dib.rows.size(), c.rowLength * 3);
        // Grey below 8 bits widened to a byte per sample keeps the raw value, so the first row's
        // bytes equal the recipe's samples.
        if (c.colorType == 0 && c.bits == 8 && c.depth < 8) {  // samples keep their values, 0 to 2^depth - 1
            for (int k = 0; k < c.width; ++k) EXPECT_EQ(dib.rows[size_t(k)], s.samples[size_t(k)]);
        }
        // 100 one-bit pixels fill bytes 0 to 12. Bytes 13 to 15 are padding and must be zero.
        if (c.depth == 1) {  // the 13 data bytes of a 100-pixel row, then padding
            for (size_t k = 13; k < 16; ++k) EXPECT_EQ(dib.rows[k], 0);
        }
    }
}

}  // namespace
}  // namespace kelvo::codecs::testing

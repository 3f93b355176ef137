// The HTTP answer reader on bytes: whole answers in each framing, answers cut at every point of each
// framing, malformed heads and chunk sizes, and heads and bodies past their limits. Every case is read
// at once and again byte by byte, as a slow connection hands it over, with the same outcome.

#include "platform/http_response.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvo::platform {
namespace {

using State = HttpResponseState;

// The limits are small, so a few hundred bytes pass them: 256 for a head, 64 for a body. A
// declared length of 65, or chunks of 0x20 and 0x21 bytes (32 + 33 = 65), is one byte past the
// body limit.
constexpr HttpResponseLimits kLimits{.maxHeadBytes = 256, .maxBodyBytes = 64};

const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";
// After these bytes the reader has taken one whole chunk and waits for the next chunk's size line.
const std::string kChunks = kChunked + "5\r\nhello\r\n";  // one chunk, the last one still to come

struct Case {
    const char* name;
    std::string bytes;
    // The state is taken after every byte has been read and Closed() has been called, so a framing
    // that ends only at the close is judged with the close.
    State state;            // after the bytes and the close
    // It is compared in every case, so a case that is cut, malformed or too large expects an empty
    // body.
    std::string body = "";  // of a whole answer
};

class ReadsAnAnswer : public ::testing::TestWithParam<Case> {};

// Hands the bytes over in pieces of `piece` bytes; substr clamps the last piece to what is left.
// For an empty string the loop never runs and the reader sees only the close.
HttpResponseReader ReadAndClose(const std::string& bytes, std::size_t piece) {
    HttpResponseReader reader(kLimits);
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        reader.Read(std::string_view(bytes).substr(at, piece));
    reader.Closed();
    return reader;
}

TEST_P(ReadsAnAnswer, AtOnceAndByteByByte) {
    const Case& c = GetParam();
    // A piece one byte longer than the whole string makes a single Read; a piece of 1 makes one
    // Read per byte. Both must end in the same state and body, so the reader may not depend on
    // where a Read call splits a line or a chunk.
    for (std::size_t piece : {c.bytes.size() + 1, std::size_t(1)}) {
        SCOPED_TRACE(piece);
        HttpResponseReader reader = ReadAndClose(c.bytes, piece);
        EXPECT_EQ(reader.State(), c.state);
        EXPECT_EQ(reader.Body(), c.body);
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// The length and the chunked framing stop at their end and ignore the bytes after it. Equal
// lengths ("2, 2" and "002") count as one. Chunked framing wins over a Content-Length. Chunk sizes
// are hexadecimal: "A" is the 10 bytes of ", world!!!" and "1A" is the 26 letters. Without either
// framing, the body runs to the close.
INSTANTIATE_TEST_SUITE_P(
    Whole, ReadsAnAnswer,
    ::testing::Values(
        Case{"ByItsLength", kOk + "Content-Length: 5\r\n\r\nhello", State::Whole, "hello"},
        Case{"ByItsLengthBytesAfterItIgnored", kOk + "Content-Length: 5\r\n\r\nhello, world", State::Whole,
             "hello"},
        Case{"ByEqualLengths", kOk + "Content-Length: 2, 2\r\ncontent-length: 002\r\n\r\nok", State::Whole,
             "ok"},
        Case{"ByChunksWithExtensionsAndTrailers",
             kChunks + "A ; name=\"value\"\r\n, world!!!\r\n0;last\r\nX-Sum: 1\r\nX-More: 2\r\n\r\n",
             State::Whole, "hello, world!!!"},
        Case{"ByChunksWithBareLineFeedsAndCapitals",
             "HTTP/1.1 200 OK\nTRANSFER-ENCODING: Chunked\n\n1A\nabcdefghijklmnopqrstuvwxyz\n0\n\n",
             State::Whole, "abcdefghijklmnopqrstuvwxyz"},
        Case{"ByChunksOverALength",
             kOk + "Content-Length: 50\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
             State::Whole, "ok"},
        Case{"ByTheClose", "HTTP/1.0 200\r\nContent-Type: image/gif\r\n\r\nall of it", State::Whole,
             "all of it"},
        Case{"AfterAnInterimAnswer", "HTTP/1.1 100 Continue\r\n\r\n" + kOk + "Content-Length: 2\r\n\r\nok",
             State::Whole, "ok"},
        Case{"WithoutABodyFor204", "HTTP/1.1 204 No Content\r\n\r\n", State::Whole},
        Case{"WithAFoldedField", kOk + "X-Long: one\r\n two\r\nContent-Length: 2\r\n\r\nok", State::Whole,
             "ok"}),
    CaseName);

// Each case stops short of the end its framing needs, and the close then arrives. An empty answer
// is cut too.
INSTANTIATE_TEST_SUITE_P(
    Cut, ReadsAnAnswer,
    ::testing::Values(Case{"BeforeAnyByte", "", State::Cut},
                      Case{"InTheStatusLine", "HTTP/1.1 20", State::Cut},
                      Case{"InTheHead", kOk + "Content-Len", State::Cut},
                      Case{"BeforeTheEndOfTheHead", kOk + "Content-Length: 5\r\n", State::Cut},
                      Case{"ShortOfItsLength", kOk + "Content-Length: 10\r\n\r\nhello", State::Cut},
                      Case{"InAChunkSize", kChunks + "1", State::Cut},
                      Case{"InAChunk", kChunked + "5\r\nhel", State::Cut},
                      Case{"BeforeTheLineEndOfAChunk", kChunked + "5\r\nhello", State::Cut},
                      Case{"BeforeTheLastChunk", kChunks, State::Cut},
                      Case{"BeforeTheTrailers", kChunks + "0\r\n", State::Cut},
                      Case{"InTheTrailers", kChunks + "0\r\nX-Sum: 1\r\n", State::Cut}),
    CaseName);

// In AChunkLongerThanItsSize the size 3 takes "hel", and the reader then finds "lo" where the
// chunk's line end must be.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ReadsAnAnswer,
    ::testing::Values(
        Case{"NotAnAnswer", "garbage\r\n\r\n", State::Malformed},
        Case{"AnotherVersion", "HTTP/2 200\r\n\r\n", State::Malformed},
        Case{"AStatusOutOfRange", "HTTP/1.1 600 Nope\r\n\r\n", State::Malformed},
        Case{"AStatusWithoutItsBlank", "HTTP/1.1 200OK\r\n\r\n", State::Malformed},
        Case{"ABlankBeforeTheColon", kOk + "Content-Length : 2\r\n\r\nok", State::Malformed},
        Case{"AFieldWithoutAColon", kOk + "Content-Length 2\r\n\r\nok", State::Malformed},
        Case{"AFoldBeforeAnyField", kOk + " folded\r\n\r\n", State::Malformed},
        Case{"LengthsThatDiffer", kOk + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nok!",
             State::Malformed},
        Case{"ALengthThatIsNoNumber", kOk + "Content-Length: 2x\r\n\r\nok", State::Malformed},
        Case{"ANegativeLength", kOk + "Content-Length: -1\r\n\r\n", State::Malformed},
        Case{"ATransferCodingNotAskedFor", kOk + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
             State::Malformed},
        Case{"AnEmptyChunkSize", kChunked + "\r\nhello\r\n0\r\n\r\n", State::Malformed},
        Case{"AChunkSizeThatIsNoNumber", kChunked + "zz\r\nhello\r\n0\r\n\r\n", State::Malformed},
        Case{"AChunkSizeWithAPrefix", kChunked + "0x5\r\nhello\r\n0\r\n\r\n", State::Malformed},
        Case{"ANegativeChunkSize", kChunked + "-5\r\nhello\r\n0\r\n\r\n", State::Malformed},
        Case{"ABlankBeforeAChunkSize", kChunked + " 5\r\nhello\r\n0\r\n\r\n", State::Malformed},
        Case{"AChunkLongerThanItsSize", kChunked + "3\r\nhello\r\n0\r\n\r\n", State::Malformed}),
    CaseName);

// Lines of the head, the trailers and a chunk size are held to the head limit and give
// HeadTooLarge. Only body bytes, declared or read, give TooLarge. A size too large for any number
// is TooLarge, not Malformed.
INSTANTIATE_TEST_SUITE_P(
    PastALimit, ReadsAnAnswer,
    ::testing::Values(
        Case{"AHeadField", kOk + "X-Big: " + std::string(300, 'a') + "\r\n\r\n", State::HeadTooLarge},
        Case{"AStatusLineThatDoesNotEnd", "HTTP/1.1 200 " + std::string(300, 'a'), State::HeadTooLarge},
        Case{"ManyFields",
             kOk +
                 [] {
                     std::string fields;
                     // Forty fields of 8 or 9 bytes each (10 × 8 + 30 × 9 = 350) pass 256,
                     // although no single field is long.
                     for (int i = 0; i < 40; ++i) fields += "X-" + std::to_string(i) + ": 1\r\n";
                     return fields;
                 }() +
                 "\r\n",
             State::HeadTooLarge},
        Case{"InterimAnswersWithoutEnd",
             [] {
                 std::string answers;
                 // Each interim answer alone is 25 bytes. Twenty of them make 500, so the test
                 // expects the limit to count interim heads together.
                 for (int i = 0; i < 20; ++i) answers += "HTTP/1.1 100 Continue\r\n\r\n";
                 return answers;
             }(),
             State::HeadTooLarge},
        Case{"Trailers", kChunks + "0\r\nX-Big: " + std::string(300, 'a') + "\r\n\r\n", State::HeadTooLarge},
        Case{"AChunkSizeLine", kChunked + "5;" + std::string(300, 'x') + "\r\nhello\r\n0\r\n\r\n",
             State::HeadTooLarge},
        Case{"ADeclaredLength", kOk + "Content-Length: 65\r\n\r\n", State::TooLarge},
        Case{"ADeclaredLengthPastAnyNumber", kOk + "Content-Length: 99999999999999999999999\r\n\r\n",
             State::TooLarge},
        Case{"ABodyEndedByTheClose", kOk + "\r\n" + std::string(65, 'b'), State::TooLarge},
        Case{"Chunks",
             kChunked + "20\r\n" + std::string(32, 'c') + "\r\n21\r\n" + std::string(33, 'c') + "\r\n",
             State::TooLarge},
        Case{"AChunkSizePastAnyNumber", kChunked + "FFFFFFFFFFFFFFFFFFFFFFFF\r\n", State::TooLarge}),
    CaseName);

// What the callers read from the head: the status, the reason, the fields by any case, the length.
TEST(HttpResponseReader, KeepsTheHeadAndEndsWithoutTheClose) {
    HttpResponseReader reader(kLimits);
    // Without the blank line that ends the head, the reader stays Reading.
    EXPECT_EQ(
        reader.Read("HTTP/1.1 301 Moved Permanently\r\nlocation:  /new/a.png \r\nX-Long: one\r\n\ttwo\r\n"),
        State::Reading);
    EXPECT_FALSE(reader.HeadRead());
    // "mo" gives two of the four declared bytes.
    EXPECT_EQ(reader.Read("Content-Length: 4\r\n\r\nmo"), State::Reading);
    ASSERT_TRUE(reader.HeadRead());
    EXPECT_EQ(reader.Head().status, 301);
    EXPECT_EQ(reader.Head().reason, "Moved Permanently");
    ASSERT_NE(reader.Head().Field("Location"), nullptr);
    // The name is matched in any case, and the blanks around the value are trimmed.
    EXPECT_EQ(*reader.Head().Field("Location"), "/new/a.png");
    // A continuation line beginning with a tab is joined to the field with one blank.
    EXPECT_EQ(*reader.Head().Field("x-long"), "one two");
    // A field that is absent gives nullptr, not an empty string.
    EXPECT_EQ(reader.Head().Field("Content-Encoding"), nullptr);
    EXPECT_EQ(reader.Framing(), BodyFraming::Length);
    EXPECT_EQ(reader.DeclaredLength(), 4);
    // "mo" and "ved" make five bytes, but only four are declared. The body is "move", and the
    // answer is whole here, before any close.
    EXPECT_EQ(reader.Read("ved"), State::Whole);
    EXPECT_EQ(reader.Body(), "move");
    // A close after a whole answer leaves the answer whole.
    EXPECT_EQ(reader.Closed(), State::Whole);
}

}  // namespace
}  // namespace kelvo::platform

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvo::codecs {

// A byte area that is allocated without being cleared; the decoder writes every byte it later reads.
class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(size_t n) { Allocate(n); }
    // Keeps the present storage when it is large enough.
    void Allocate(size_t n, size_t slack = 0) {
        if (!data_ || capacity_ < n + slack) {
            data_.reset();
            data_.reset(AllocateBytes(n + slack));
            capacity_ = n + slack;
        }
        size_ = n;
    }
    void Shrink(size_t n) {
        if (n < size_) size_ = n;
    }
    void Release() {
        data_.reset();
        size_ = 0;
        capacity_ = 0;
    }
    uint8_t* data() { return data_.get(); }
    const uint8_t* data() const { return data_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    const uint8_t& operator[](size_t i) const { return data_[i]; }

private:
    // A large area (a picture's rows) lies in huge pages where the system offers them: it is first touched
    // a page fault per 2 MiB instead of one per 4 KiB. Raises std::bad_alloc when there is no memory.
    static uint8_t* AllocateBytes(size_t n);
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t[], Free> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Result codes of Inflate.
inline constexpr int32_t kInflateDone = 0;
inline constexpr int32_t kInflateBadBlock =
    -1;  // a stored block past the input or output, or a block of type 3
inline constexpr int32_t kInflateBadStoredLen =
    -2;  // LEN and NLEN of a stored block disagree (decoding went on)

inline constexpr const char* kTreeCreationMessage = "Error in tree creation (Static)";

struct InflateOutcome {
    int32_t result = kInflateDone;
    bool tableFailed = false;  // the tree-creation message was shown; no output was handed back
    bool finished = false;     // a block with BFINAL set was decoded to its end
    size_t consumed = 0;       // input bytes used up to the end of the last block decoded
    size_t produced = 0;       // output bytes
    uint8_t after[4] = {};     // the input bytes after `consumed` (a zlib stream's check value), as many
    size_t afterLength = 0;    // as there are, up to four
};

// The deflate decoder of the PNG reader. Holds the fixed Huffman tables, which are built at the first fixed
// block and reused afterwards. Raises DecodeError for a literal beyond the output's capacity, reading past
// the input outside a Huffman code, a code that matches no symbol and a distance before the output's start.
class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // data: in the deflate stream without zlib header, out the inflated bytes (left as it came after a table
    // failure). expected: the caller's estimate E; 100 is added to it and the output holds at most E + 101
    // bytes.
    int32_t Inflate(std::vector<uint8_t>& data, int64_t& expected, bool extendedLengths);

    // The same over separate buffers. out receives the inflated bytes (out.size() is the count); it is left
    // empty after a table failure.
    InflateOutcome Run(const uint8_t* in, size_t inLength, int64_t expected, bool extendedLengths,
                       ByteBuffer& out);

    // The same, handing the output to sink in pieces, in order, instead of keeping it: only a window of
    // the output is held, whatever its size. The pieces add up to outcome.produced bytes (none after a
    // table failure); eight bytes after each piece are readable. No deflate64 lengths. DecodeError as for
    // Run; the sink may have had pieces by then.
    InflateOutcome Stream(const uint8_t* in, size_t inLength, int64_t expected,
                          const std::function<void(const uint8_t*, size_t)>& sink);
    // The same with the input in pieces too: source(to, max) copies up to max bytes of the input that
    // follow what it gave before and returns their count (0: the input ended early). inLength is the whole
    // input's length. Only a buffer of the input is held.
    InflateOutcome Stream(const std::function<size_t(uint8_t*, size_t)>& source, size_t inLength,
                          int64_t expected, const std::function<void(const uint8_t*, size_t)>& sink);

    // Shows the tree-creation message (a message box with an OK button in the program).
    std::function<void(const std::string&)> MessageBox;

    struct Tables;

private:
    class Decoder;
    template <typename Prepare>
    InflateOutcome Drive(Decoder& d, bool streaming, Prepare&& prepare);
    InflateOutcome TableFailure(InflateOutcome outcome);
    InflateOutcome StreamWith(Decoder& d, int64_t expected,
                              const std::function<size_t(uint8_t*, size_t)>& source,
                              const std::function<void(const uint8_t*, size_t)>& sink);
    void Refill(Decoder& d, size_t wanted, const std::function<size_t(uint8_t*, size_t)>& source);

    std::unique_ptr<Tables> fixed_;
    std::unique_ptr<Tables> dynamic_;
    ByteBuffer window_;  // Stream's output window, kept from one call to the next
    ByteBuffer input_;   // Stream's input buffer for input in pieces
};

// Adler-32 of a byte range, continuing from adler (1 for a fresh sum).
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t length);

}  // namespace kelvo::codecs

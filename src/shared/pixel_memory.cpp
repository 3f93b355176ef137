#include "shared/pixel_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace kelvo {

namespace {

// A large block's mapping: whole huge pages, starting on a huge-page boundary, so that the system can
// back all of it with huge pages.
std::size_t MappedLength(std::size_t bytes) {
    return (bytes + kLargePixelBlock - 1) / kLargePixelBlock * kLargePixelBlock;
}

// The large block given back last, kept for the next picture of its size: a picture imported or
// drawn again then writes into pages already there instead of faulting in fresh ones (some 5 ms
// for 16 MP). Its pages stay as they are: marking them free for the system costs more than
// unmapping them.
struct KeptBlock {
    std::mutex lock;
    void* p = nullptr;
    std::size_t length = 0;
};

KeptBlock& Kept() {
    static KeptBlock kept;
    return kept;
}

// The kept block when it has `length`; otherwise it is unmapped first, so that keeping a block
// never adds to the memory of the pictures alive.
void* TakeKept(std::size_t length) noexcept {
    KeptBlock& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    void* p = kept.p;
    const std::size_t keptLength = kept.length;
    kept.p = nullptr;
    kept.length = 0;
    if (p && keptLength == length) return p;
    if (p) munmap(p, keptLength);
    return nullptr;
}

// Keeps the block in place of the one kept before, which is unmapped.
void Keep(void* p, std::size_t length) noexcept {
    KeptBlock& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.p) munmap(kept.p, kept.length);
    kept.p = p;
    kept.length = length;
}

}  // namespace

void* TakePixelMemory(std::size_t bytes) noexcept {
    if (bytes < kLargePixelBlock) return std::malloc(std::max<std::size_t>(bytes, 1));
    const std::size_t length = MappedLength(bytes);
    if (void* kept = TakeKept(length)) return kept;
    const std::size_t over = length + kLargePixelBlock;
    if (over < length) return nullptr;
    void* raw = mmap(nullptr, over, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePixelBlock - 1) / kLargePixelBlock * kLargePixelBlock;
    if (aligned > start) munmap(raw, aligned - start);
    const std::size_t tail = start + over - (aligned + length);
    if (tail) munmap(reinterpret_cast<void*>(aligned + length), tail);
    void* p = reinterpret_cast<void*>(aligned);
    madvise(p, length, MADV_HUGEPAGE);
    return p;
}

void GivePixelMemory(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kLargePixelBlock)
        std::free(p);
    else
        Keep(p, MappedLength(bytes));
}

}  // namespace kelvo

#include "shared/pixel_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kelvo {

namespace {

// A large block's mapping: whole huge pages, starting on a huge-page boundary, so that the system can
// back all of it with huge pages.
std::size_t MappedLength(std::size_t bytes) {
    return (bytes + kLargePixelBlock - 1) / kLargePixelBlock * kLargePixelBlock;
}

}  // namespace

void* TakePixelMemory(std::size_t bytes) noexcept {
    if (bytes < kLargePixelBlock) return std::malloc(std::max<std::size_t>(bytes, 1));
    const std::size_t length = MappedLength(bytes);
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
        munmap(p, MappedLength(bytes));
}

}  // namespace kelvo

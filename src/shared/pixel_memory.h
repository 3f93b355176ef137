#pragma once
// Memory for pictures' pixels. A fresh picture of several megabytes costs a page fault per 4 KiB the
// first time it is written, and a vector's resize writes zeros before the pixels go in: here a large
// block lies in huge pages where the system offers them, is never filled by the allocator, and the
// blocks of pictures just let go are kept a short while for the next picture of the same or a somewhat
// smaller size (importing one picture after another reuses one block instead of faulting in a new one).
//
// Bounds: at most kKeptBlocks blocks are kept; a block is reused only for a picture of more than half
// its size; a request that no kept block fits first gives every kept block back, and a request the
// system refuses gives them back and tries again. Blocks kept longer than kKeepFor go when
// TrimKeptPixelMemory runs: the keep hook asks for that run (the platform arms a timer).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace kelvo {

// Blocks from this size on are large: mapped on their own, in huge pages, kept for reuse.
inline constexpr std::size_t kLargePixelBlock = std::size_t(2) << 20;
inline constexpr std::size_t kKeptBlocks = 2;
inline constexpr std::chrono::milliseconds kKeepFor{2000};

// Uninitialised memory for `bytes` (any pixel type's alignment); nullptr when the system has none.
void* TakePixelMemory(std::size_t bytes) noexcept;
// Gives back what TakePixelMemory returned for `bytes`; null is ignored. Thread-safe.
void GivePixelMemory(void* p, std::size_t bytes) noexcept;
// Gives back the kept blocks kept at least `olderThan` ago (all of them with zero).
void TrimKeptPixelMemory(std::chrono::milliseconds olderThan = kKeepFor) noexcept;
// Bytes of the kept blocks now.
std::size_t KeptPixelMemory() noexcept;
// Called (on the thread that gave the block back) when a block is kept while no trim is pending; the
// trim that follows should run TrimKeptPixelMemory and call PixelMemoryTrimDone.
void SetPixelMemoryKeepHook(std::function<void()> hook);
// The pending trim ran: the next kept block calls the hook again, or at once when blocks remain.
void PixelMemoryTrimDone() noexcept;

// A standard allocator over that memory whose elements made without a value stay unwritten (a resize
// does not clear what is written next). Elements made from a value are made as usual.
template <class T>
class PixelAllocator {
public:
    using value_type = T;
    PixelAllocator() noexcept = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        void* p = TakePixelMemory(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept { GivePixelMemory(p, n * sizeof(T)); }

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
};

// Pixels of a picture, rows from the top. Resizing leaves new pixels unwritten: write them next.
using PixelVector = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

}  // namespace kelvo

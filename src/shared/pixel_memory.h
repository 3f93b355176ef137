#pragma once
// Memory for pictures' pixels. A fresh picture of several megabytes costs a page fault per 4 KiB the
// first time it is written, and a vector's resize writes zeros before the pixels go in: here a large
// block is mapped on its own in huge pages where the system offers them (a page fault per 2 MiB), and
// the allocator never fills what it hands out. Of what is given back only the last large block is
// kept, for a next picture of its size, and it is unmapped before any other large block is mapped:
// the peak memory stays that of the pictures alive (the kept block stays with the program until
// then).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace kelvo {

// Blocks from this size on are large: mapped on their own, in huge pages.
inline constexpr std::size_t kLargePixelBlock = std::size_t(2) << 20;

// Uninitialised memory for `bytes` (any pixel type's alignment); nullptr when the system has none.
void* TakePixelMemory(std::size_t bytes) noexcept;
// Gives back what TakePixelMemory returned for the same `bytes`; null is ignored. Thread-safe.
void GivePixelMemory(void* p, std::size_t bytes) noexcept;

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

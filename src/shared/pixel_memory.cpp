#include "shared/pixel_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace kelvo {

namespace {

using Clock = std::chrono::steady_clock;

struct KeptBlock {
    void* p;
    std::size_t length;
    Clock::time_point since;
};

struct Pool {
    std::mutex lock;
    std::unordered_map<void*, std::size_t> live;  // large blocks handed out: their mapped length
    std::vector<KeptBlock> kept;
    std::function<void()> hook;
    bool trimPending = false;
};

Pool& P() {
    static Pool* pool = new Pool;  // outlives every picture freed during exit
    return *pool;
}

std::size_t Rounded(std::size_t bytes) {
    return (bytes + kLargePixelBlock - 1) / kLargePixelBlock * kLargePixelBlock;
}

// A mapping of `length` bytes (a whole number of huge pages) starting on a huge-page boundary, so that
// the system can back all of it with huge pages.
void* MapBlock(std::size_t length) {
    const std::size_t over = length + kLargePixelBlock;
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

void UnmapAll(std::vector<KeptBlock>& blocks) {
    for (const KeptBlock& b : blocks) munmap(b.p, b.length);
    blocks.clear();
}

// A kept block for `bytes`: one it fits and more than half fills, taken out of the kept list.
void* TakeKept(Pool& pool, std::size_t bytes) {
    auto best = pool.kept.end();
    for (auto it = pool.kept.begin(); it != pool.kept.end(); ++it)
        if (it->length >= bytes && bytes > it->length / 2 &&
            (best == pool.kept.end() || it->length < best->length))
            best = it;
    if (best == pool.kept.end()) return nullptr;
    void* p = best->p;
    pool.live[p] = best->length;
    pool.kept.erase(best);
    return p;
}

}  // namespace

void* TakePixelMemory(std::size_t bytes) noexcept {
    if (bytes < kLargePixelBlock) return std::malloc(std::max<std::size_t>(bytes, 1));
    Pool& pool = P();
    std::vector<KeptBlock> unfit;
    void* p = nullptr;
    try {
        std::lock_guard<std::mutex> hold(pool.lock);
        if ((p = TakeKept(pool, bytes))) return p;
        unfit.swap(pool.kept);  // not held while a new block is made: the peak stays that of no keeping
    } catch (...) {
        return nullptr;
    }
    UnmapAll(unfit);
    const std::size_t length = Rounded(bytes);
    p = MapBlock(length);
    if (!p) return nullptr;
    try {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.live[p] = length;
    } catch (...) {
        munmap(p, length);
        return nullptr;
    }
    return p;
}

void GivePixelMemory(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kLargePixelBlock) {
        std::free(p);
        return;
    }
    Pool& pool = P();
    std::vector<KeptBlock> dropped;
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        const auto it = pool.live.find(p);
        if (it == pool.live.end()) return;  // not ours: never freed twice
        const std::size_t length = it->second;
        pool.live.erase(it);
        try {
            pool.kept.push_back({p, length, Clock::now()});
        } catch (...) {
            dropped.push_back({p, length, Clock::now()});
        }
        // The oldest go beyond the bound.
        while (pool.kept.size() > kKeptBlocks) {
            dropped.push_back(pool.kept.front());
            pool.kept.erase(pool.kept.begin());
        }
        if (!pool.trimPending && pool.hook && !pool.kept.empty()) {
            pool.trimPending = true;
            hook = pool.hook;
        }
    }
    UnmapAll(dropped);
    if (hook) {
        try {
            hook();
        } catch (...) {
            PixelMemoryTrimDone();
        }
    }
}

void TrimKeptPixelMemory(std::chrono::milliseconds olderThan) noexcept {
    Pool& pool = P();
    std::vector<KeptBlock> old;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        const auto now = Clock::now();
        auto young = std::stable_partition(pool.kept.begin(), pool.kept.end(),
                                           [&](const KeptBlock& b) { return now - b.since < olderThan; });
        old.assign(young, pool.kept.end());
        pool.kept.erase(young, pool.kept.end());
    }
    UnmapAll(old);
}

std::size_t KeptPixelMemory() noexcept {
    Pool& pool = P();
    std::lock_guard<std::mutex> hold(pool.lock);
    std::size_t total = 0;
    for (const KeptBlock& b : pool.kept) total += b.length;
    return total;
}

void SetPixelMemoryKeepHook(std::function<void()> hook) {
    Pool& pool = P();
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.hook = std::move(hook);
    pool.trimPending = false;
}

void PixelMemoryTrimDone() noexcept {
    Pool& pool = P();
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.trimPending = false;
        if (pool.hook && !pool.kept.empty()) {
            pool.trimPending = true;
            hook = pool.hook;
        }
    }
    if (hook) {
        try {
            hook();
        } catch (...) {
            std::lock_guard<std::mutex> hold(pool.lock);
            pool.trimPending = false;
        }
    }
}

}  // namespace kelvo

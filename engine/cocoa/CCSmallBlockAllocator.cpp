#include "engine/cocoa/CCSmallBlockAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CC_SMALL_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CC_SMALL_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace engine {

#if defined(CC_SMALL_BLOCKS_FROM_HEAP)

void* ccAllocateSmallBlock(std::size_t size) { return ::operator new(size); }
void ccFreeSmallBlock(void* block, std::size_t) { ::operator delete(block); }
void* ccAllocateSmallBlock(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void ccFreeSmallBlock(void* block, std::size_t size, std::align_val_t align) {
    ::operator delete(block, size, align);
}

#else

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClassCount = kCCSmallBlockLimit / kGranule;
// Blocks are carved from slabs of this size, one class per slab.
constexpr std::size_t kSlabBytes = 16 * 1024;
// A thread trades blocks with the store in batches of about this many bytes.
constexpr std::size_t kBatchBytes = 8 * 1024;

struct Block {
    Block* next;
};

constexpr std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
constexpr std::size_t blockBytes(std::size_t sizeClass) { return (sizeClass + 1) * kGranule; }
constexpr unsigned batchBlocks(std::size_t sizeClass) {
    return static_cast<unsigned>(kBatchBytes / blockBytes(sizeClass));
}

// A chain of free blocks of one class, handed between a thread and the store whole, so
// neither side ever walks it.
struct Batch {
    Block* head;
    unsigned count;
};

// Batches shared by all threads. Plain data and a constexpr-constructed mutex: ready before
// any constructor runs and never destroyed, so objects freed at exit still find it.
struct SharedStore {
    std::mutex lock;
    Batch* batches[kClassCount];  // a stack per class, grown with realloc
    std::size_t batchCount[kClassCount];
    std::size_t batchRoom[kClassCount];
    void* slabs;  // every slab ever made, linked through its first word, so none is lost
};
SharedStore g_store{};

struct ThreadLists {
    Block* head[kClassCount];  // blocks to hand out first
    unsigned count[kClassCount];
    Batch spare[kClassCount];  // one full batch kept back before trading with the store
    char* carve[kClassCount];  // untouched rest of the class's current slab
    char* carveEnd[kClassCount];
    bool flushAtExit;
};
// Trivially destructible, so it stays usable while other thread-local objects are destroyed.
thread_local ThreadLists t_lists{};

void giveToStore(Batch batch, std::size_t sizeClass) {
    if (!batch.head) return;
    std::lock_guard<std::mutex> guard(g_store.lock);
    std::size_t& count = g_store.batchCount[sizeClass];
    std::size_t& room = g_store.batchRoom[sizeClass];
    if (count == room) {
        const std::size_t grown = room ? room * 2 : 64;
        void* batches = std::realloc(g_store.batches[sizeClass], grown * sizeof(Batch));
        // Without room to note the batch its blocks are simply not reused.
        if (!batches) return;
        g_store.batches[sizeClass] = static_cast<Batch*>(batches);
        room = grown;
    }
    g_store.batches[sizeClass][count++] = batch;
}

Batch takeFromStore(std::size_t sizeClass) {
    std::lock_guard<std::mutex> guard(g_store.lock);
    std::size_t& count = g_store.batchCount[sizeClass];
    if (count == 0) return Batch{nullptr, 0};
    return g_store.batches[sizeClass][--count];
}

// Returns every block a thread holds to the store when the thread ends.
struct ExitFlush {
    ~ExitFlush() {
        ThreadLists& lists = t_lists;
        for (std::size_t c = 0; c < kClassCount; ++c) {
            giveToStore(Batch{lists.head[c], lists.count[c]}, c);
            giveToStore(lists.spare[c], c);
            lists.head[c] = nullptr;
            lists.count[c] = 0;
            lists.spare[c] = Batch{nullptr, 0};
        }
    }
};

void armExitFlush(ThreadLists& lists) {
    lists.flushAtExit = true;
    static thread_local ExitFlush flush;
    (void)flush;
}

void* newSlab() {
    // On a line boundary, so blocks of whole lines carved from it are on one too.
    void* slab = std::aligned_alloc(kCCSmallBlockAlignment, kSlabBytes);
    if (!slab) throw std::bad_alloc();
    std::lock_guard<std::mutex> guard(g_store.lock);
    *static_cast<void**>(slab) = g_store.slabs;
    g_store.slabs = slab;
    return slab;
}

void* carveBlock(ThreadLists& lists, std::size_t sizeClass) {
    const std::size_t bytes = blockBytes(sizeClass);
    char*& carve = lists.carve[sizeClass];
    if (!carve || static_cast<std::size_t>(lists.carveEnd[sizeClass] - carve) < bytes) {
        char* slab = static_cast<char*>(newSlab());
        // The first granule holds the slab link; blocks of whole lines start after a line.
        carve = slab + (bytes % kCCSmallBlockAlignment == 0 ? kCCSmallBlockAlignment : kGranule);
        lists.carveEnd[sizeClass] = slab + kSlabBytes;
    }
    void* block = carve;
    carve += bytes;
    return block;
}

}  // namespace

void* ccAllocateSmallBlock(std::size_t size) {
    if (size > kCCSmallBlockLimit) return ::operator new(size);
    const std::size_t sizeClass = classOf(size);
    ThreadLists& lists = t_lists;
    if (!lists.flushAtExit) armExitFlush(lists);
    Block* block = lists.head[sizeClass];
    if (!block) {
        Batch refill = lists.spare[sizeClass];
        if (refill.head) {
            lists.spare[sizeClass] = Batch{nullptr, 0};
        } else {
            refill = takeFromStore(sizeClass);
            if (!refill.head) return carveBlock(lists, sizeClass);
        }
        block = refill.head;
        lists.count[sizeClass] = refill.count;
    }
    lists.head[sizeClass] = block->next;
    --lists.count[sizeClass];
    // Freed blocks are mostly cold by the time they are reused: fetch the next one while
    // the caller builds its object in this one.
    __builtin_prefetch(block->next, 1);
    return block;
}

namespace {
bool fitsAlignedBlock(std::size_t size, std::align_val_t align) {
    return static_cast<std::size_t>(align) <= kCCSmallBlockAlignment && size <= kCCSmallBlockLimit &&
           size % kCCSmallBlockAlignment == 0;
}
}  // namespace

void* ccAllocateSmallBlock(std::size_t size, std::align_val_t align) {
    if (!fitsAlignedBlock(size, align)) return ::operator new(size, align);
    return ccAllocateSmallBlock(size);
}

void ccFreeSmallBlock(void* block, std::size_t size, std::align_val_t align) {
    if (!block) return;
    if (!fitsAlignedBlock(size, align)) {
        ::operator delete(block, size, align);
        return;
    }
    ccFreeSmallBlock(block, size);
}

void ccFreeSmallBlock(void* pointer, std::size_t size) {
    if (!pointer) return;
    if (size > kCCSmallBlockLimit) {
        ::operator delete(pointer);
        return;
    }
    const std::size_t sizeClass = classOf(size);
    ThreadLists& lists = t_lists;
    if (!lists.flushAtExit) armExitFlush(lists);
    Block* block = static_cast<Block*>(pointer);
    block->next = lists.head[sizeClass];
    lists.head[sizeClass] = block;
    if (++lists.count[sizeClass] < batchBlocks(sizeClass)) return;
    // A full list becomes the spare; a spare already there goes to the store.
    giveToStore(lists.spare[sizeClass], sizeClass);
    lists.spare[sizeClass] = Batch{block, lists.count[sizeClass]};
    lists.head[sizeClass] = nullptr;
    lists.count[sizeClass] = 0;
}

#endif

}  // namespace engine

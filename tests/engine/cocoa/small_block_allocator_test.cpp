// Small blocks: every size up to the limit and past it, reuse after a free, and blocks
// handed between threads (freed on another thread, left behind by a thread that ended).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/cocoa/CCArray.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/cocoa/CCSmallBlockAllocator.h"
#include "engine/cocoa/CCString.h"

using namespace engine;

namespace {

struct Filled {
    unsigned char* block;
    size_t size;
    unsigned char mark;
};

// Fills each block with its own byte, so two blocks sharing memory show as a wrong byte.
std::vector<Filled> allocateFilled(const std::vector<size_t>& sizes, unsigned char firstMark) {
    std::vector<Filled> blocks;
    unsigned char mark = firstMark;
    for (size_t size : sizes) {
        auto* block = static_cast<unsigned char*>(ccAllocateSmallBlock(size));
        std::memset(block, mark, size);
        blocks.push_back({block, size, mark});
        mark = static_cast<unsigned char>(mark * 7 + 1);
    }
    return blocks;
}

void expectIntactThenFree(const std::vector<Filled>& blocks) {
    for (const Filled& filled : blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(filled.block) % 16, 0u) << filled.size;
        for (size_t i = 0; i < filled.size; ++i) {
            ASSERT_EQ(filled.block[i], filled.mark) << "size " << filled.size << " byte " << i;
        }
    }
    for (const Filled& filled : blocks) ccFreeSmallBlock(filled.block, filled.size);
}

std::vector<size_t> everySize(int copies) {
    std::vector<size_t> sizes;
    for (int copy = 0; copy < copies; ++copy)
        for (size_t size = 1; size <= kCCSmallBlockLimit + 40; size += 7) sizes.push_back(size);
    return sizes;
}

}  // namespace

TEST(SmallBlockAllocatorTest, BlocksOfEverySizeAreAlignedSeparateAndReused) {
    // Enough rounds for blocks to go through the thread's lists and the shared store.
    for (int round = 0; round < 4; ++round) {
        expectIntactThenFree(allocateFilled(everySize(40), static_cast<unsigned char>(round + 3)));
    }
    ccFreeSmallBlock(nullptr, 32);
}

TEST(SmallBlockAllocatorTest, BlocksCrossThreadsAndOutliveTheThreadThatFreedThem) {
    // Made here, freed on a worker that then ends: its blocks go back for others to use.
    std::vector<Filled> made = allocateFilled(everySize(30), 11);
    std::thread freer([&made] { expectIntactThenFree(made); });
    freer.join();
    // Made on a worker that ends, checked and freed here.
    std::vector<Filled> fromWorker;
    std::thread maker([&fromWorker] { fromWorker = allocateFilled(everySize(30), 29); });
    maker.join();
    expectIntactThenFree(fromWorker);
    expectIntactThenFree(allocateFilled(everySize(30), 47));
}

TEST(SmallBlockAllocatorTest, TreesBuiltOnOneThreadAreReleasedOnAnother) {
    // What an HTTP answer does: a tree read on the worker, dropped on the main thread.
    for (int round = 0; round < 3; ++round) {
        CCArray* tree = nullptr;
        std::thread reader([&tree] {
            tree = new CCArray();
            for (int i = 0; i < 2000; ++i) {
                auto* record = new CCDictionary();
                auto* name = new CCString("record number " + std::to_string(i) + " with a long name");
                record->setObject(name, "name");
                name->release();
                tree->addObject(record);
                record->release();
            }
        });
        reader.join();
        ASSERT_EQ(tree->count(), 2000u);
        auto* last = static_cast<CCDictionary*>(tree->objectAtIndex(1999));
        EXPECT_EQ(static_cast<CCString*>(last->objectForKey("name"))->getString(),
                  "record number 1999 with a long name");
        tree->release();
    }
}

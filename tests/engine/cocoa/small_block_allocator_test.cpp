// Small blocks: every size up to the limit and past it, over-aligned blocks, reuse after a
// free, and blocks handed between threads (freed on another thread, left behind by a thread
// that ended).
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
    size_t align;
};

// Fills each block with its own byte, so two blocks sharing memory show as a wrong byte.
std::vector<Filled> allocateFilled(const std::vector<size_t>& sizes, unsigned char firstMark) {
    std::vector<Filled> blocks;
    unsigned char mark = firstMark;
    for (size_t size : sizes) {
        auto* block = static_cast<unsigned char*>(ccAllocateSmallBlock(size));
        std::memset(block, mark, size);
        blocks.push_back({block, size, mark, 16});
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

// Over-aligned blocks: whole lines come from the lists on a line boundary, also when reused;
// other sizes and larger alignments from the global aligned new, still aligned.
TEST(SmallBlockAllocatorTest, OverAlignedBlocksAreAlignedSeparateAndReused) {
    const struct {
        size_t size;
        size_t align;
    } cases[] = {
        {64, 64},  {128, 32}, {448, 64}, {kCCSmallBlockLimit, 64}, {96, 32}, {kCCSmallBlockLimit + 64, 64},
        {256, 128}};
    for (int round = 0; round < 3; ++round) {
        std::vector<Filled> blocks;
        unsigned char mark = static_cast<unsigned char>(round * 50 + 5);
        for (int copy = 0; copy < 200; ++copy) {
            for (const auto& c : cases) {
                auto* block =
                    static_cast<unsigned char*>(ccAllocateSmallBlock(c.size, std::align_val_t(c.align)));
                ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % c.align, 0u) << c.size << " " << c.align;
                std::memset(block, mark, c.size);
                blocks.push_back({block, c.size, mark, c.align});
                mark = static_cast<unsigned char>(mark * 7 + 1);
            }
        }
        for (const Filled& filled : blocks) {
            for (size_t i = 0; i < filled.size; ++i) {
                ASSERT_EQ(filled.block[i], filled.mark) << "size " << filled.size << " byte " << i;
            }
            ccFreeSmallBlock(filled.block, filled.size, std::align_val_t(filled.align));
        }
    }
    ccFreeSmallBlock(nullptr, 64, std::align_val_t(64));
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

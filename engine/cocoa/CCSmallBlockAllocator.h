#pragma once

#include <cstddef>
#include <new>

namespace engine {

// Memory for the many small, short-lived pieces of object trees (engine objects, dictionary
// entries and tables). Blocks come in steps of 16 bytes up to kCCSmallBlockLimit; larger
// requests go to the global operator new. A freed block goes back on a list of its size
// with no merging, so tearing down a tree of a million objects costs a list push each,
// not the C library's coalescing. Each thread keeps a short list per size and trades whole
// batches with a shared store, so blocks freed on another thread are reused too. Freed
// memory stays with the store for later trees; it is not returned to the system.
// Under AddressSanitizer every request goes to the global operator new, so the checker
// still sees each object's own lifetime.
constexpr std::size_t kCCSmallBlockLimit = 512;

// size must be the same in the matching free.
void* ccAllocateSmallBlock(std::size_t size);
void ccFreeSmallBlock(void* block, std::size_t size);

// For types aligned beyond 16 bytes (objects laid out by cache line): every block whose size
// is a multiple of kCCSmallBlockAlignment starts on such a boundary, so these come from the
// same lists; a larger alignment or another size goes to the global aligned operator new.
// size and align must be the same in the matching free.
constexpr std::size_t kCCSmallBlockAlignment = 64;
void* ccAllocateSmallBlock(std::size_t size, std::align_val_t align);
void ccFreeSmallBlock(void* block, std::size_t size, std::align_val_t align);

}  // namespace engine

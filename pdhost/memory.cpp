// Memory blocks from Pd's allocator. Pd's resize and release want the size
// of the block, which each block carries in front.
#include <cstdint>
#include <cstring>

#include "pdhost/internal.h"

namespace {

// The alignment pads the header to 16 bytes, so the address after it is as aligned to 16 as the
// block itself.
struct alignas(16) BlockHeader {
    size_t size; // bytes after the header
};

// Refuses negative sizes and those whose sum with the header would wrap; 0 passes and gives a
// block of the header alone.
bool fits(quor_int size)
{
    return size >= 0 && static_cast<uint64_t>(size) <= SIZE_MAX - sizeof(BlockHeader);
}

} // namespace

extern "C" void *sysmem_newptrclear(quor_int size)
{
    if (!fits(size)) return nullptr;
    auto *block = static_cast<BlockHeader *>(pdhost::pd::bytes(sizeof(BlockHeader) + static_cast<size_t>(size)));
    if (block == nullptr) return nullptr;
    block->size = static_cast<size_t>(size);
    return block + 1;
}

extern "C" void *sysmem_resizeptrclear(void *p, quor_int size)
{
    if (p == nullptr) return sysmem_newptrclear(size);
    if (!fits(size)) return nullptr;
    BlockHeader *old = static_cast<BlockHeader *>(p) - 1;
    // Read before the resize, which may move the block and leave old dangling.
    const size_t old_size = old->size;
    auto *block = static_cast<BlockHeader *>(
        pdhost::pd::resize_bytes(old, sizeof(BlockHeader) + old_size, sizeof(BlockHeader) + static_cast<size_t>(size)));
    if (block == nullptr) return nullptr;
    block->size = static_cast<size_t>(size);
    // Only growth needs clearing: from 8 to 24 bytes, bytes 8 to 23 become zero.
    if (block->size > old_size) std::memset(reinterpret_cast<char *>(block + 1) + old_size, 0, block->size - old_size);
    return block + 1;
}

extern "C" void sysmem_freeptr(void *p)
{
    if (p == nullptr) return;
    BlockHeader *block = static_cast<BlockHeader *>(p) - 1;
    // The size includes the header: a 24-byte block is released as 40.
    pdhost::pd::free_bytes(block, sizeof(BlockHeader) + block->size);
}

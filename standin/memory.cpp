// Memory blocks with accounting and fault injection.
#include <cstdlib>
#include <cstring>

#include "standin/internal.h"
#include "standin/standin.h"

namespace {

// Each block carries its size in front, so that a resize can zero what it adds.
struct alignas(16) BlockHeader {
    // Hands out zeroed blocks, each behind a header that records its size, and can refuse
    // allocations on request. The allocating calls ask allocation_allowed first, as object_alloc
    // does; live_blocks counts blocks and instances together through count_allocation.
    quor_int size;
};

std::atomic<int64_t> skip_before_failing{0};
std::atomic<int64_t> failures_left{0};
std::atomic<int64_t> refused{0};
std::atomic<int64_t> live_blocks{0};

} // namespace

namespace standin {

void fail_allocations(int64_t skip, int64_t count)
{
    skip_before_failing.store(skip);
    failures_left.store(count);
    refused.store(0);
}

int64_t failed_allocations()
{
    return refused.load();
}

int64_t live_allocations()
{
    return live_blocks.load();
}

bool allocation_allowed()
{
    // With no failures pending, the skip count is left alone. After fail_allocations(2, 1) two
    // requests pass, the third is refused and the fourth passes again.
    if (failures_left.load() <= 0) return true;
    if (skip_before_failing.load() > 0) {
        skip_before_failing.fetch_sub(1);
        return true;
    }
    failures_left.fetch_sub(1);
    refused.fetch_add(1);
    return false;
}

void count_allocation(int delta)
{
    live_blocks.fetch_add(delta);
}

} // namespace standin

extern "C" void *sysmem_newptrclear(quor_int size)
{
    // A negative size is turned down before the check, so it uses up neither a skip nor a failure.
    if (size < 0 || !standin::allocation_allowed()) return nullptr;
    auto *block = static_cast<BlockHeader *>(std::calloc(1, sizeof(BlockHeader) + static_cast<size_t>(size)));
    if (block == nullptr) return nullptr;
    block->size = size;
    standin::count_allocation(1);
    return block + 1;
}

extern "C" void *sysmem_resizeptrclear(void *p, quor_int size)
{
    if (p == nullptr) return sysmem_newptrclear(size);
    if (size < 0 || !standin::allocation_allowed()) return nullptr;
    BlockHeader *old = static_cast<BlockHeader *>(p) - 1;
    quor_int old_size = old->size;
    auto *block = static_cast<BlockHeader *>(std::realloc(old, sizeof(BlockHeader) + static_cast<size_t>(size)));
    // On failure the old block stays valid and still belongs to the caller.
    if (block == nullptr) return nullptr;
    // Growing from 8 to 24 bytes clears the 16 bytes from offset 8.
    if (size > old_size)
        std::memset(reinterpret_cast<char *>(block + 1) + old_size, 0, static_cast<size_t>(size - old_size));
    block->size = size;
    return block + 1;
}

extern "C" void sysmem_freeptr(void *p)
{
    if (p == nullptr) return;
    // The pointer must come from the calls above, since the true start of the block lies one
    // header before it.
    std::free(static_cast<BlockHeader *>(p) - 1);
    standin::count_allocation(-1);
}

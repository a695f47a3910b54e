// The hand-over ring and mailbox.
#include "lanepick/handover/handover.h"

#include <new>

namespace {

constexpr uint8_t mailbox_fresh = LANEPICK_MAILBOX_FRESH;
constexpr uint8_t mailbox_index = 0x3;

void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
    __builtin_ia32_pause();
#endif
}

} // namespace

void lanepick_handover_init(lanepick_handover *h)
{
    new (h) lanepick_handover{};
    h->mailbox_back = 0;
    h->mailbox_middle.store(1, std::memory_order_relaxed);
    h->mailbox_front = 2;
}

// A spin lock that needs nothing from the operating system. The audio thread
// never takes it, so only message threads ever wait here. Producers hold it
// for a few stores, except the variant's channel change, which resizes the
// slot array under it while audio is idle: another message thread may then
// spin for the length of one host allocation.
void lanepick_handover_lock(lanepick_handover *h)
{
    while (h->producer_lock.test_and_set(std::memory_order_acquire))
        while (h->producer_lock.test(std::memory_order_relaxed)) cpu_relax();
}

void lanepick_handover_unlock(lanepick_handover *h)
{
    h->producer_lock.clear(std::memory_order_release);
}

void lanepick_handover_push(lanepick_handover *h, int32_t selection, int32_t length)
{
    const lanepick_command command{selection, length, ++h->next_seq};
    const uint32_t write = h->ring_write.load(std::memory_order_relaxed);
    if (write - h->ring_read.load(std::memory_order_acquire) < LANEPICK_RING_SIZE) {
        h->ring[write % LANEPICK_RING_SIZE] = command;
        h->ring_write.store(write + 1, std::memory_order_release);
        return;
    }
    h->mailbox[h->mailbox_back] = command;
    const uint8_t back = static_cast<uint8_t>(h->mailbox_back | mailbox_fresh);
    h->mailbox_back = h->mailbox_middle.exchange(back, std::memory_order_acq_rel) & mailbox_index;
}

bool lanepick_handover_pop(lanepick_handover *h, lanepick_command *out)
{
    for (;;) {
        if (!h->mailbox_held && (h->mailbox_middle.load(std::memory_order_relaxed) & mailbox_fresh)) {
            h->mailbox_front = h->mailbox_middle.exchange(h->mailbox_front, std::memory_order_acq_rel) & mailbox_index;
            h->mailbox_held = true;
        }
        const uint32_t read = h->ring_read.load(std::memory_order_relaxed);
        const bool ring_pending = read != h->ring_write.load(std::memory_order_acquire);
        const lanepick_command *mail = h->mailbox_held ? &h->mailbox[h->mailbox_front] : nullptr;

        lanepick_command command;
        if (ring_pending && (mail == nullptr || h->ring[read % LANEPICK_RING_SIZE].seq < mail->seq)) {
            command = h->ring[read % LANEPICK_RING_SIZE];
            h->ring_read.store(read + 1, std::memory_order_release);
        } else if (mail != nullptr) {
            command = *mail;
            h->mailbox_held = false;
        } else {
            return false;
        }
        if (command.seq <= h->taken_seq) continue; // overtaken by a newer mailbox command
        h->taken_seq = command.seq;
        *out = command;
        return true;
    }
}

// The hand-over of selection changes from the message side to the audio
// thread.
//
// Every change becomes a command: the new selection, the crossfade length
// decided when the message arrived (or no crossfade), and a sequence number.
// Commands travel through a ring with one writer, the message side, and one
// reader, the audio thread: message threads take turns at the writing end
// through a small lock, the producer lock, that the audio thread never
// touches. When the ring is full the change goes into a latest-wins mailbox
// instead, so the message side never waits for the audio thread. The audio
// thread takes commands in sequence order and drops any that a newer mailbox
// command has overtaken.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

enum : int32_t {
    LANEPICK_NO_CROSSFADE = -1 // switch without touching the ramp slots
};

enum : uint32_t {
    LANEPICK_RING_SIZE = 64 // commands; a power of two
};

enum : uint8_t {
    LANEPICK_MAILBOX_FRESH = 0x4 // in mailbox_middle: the middle buffer holds a command not yet taken
};

struct lanepick_command {
    int32_t selection; // 0 = off, else the input, 1-based
    int32_t length;    // samples, or LANEPICK_NO_CROSSFADE
    uint64_t seq;      // 1 for the first command, then one more each
};

struct lanepick_handover {
    std::atomic_flag producer_lock;
    uint64_t next_seq;    // message side, under the lock
    uint8_t mailbox_back; // message side, under the lock: the mailbox buffer written next

    std::atomic<uint32_t> ring_write; // commands ever pushed
    std::atomic<uint32_t> ring_read;  // commands ever taken
    lanepick_command ring[LANEPICK_RING_SIZE];

    // A triple buffer: the message side writes its back buffer and swaps it
    // with the middle one, marking it fresh; the audio thread swaps a fresh
    // middle with its front buffer.
    lanepick_command mailbox[3];
    std::atomic<uint8_t> mailbox_middle; // buffer index, with LANEPICK_MAILBOX_FRESH
    uint8_t mailbox_front;               // audio thread
    bool mailbox_held;                   // audio thread: mailbox[mailbox_front] is not yet taken

    uint64_t taken_seq; // audio thread: the newest command taken
};

static_assert(std::is_trivially_destructible_v<lanepick_handover>);

// Makes a hand-over in zeroed memory ready for use. [message-thread]
void lanepick_handover_init(lanepick_handover *h);

// Take and release the producer lock. Never called on the audio thread.
// [message-thread]
void lanepick_handover_lock(lanepick_handover *h);
void lanepick_handover_unlock(lanepick_handover *h);

// Hands a change to the audio thread; the caller holds the producer lock.
// [message-thread]
void lanepick_handover_push(lanepick_handover *h, int32_t selection, int32_t length);

// The next command in sequence order, or false when none is pending.
// [audio-thread]
bool lanepick_handover_pop(lanepick_handover *h, lanepick_command *out);

// True when pop would find nothing: the audio thread tests this inline before
// it calls pop, since nearly every vector finds nothing.
// [audio-thread]
inline bool lanepick_handover_empty(lanepick_handover *h)
{
    return !h->mailbox_held && (h->mailbox_middle.load(std::memory_order_relaxed) & LANEPICK_MAILBOX_FRESH) == 0 &&
           h->ring_read.load(std::memory_order_relaxed) == h->ring_write.load(std::memory_order_acquire);
}

// Holds the producer lock for a scope. [message-thread]
struct lanepick_producer_guard {
    explicit lanepick_producer_guard(lanepick_handover *h) : h(h) { lanepick_handover_lock(h); }
    ~lanepick_producer_guard() { lanepick_handover_unlock(h); }
    lanepick_producer_guard(const lanepick_producer_guard &) = delete;
    lanepick_producer_guard &operator=(const lanepick_producer_guard &) = delete;
    lanepick_handover *h;
};

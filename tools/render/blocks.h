// Signals computed ahead of the chain, a block of frames at a time, by
// several threads. Every signal is a pure function of the frame, so the
// samples are the same however the work is shared out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/render/signals.h"

namespace render {

class SignalBlocks {
public:
    // signals: those the render reads (repeats are taken once); vector: the
    // chain's vector size, of which the block is a multiple; length: frames
    // in the render.
    SignalBlocks(const std::vector<const Signal *> &signals, int vector, int64_t length);
    ~SignalBlocks();
    SignalBlocks(const SignalBlocks &) = delete;
    SignalBlocks &operator=(const SignalBlocks &) = delete;

    // Copies frames start .. start + count - 1 of signal (one of those given)
    // to out; count is at most the vector size.
    void copy(const Signal *signal, double *out, int64_t start, int count);

    int threads() const { return static_cast<int>(workers_.size()) + 1; }

private:
    // Frames of one block, held in one of two sets of buffers: while the
    // chain reads one, the workers fill the other with the next block.
    struct Block {
        std::vector<std::vector<double>> buffers; // by signal
        int64_t first = -1, frames = 0;
        bool holds(int64_t start, int count) const { return start >= first && start + count <= first + frames; }
    };
    void start(int target, int64_t first); // hands block target, from frame first, to the workers
    void finish();                         // helps with the round started, and waits for it
    void run_jobs();
    void work();

    std::vector<const Signal *> signals_;
    std::map<const Signal *, size_t> index_;
    int64_t block_ = 0, length_ = 0;
    Block blocks_[2];
    int current_ = 0;
    bool pending_ = false; // a round is started and not yet finished

    // The pool: a round fills one block; its jobs are pieces of one signal's block.
    std::vector<std::thread> workers_;
    std::mutex lock_;
    std::condition_variable wake_, finished_;
    uint64_t round_ = 0;
    int idle_ = 0; // workers done with the current round
    bool stop_ = false;
    int target_ = 0; // the block the round fills
    std::atomic<size_t> next_job_{0};
    size_t jobs_ = 0;
};

} // namespace render

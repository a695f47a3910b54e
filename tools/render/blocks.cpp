// The pool that computes signal blocks.
#include "tools/render/blocks.h"

#include <algorithm>
#include <cstring>

namespace render {

namespace {

constexpr int64_t piece = 1024;                     // frames of one job
constexpr int64_t block_samples = int64_t{1} << 20; // the buffers of one block, 8 MiB
constexpr int64_t parallel_work = int64_t{1} << 20; // samples below which one thread does it all

} // namespace

SignalBlocks::SignalBlocks(const std::vector<const Signal *> &signals, int vector, int64_t length) : length_(length)
{
    for (const Signal *s : signals) {
        if (s == nullptr || index_.count(s) != 0) continue;
        index_[s] = signals_.size();
        signals_.push_back(s);
    }
    // The sample budget is split among the signals, with at least 4096 frames for each: 4 signals
    // get 262144 frames, which a vector of 100 rounds down to 262100. Whole vectors matter because
    // copy takes a request from a single block, and one that straddled two would not be found.
    const int64_t wanted = std::max<int64_t>(4096, block_samples / std::max<int64_t>(1, signals_.size()));
    block_ = std::max<int64_t>(1, std::min(wanted, std::max<int64_t>(length, 1)) / vector) * vector;
    for (Block &b : blocks_) b.buffers.resize(signals_.size());
    if (static_cast<int64_t>(signals_.size()) * length < parallel_work) return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The thread that calls copy runs jobs too, so 8 cores get 7 workers, and 16 or more get 15.
    const unsigned extra = std::min(cores, 16u) - 1;
    for (unsigned i = 0; i < extra; ++i) workers_.emplace_back([this] { work(); });
}

SignalBlocks::~SignalBlocks()
{
    if (pending_) finish();
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : workers_) t.join();
}

// Reading forward finds the next block already started; a jump elsewhere is computed on the spot.
// current_ and pending_ are used without the lock, so calls must come from one thread at a time.
void SignalBlocks::copy(const Signal *signal, double *out, int64_t start_frame, int count)
{
    if (!blocks_[current_].holds(start_frame, count)) {
        if (pending_) finish();
        const int other = 1 - current_;
        if (!blocks_[other].holds(start_frame, count)) {
            start(other, start_frame);
            finish();
        }
        current_ = other;
        const Block &now = blocks_[current_];
        if (!workers_.empty() && now.first + now.frames < length_) start(1 - current_, now.first + now.frames);
    }
    const Block &b = blocks_[current_];
    std::memcpy(out, b.buffers[index_.at(signal)].data() + (start_frame - b.first),
                sizeof(double) * static_cast<size_t>(count));
}

// The round before must be finished, because run_jobs reads target_, jobs_ and the buffers without
// the lock.
void SignalBlocks::start(int target, int64_t first)
{
    Block &b = blocks_[target];
    b.first = first;
    b.frames = std::min(block_, length_ - first);
    for (std::vector<double> &buffer : b.buffers) buffer.resize(static_cast<size_t>(b.frames));
    {
        std::lock_guard<std::mutex> guard(lock_);
        target_ = target;
        jobs_ = signals_.size() * static_cast<size_t>((b.frames + piece - 1) / piece);
        next_job_ = 0;
        ++round_;
        idle_ = 0;
    }
    pending_ = true;
    wake_.notify_all();
}

void SignalBlocks::finish()
{
    run_jobs();
    std::unique_lock<std::mutex> guard(lock_);
    // This counts workers, not jobs: one that wakes late and finds no job left must still be out
    // of run_jobs before start resets next_job_.
    finished_.wait(guard, [this] { return idle_ == static_cast<int>(workers_.size()); });
    pending_ = false;
}

void SignalBlocks::run_jobs()
{
    Block &b = blocks_[target_];
    const size_t pieces = static_cast<size_t>((b.frames + piece - 1) / piece);
    // The atomic increment gives each job to one thread. With 2 signals and 2500 frames there are
    // 3 pieces and 6 jobs; job 5 is signal 1 from frame 2048, 452 frames long.
    for (size_t job = next_job_++; job < jobs_; job = next_job_++) {
        const size_t s = job / pieces;
        const int64_t from = static_cast<int64_t>(job % pieces) * piece;
        const int count = static_cast<int>(std::min(piece, b.frames - from));
        signals_[s]->fill(b.buffers[s].data() + from, b.first + from, count);
    }
}

void SignalBlocks::work()
{
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock_);
            // Comparing round numbers means a notification sent before the worker waits is not
            // lost.
            wake_.wait(guard, [&] { return stop_ || round_ != seen; });
            if (stop_) return;
            seen = round_;
        }
        run_jobs();
        {
            std::lock_guard<std::mutex> guard(lock_);
            ++idle_;
        }
        finished_.notify_one();
    }
}

} // namespace render

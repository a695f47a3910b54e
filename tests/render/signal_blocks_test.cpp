// Signals computed ahead by several threads against the same signals filled
// directly, bit for bit; the tsan preset runs it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/render/blocks.h"
#include "tools/render/signals.h"

namespace {

TEST(SignalBlocks, ThreadsGiveTheSamplesOfADirectFill)
{
    std::vector<std::shared_ptr<const render::Signal>> owned;
    std::vector<const render::Signal *> signals;
    for (int k = 0; k < 24; ++k) {
        owned.push_back(k % 3 == 0 ? render::noise_signal(0.5, static_cast<uint64_t>(k))
                                   : render::sine_signal(100.0 + 37.0 * k, 0.8, 0.01 * k, 48000.0));
        signals.push_back(owned.back().get());
    }
    signals.push_back(signals.front()); // a signal read by two inputs
    const int vector = 96;
    const int64_t length = 100003;
    render::SignalBlocks blocks(signals, vector, length);
    ASSERT_GT(blocks.threads(), 1) << "the case is meant to share the work out";
    std::vector<double> got(vector), want(vector);
    for (int64_t start = 0; start < length; start += vector) {
        const int count = static_cast<int>(std::min<int64_t>(vector, length - start));
        for (const render::Signal *s : signals) {
            blocks.copy(s, got.data(), start, count);
            s->fill(want.data(), start, count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(std::bit_cast<uint64_t>(got[static_cast<size_t>(i)]),
                          std::bit_cast<uint64_t>(want[static_cast<size_t>(i)]))
                    << "frame " << start + i;
        }
        if (start == 40 * vector) start += 7 * vector; // a gap, as while DSP is off
    }
}

} // namespace

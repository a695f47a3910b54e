// The hand-over under several producers at once, as a queue's concurrent
// test: each producer pushes numbered commands while the consumer takes
// them. Sequence numbers must strictly increase, each producer's commands
// must arrive in the order it pushed them, and the last command pushed must
// be the last one taken. Run under ThreadSanitizer by the tsan preset.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lanepick/handover/handover.h"

namespace {

constexpr int pushes_per_producer = 20000;

TEST(HandoverThreads, SeveralProducersOneConsumerKeepOrderAndTheLastCommand)
{
    struct Row {
        const char *name;
        int producers;
    };
    const Row rows[] = {{"two producers", 2}, {"three producers", 3}, {"four producers", 4}};
    for (const Row &row : rows) {
        lanepick_handover h;
        lanepick_handover_init(&h);
        std::atomic<int> running{row.producers};
        std::vector<lanepick_command> taken;
        taken.reserve(static_cast<size_t>(row.producers) * pushes_per_producer);

        std::thread consumer([&] {
            lanepick_command c;
            for (;;) {
                const bool producing = running.load(std::memory_order_acquire) > 0;
                while (lanepick_handover_pop(&h, &c)) taken.push_back(c);
                if (!producing) break;
            }
        });
        std::vector<std::thread> producers;
        for (int p = 0; p < row.producers; ++p) {
            producers.emplace_back([&h, &running, p] {
                // The selection names the producer, the length numbers its pushes.
                for (int n = 0; n < pushes_per_producer; ++n) {
                    lanepick_producer_guard guard(&h);
                    lanepick_handover_push(&h, p, n);
                }
                running.fetch_sub(1, std::memory_order_release);
            });
        }
        for (std::thread &p : producers) p.join();
        consumer.join();

        const uint64_t last_pushed = h.next_seq;
        ASSERT_FALSE(taken.empty()) << row.name;
        std::vector<int32_t> last_of(row.producers, -1);
        for (size_t i = 0; i < taken.size(); ++i) {
            if (i > 0) {
                ASSERT_GT(taken[i].seq, taken[i - 1].seq) << row.name << ", command " << i;
            }
            const lanepick_command &c = taken[i];
            ASSERT_TRUE(c.selection >= 0 && c.selection < row.producers) << row.name << ", command " << i;
            ASSERT_GT(c.length, last_of[c.selection]) << row.name << ", producer " << c.selection;
            last_of[c.selection] = c.length;
        }
        EXPECT_EQ(taken.back().seq, last_pushed) << row.name;
        EXPECT_EQ(last_pushed, static_cast<uint64_t>(row.producers) * pushes_per_producer) << row.name;
    }
}

} // namespace

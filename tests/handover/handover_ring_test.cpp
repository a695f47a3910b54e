// The hand-over ring and mailbox on their own: order, and overflow into the
// mailbox.
#include <gtest/gtest.h>

#include <vector>

#include "lanepick/handover/handover.h"

namespace {

// Exercises the hand-over from a single thread, so the order of results is fully determined. Each
// test starts from a freshly initialised hand-over, queues commands through push, then drains them
// with pop_all and compares what comes out. Every push takes the producer guard for just that one
// call, and draining takes no guard.
struct Handover : ::testing::Test {
    lanepick_handover h;
    void SetUp() override { lanepick_handover_init(&h); }

    void push(int32_t selection, int32_t length = LANEPICK_NO_CROSSFADE)
    {
        lanepick_producer_guard guard(&h);
        lanepick_handover_push(&h, selection, length);
    }

    std::vector<lanepick_command> pop_all()
    {
        std::vector<lanepick_command> taken;
        lanepick_command c;
        while (lanepick_handover_pop(&h, &c)) taken.push_back(c);
        return taken;
    }
};

TEST_F(Handover, CommandsArriveInOrderWithTheirLengths)
{
    push(2, 40);
    push(0);
    push(3, 0);
    const auto taken = pop_all();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].selection, 2);
    EXPECT_EQ(taken[0].length, 40);
    EXPECT_EQ(taken[1].selection, 0);
    EXPECT_EQ(taken[1].length, LANEPICK_NO_CROSSFADE);
    EXPECT_EQ(taken[2].selection, 3);
    EXPECT_EQ(taken[2].length, 0);
    EXPECT_TRUE(pop_all().empty());
}

TEST_F(Handover, OverflowKeepsTheRingInOrderAndTheLatestChange)
{
    // Ten more than the ring holds. The first LANEPICK_RING_SIZE commands stay in the ring, and of
    // the ten that do not fit only the last survives, which is why one extra command is expected
    // below.
    const int32_t pushed = LANEPICK_RING_SIZE + 10;
    for (int32_t s = 1; s <= pushed; ++s) push(s, s);
    const auto taken = pop_all();
    ASSERT_EQ(taken.size(), LANEPICK_RING_SIZE + 1u);
    for (uint32_t i = 0; i < LANEPICK_RING_SIZE; ++i) EXPECT_EQ(taken[i].selection, static_cast<int32_t>(i + 1));
    EXPECT_EQ(taken.back().selection, pushed) << "the latest change always arrives";
    EXPECT_EQ(taken.back().length, pushed) << "with its own length";
}

TEST_F(Handover, ChangesAfterAnOverflowFollowTheMailboxInOrder)
{
    // With 64 slots, 1 to 64 fill the ring and 65 to 70 overwrite one another in the mailbox,
    // leaving 70. Ten pops then take 1 to 10, so 11 to 64 remain ahead of 70.
    for (int32_t s = 1; s <= 70; ++s) push(s);
    lanepick_command c;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(lanepick_handover_pop(&h, &c));
    push(71); // the ring has room again
    push(72);
    const auto taken = pop_all();
    std::vector<int32_t> order;
    for (const lanepick_command &t : taken) order.push_back(t.selection);
    std::vector<int32_t> expected;
    for (int32_t s = 11; s <= 64; ++s) expected.push_back(s);
    expected.insert(expected.end(), {70, 71, 72});
    EXPECT_EQ(order, expected);
    for (size_t i = 1; i < taken.size(); ++i) EXPECT_LT(taken[i - 1].seq, taken[i].seq);
}

} // namespace

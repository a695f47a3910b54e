// The repeats of "every" lines, made as the render reaches them: the same
// order as every repeat written out and sorted, and a memory use that does
// not grow with the number of repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/cases.h"
#include "tests/render/render_command.h"
#include "tools/render/events.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;

// Every event written out: the lines in file order, the repeats of a line
// in time order, then sorted by border, keeping that order within one.
std::vector<std::pair<int64_t, int>> written_out(const render::Score &score)
{
    std::vector<render::Event> all = score.events;
    for (const render::Repeat &r : score.repeats)
        for (int64_t k = 0; k < r.count; ++k) {
            all.push_back(r.event);
            all.back().frame = r.frame(k);
        }
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.line < b.line; });
    std::vector<std::pair<int64_t, int>> order;
    for (const render::Event &e : all) order.push_back({render::event_border(score, e.frame), e.line});
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return order;
}

struct OrderCase {
    const char *name;
    const char *score;
};

class RepeatOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RepeatOrder, IsThatOfEveryRepeatWrittenOutAndSorted)
{
    const render::Score score = render::parse_score(GetParam().score, "s.score");
    std::vector<std::pair<int64_t, int>> queued;
    for (render::EventQueue queue(score); !queue.empty();) {
        const int64_t border = queue.border();
        queued.push_back({border, queue.pop().line});
    }
    EXPECT_EQ(queued, written_out(score));
}

const OrderCase order_cases[] = {
    {"at_lines_out_of_time_order", "box lanepick~ 3 1\nlength 640 samples\nat 300 samples int 2\nat 3 samples int 3\n"
                                   "at 0 s int 1\nat 299 samples next\n"},
    {"repeats_sharing_vectors_with_at_lines",
     "box lanepick~ 3 1\nvector 16\nlength 200 samples\nat 40 samples int 1\nevery 7 samples next\n"
     "at 33 samples int 3\nevery 5 samples from 3 samples to 150 samples bang\nat 0 s int 2\n"},
    {"fractional_periods_snapped_to_samples",
     "box lanepick~ 3 1\nrate 44100\nlength 0.5 s\nevery 3.3 ms next\nevery 0.7 ms from 1 ms to 0.3 s int 2\n"},
    {"repeats_after_the_end", "box lanepick~ 2 1\nlength 64 samples\nevery 10 samples from 30 samples to 200 samples "
                              "next\nat 1 s int 1\nevery 1 s from 2 s next\n"},
    {"vector_of_one", "box lanepick~ 2 1\nvector 1\nlength 50 samples\nevery 3 samples next\nevery 2 samples int 1\n"},
};
INSTANTIATE_TEST_SUITE_P(Scores, RepeatOrder, ::testing::ValuesIn(order_cases), case_name<OrderCase>);

// 200 lines of a repeat on every sample make 2 * 10^7 events: written out,
// they would not fit in the address space given.
class RepeatMemory : public lanepick_test::RenderCommand {};

TEST_F(RepeatMemory, ManyRepeatsRenderInBoundedMemory)
{
    if (!lanepick_test::address_space_limited)
        GTEST_SKIP() << "no address space limit under a sanitizer with shadow memory";
    std::string score = "box lanepick~ 2 1\nlength 100000 samples\n";
    for (int i = 0; i < 200; ++i) score += "every 1 samples getconnections\n";
    lanepick_test::spit(work() / "s.score", score);
    const lanepick_test::Result r = run_limited("s.score -o s.f64 -q", 1048576);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::filesystem::file_size(work() / "s.f64"), 8u * 100000u);
}

} // namespace

// Allocation failure, swept: the 1st, 2nd, ... host allocation of creation,
// DSP setup and a channel change fails, once or from then on, until a run
// needs no more than the ones that succeed. Every failure must refuse the
// box cleanly or leave it as it was, and release what it took.
#include <string>
#include <vector>

#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;

namespace {

// Beyond any sweep here: a sweep that reaches it never succeeded.
constexpr int64_t most_allocations = 64;
constexpr int vector_size = 16;

enum class Mode { once, from_then_on };

struct ModeRow {
    const char *name;
    Mode mode;
};
const ModeRow modes[] = {{"once", Mode::once}, {"from then on", Mode::from_then_on}};

void fail_from(int64_t skip, Mode mode)
{
    standin::fail_allocations(skip, mode == Mode::once ? 1 : most_allocations * 1000);
}

// What a box shows of itself from outside, and a vector of its output.
struct Seen {
    int32_t inputs;
    int32_t selected;
    int32_t audio_selected;
    std::vector<std::string> outlets;
    int32_t signal_inlets;
    std::vector<double> heard;
    bool operator==(const Seen &) const = default;
};

Seen seen(lanepick_object *x, lanepick_test::Rig *rig)
{
    Seen s{x->num_inputs, x->selected, x->audio_selected, standin::outlets(x), standin::signal_inlets(x), {}};
    if (rig != nullptr) s.heard = rig->tick(vector_size);
    return s;
}

class AllocationFailure : public lanepick_test::HostTest {};

TEST_F(AllocationFailure, CreationRefusesCleanlyOrMakesTheWholeBox)
{
    struct Row {
        const char *text;
        int32_t inputs;
        int32_t selected;
        int32_t signal_inlets;
    };
    const Row rows[] = {
        {"lanepick~ 4 2 @ramptime 10", 4, 2, 5},
        {"lanepick~", 1, 0, 2},
        {"mcs.lanepick~ 3 1 @stepmode 1", 3, 1, 2},
        {"lanepick~ 1024 1024", 1024, 1024, 1025},
    };
    for (const ModeRow &mode : modes) {
        for (const Row &row : rows) {
            const int64_t live = standin::live_allocations();
            bool made = false;
            int64_t skip = 0;
            for (; skip < most_allocations && !made; ++skip) {
                fail_from(skip, mode.mode);
                void *box = standin::box_new(row.text);
                const bool whole_run = standin::failed_allocations() == 0;
                standin::fail_allocations(0, 0);
                if (whole_run) {
                    EXPECT_NE(box, nullptr) << row.text << ", " << mode.name << ", skip " << skip;
                }
                made = whole_run;
                if (box != nullptr) {
                    auto *x = static_cast<lanepick_object *>(box);
                    EXPECT_EQ(x->num_inputs, row.inputs) << row.text << ", " << mode.name << ", skip " << skip;
                    EXPECT_EQ(x->selected, row.selected) << row.text << ", " << mode.name << ", skip " << skip;
                    EXPECT_NE(x->ramps, nullptr) << row.text << ", " << mode.name << ", skip " << skip;
                    EXPECT_EQ(standin::outlets(x), std::vector<std::string>{"signal"}) << row.text;
                    EXPECT_EQ(standin::signal_inlets(x), row.signal_inlets) << row.text;
                    standin::box_free(box);
                }
                EXPECT_EQ(standin::live_allocations(), live) << row.text << ", " << mode.name << ", skip " << skip;
            }
            EXPECT_TRUE(made) << row.text << ", " << mode.name << ": no run without a failure";
        }
    }
}

TEST_F(AllocationFailure, DspSetupLeavesTheBoxWorking)
{
    for (const ModeRow &mode : modes) {
        bool whole = false;
        for (int64_t skip = 0; skip < most_allocations && !whole; ++skip) {
            Box box = make_box("lanepick~ 3 2 @ramptime 1");
            lanepick_test::Rig rig(box.get(), 3, 8000.0, vector_size);
            standin::box_send(box.get(), "int 3");
            rig.tick(vector_size);
            const Seen before = seen(box.get(), &rig);
            fail_from(skip, mode.mode);
            rig.chain.build(8000.0, vector_size);
            whole = standin::failed_allocations() == 0;
            standin::fail_allocations(0, 0);
            ASSERT_TRUE(rig.chain.has_perform(box.get())) << mode.name << ", skip " << skip;
            // A vector of input 3 alone, as before the rebuild.
            EXPECT_EQ(seen(box.get(), &rig), before) << mode.name << ", skip " << skip;
        }
        EXPECT_TRUE(whole) << mode.name << ": no run without a failure";
    }
}

TEST_F(AllocationFailure, AChannelChangeTakesEffectWholeOrNotAtAll)
{
    struct Row {
        const char *name;
        int from;
        int to;
        int32_t selected_after; // when the change takes effect
    };
    const Row rows[] = {
        {"more channels", 4, 9, 3},
        {"fewer channels", 4, 2, 2},
        {"many more channels", 2, 1000, 2},
    };
    for (const ModeRow &mode : modes) {
        for (const Row &row : rows) {
            bool changed = false;
            for (int64_t skip = 0; skip < most_allocations && !changed; ++skip) {
                const int64_t live = standin::live_allocations();
                {
                    Box box = make_box("mcs.lanepick~ " + std::to_string(row.from) + " 3");
                    lanepick_test::Rig rig(box.get(), row.from, 8000.0, vector_size);
                    const Seen before = seen(box.get(), nullptr);
                    fail_from(skip, mode.mode);
                    rig.chain.set_inlet_channels(box.get(), 1, row.to);
                    changed = standin::failed_allocations() == 0;
                    standin::fail_allocations(0, 0);
                    if (changed) {
                        EXPECT_EQ(box->num_inputs, row.to) << row.name << ", " << mode.name;
                    }
                    if (box->num_inputs == row.to) {
                        EXPECT_EQ(box->selected, row.selected_after) << row.name << ", " << mode.name;
                        rig.inputs = row.to;
                    } else {
                        EXPECT_EQ(seen(box.get(), nullptr), before)
                            << row.name << ", " << mode.name << ", skip " << skip;
                        rig.inputs = row.from;
                        rig.chain.set_inlet_channels(box.get(), 1, row.from);
                    }
                    // Whichever it was, the box plays the input it now selects.
                    const std::vector<double> heard = rig.tick(vector_size);
                    const double expected = 1.0 / box->audio_selected;
                    for (double v : heard) ASSERT_EQ(v, expected) << row.name << ", " << mode.name << ", skip " << skip;
                }
                EXPECT_EQ(standin::live_allocations(), live) << row.name << ", " << mode.name << ", skip " << skip;
            }
            EXPECT_TRUE(changed) << row.name << ", " << mode.name << ": no run without a failure";
        }
    }
}

} // namespace

// Both perform routines against the per-sample rule, bit for bit, on random
// vectors: outputs, every slot, the list of ramping slots and the routines'
// own state, call after call. The float routines against the double ones on
// the same vectors rounded to float: the same state, and the double output
// rounded.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "audio/instance.h"
#include "audio/reference.h"

using lanepick_test::same_bits;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// When two different NaNs meet in an addition, which one comes out depends on
// the operand order the compiler picked, in either routine. Input NaNs are
// therefore the machine's own, the NaN that 0 * inf and inf - inf make, so
// that every NaN in play has the same bits and outputs can be compared whole.
const double machine_nan = [] {
    volatile double zero = 0.0;
    return zero * inf;
}();

// What a row of random vectors stresses; every row also draws the rest.
struct Scenario {
    const char *name;
    int32_t inputs = 0; // 0: drawn for every trial
    int32_t frames = 0; // 0: drawn for every vector
    int32_t most_frames = 256;
    bool specials = false;        // -0.0, NaN, infinities and extremes in the inputs
    bool aliased = false;         // the output vector is one of the input vectors
    bool short_ramps = false;     // ramps of a few samples, ending inside vectors
    bool many_changes = false;    // several changes per vector, fades reversed
    bool other_delivered = false; // the host delivers fewer (or more) vectors than inputs
    bool stepmode = false;
    bool ramptime_changes = false; // host vectors split in two calls with a ramptime change between
    bool curves = false;           // the curve drawn for every vector, and changed inside host vectors
};

using Random = std::mt19937_64;

int32_t between(Random &r, int32_t lo, int32_t hi)
{
    return std::uniform_int_distribution<int32_t>(lo, hi)(r);
}

bool chance(Random &r, double p)
{
    return std::bernoulli_distribution(p)(r);
}

double sample(Random &r, bool specials)
{
    if (specials && chance(r, 0.2)) {
        const double odd[] = {-0.0, 0.0, machine_nan, inf, -inf, 1e300, -1e300, 4.9e-324, -2.2e-308};
        return odd[between(r, 0, 8)];
    }
    return std::uniform_real_distribution<double>(-1.0, 1.0)(r);
}

int32_t ramp_length(Random &r, const Scenario &s)
{
    if (s.short_ramps) return between(r, 0, 9);
    switch (between(r, 0, 4)) {
    case 0: return 0;
    case 1: return between(r, 1, 8);
    case 2: return between(r, 1, 300);
    case 3: return between(r, 1, 5000);
    default: return chance(r, 0.1) ? INT32_MAX : between(r, 1, 100000);
    }
}

double control_sample(Random &r, int32_t inputs)
{
    switch (between(r, 0, 9)) {
    case 0: return nan;
    case 1: return chance(r, 0.5) ? inf : -inf;
    case 2: return chance(r, 0.5) ? 1e10 : -1e10;
    case 3: {
        // At the ends of the 32-bit range.
        const double ends[] = {2147483647.0, 2147483647.5, 2147483648.0, -2147483648.0, -2147483648.5, -2147483649.0};
        return ends[between(r, 0, 5)];
    }
    case 4: return chance(r, 0.5) ? -0.5 : 0.999;
    case 5: {
        // On and next to the integers, where truncation changes.
        const double whole = between(r, -3, inputs + 3);
        const int side = between(r, -1, 1);
        return side == 0 ? whole : std::nextafter(whole, side * inf);
    }
    default: return between(r, -3, inputs + 3) + std::uniform_real_distribution<double>(0.0, 1.0)(r);
    }
}

// Runs of equal control values, so that both changes and long runs occur.
void fill_control(Random &r, double *control, int32_t frames, int32_t inputs, bool changes_often)
{
    int32_t i = 0;
    while (i < frames) {
        const int32_t run = changes_often ? between(r, 1, 4) : between(r, 1, std::max(1, frames / 2));
        const double v = control_sample(r, inputs);
        for (int32_t k = 0; k < run && i < frames; ++k, ++i)
            control[i] = chance(r, 0.05) ? control_sample(r, inputs) : v;
    }
}

// The fast and the reference instance, in the same state, and a third for
// the float routine.
struct Pair {
    lanepick_test::Instance fast, slow, single;
    int32_t inputs;

    Pair(Random &r, const Scenario &s, int32_t inputs)
        : fast(lanepick_test::make_instance(inputs)), slow(lanepick_test::make_instance(inputs)),
          single(lanepick_test::make_instance(inputs)), inputs(inputs)
    {
        const double samples_per_ms = std::uniform_real_distribution<double>(1.0, 96.0)(r);
        const int32_t selected = between(r, 0, inputs);
        const int32_t lane = between(r, -1, inputs - 1);
        const int32_t control = between(r, -2, inputs + 2);
        const int32_t step_count = between(r, 0, inputs + 2);
        for (lanepick_object *x : {fast.get(), slow.get(), single.get()}) {
            x->samples_per_ms = samples_per_ms;
            x->audio_selected = selected;
            x->last_lane = lane;
            x->last_control = control;
            x->step_count = step_count;
            x->stepmode = s.stepmode ? 1 : 0;
        }
        set_ramptime(r);
        const double ramping = std::uniform_real_distribution<double>(0.0, 1.0)(r);
        for (int32_t k = 0; k < inputs; ++k) {
            lanepick_ramp slot{0, std::uniform_real_distribution<double>(-0.1, 0.1)(r), sample(r, false)};
            if (chance(r, ramping)) slot.steps_left = std::max(1, ramp_length(r, s));
            fast->ramps[k] = slow->ramps[k] = single->ramps[k] = slot;
        }
        lanepick_list_ramping(fast.get());
        lanepick_list_ramping(single.get());
    }

    void set_ramptime(Random &r)
    {
        const double times[] = {0.0, 0.01, 0.1, 1.0, 7.5, 50.0, -3.0, nan, 1e12};
        const double ramptime = times[between(r, 0, 8)];
        fast->ramptime = slow->ramptime = single->ramptime = ramptime;
    }

    // Linear, equal power, and values beyond either end.
    void set_curve(Random &r)
    {
        const quor_int curves[] = {0, 1, -4, 9};
        fast->curve = slow->curve = single->curve = curves[between(r, 0, 3)];
    }

    void hand_over(Random &r, const Scenario &s)
    {
        const int32_t changes = s.many_changes ? between(r, 1, 6) : between(r, 0, 1);
        for (int32_t c = 0; c < changes; ++c) {
            const int32_t selection = between(r, 0, inputs);
            const int32_t length = chance(r, 0.2) ? LANEPICK_NO_CROSSFADE : ramp_length(r, s);
            for (lanepick_object *x : {fast.get(), slow.get(), single.get()}) {
                lanepick_producer_guard guard(&x->handover);
                lanepick_handover_push(&x->handover, selection, length);
            }
        }
    }
};

// Compares everything the two instances carry; the list must name exactly
// the ramping slots, in ascending order.
void expect_same_state(const lanepick_object *fast, const lanepick_object *slow, const char *when)
{
    ASSERT_EQ(fast->audio_selected, slow->audio_selected) << when;
    ASSERT_EQ(fast->last_lane, slow->last_lane) << when;
    ASSERT_EQ(fast->last_control, slow->last_control) << when;
    ASSERT_EQ(fast->step_count, slow->step_count) << when;
    int32_t listed = 0;
    for (int32_t k = 0; k < fast->num_inputs; ++k) {
        const lanepick_ramp &a = fast->ramps[k], &b = slow->ramps[k];
        ASSERT_EQ(a.steps_left, b.steps_left) << when << ", slot " << k;
        ASSERT_TRUE(same_bits(a.gain, b.gain)) << when << ", slot " << k << ": " << a.gain << " vs " << b.gain;
        ASSERT_TRUE(same_bits(a.increment, b.increment)) << when << ", slot " << k;
        if (a.steps_left == 0) continue;
        ASSERT_LT(listed, fast->ramping_count) << when << ", slot " << k << " ramps but is not listed";
        ASSERT_EQ(fast->ramping[listed], k) << when;
        ++listed;
    }
    ASSERT_EQ(listed, fast->ramping_count) << when;
}

enum class Routine { control, signal };

// Vectors in a row on one pair; returns how many were compared. With floats
// the vectors are rounded to float, and the float routine runs on them too.
int run_trial(Random &r, const Scenario &s, Routine routine, bool floats)
{
    int32_t inputs = chance(r, 0.05) ? between(r, 65, 1024) : chance(r, 0.2) ? between(r, 9, 64) : between(r, 1, 8);
    if (s.inputs != 0) inputs = s.inputs;
    Pair pair(r, s, inputs);
    const int32_t offset = routine == Routine::signal && chance(r, 0.3) ? between(r, 1, 3) : 1;
    int32_t delivered = inputs;
    if (s.other_delivered) delivered = chance(r, 0.7) ? between(r, 0, inputs - 1) : between(r, inputs, inputs + 4);
    const int32_t input_count = offset + delivered;
    for (lanepick_object *x : {pair.fast.get(), pair.slow.get(), pair.single.get()}) x->input_offset = offset;

    int32_t most = s.most_frames;
    if (inputs > 64) most = std::min(most, 256);
    const int vectors = between(r, 1, 8);
    for (int v = 0; v < vectors; ++v) {
        int32_t frames = chance(r, 0.02) ? 0 : between(r, 1, chance(r, 0.5) ? std::min(most, 16) : most);
        if (s.frames != 0) frames = s.frames;
        // Each instance gets its own copy of the inputs, since the output may overwrite one.
        std::vector<std::vector<double>> inputs_fast(input_count, std::vector<double>(frames + 1));
        for (auto &b : inputs_fast) {
            for (double &value : b) value = sample(r, s.specials);
        }
        if (routine == Routine::signal) fill_control(r, inputs_fast[0].data(), frames, inputs, s.many_changes);
        if (s.specials && delivered > 0 && chance(r, 0.3)) {
            // The same input in two slots: its specials meet in the sum.
            inputs_fast[offset + between(r, 0, delivered - 1)] = inputs_fast[offset + between(r, 0, delivered - 1)];
        }
        if (floats) {
            for (auto &b : inputs_fast) {
                for (double &value : b) value = static_cast<float>(value);
            }
        }
        std::vector<std::vector<double>> inputs_slow = inputs_fast;
        std::vector<std::vector<float>> inputs_single;
        for (const auto &b : inputs_fast) inputs_single.emplace_back(b.begin(), b.end());
        std::vector<double> out_fast(frames + 1, -7.0), out_slow(frames + 1, -7.0);
        std::vector<float> out_single(frames + 1, -7.0f);
        std::vector<double *> ins_fast, ins_slow;
        std::vector<float *> ins_single;
        for (int32_t k = 0; k < input_count; ++k) {
            ins_fast.push_back(inputs_fast[k].data());
            ins_slow.push_back(inputs_slow[k].data());
            ins_single.push_back(inputs_single[k].data());
        }
        double *target_fast = out_fast.data(), *target_slow = out_slow.data();
        float *target_single = out_single.data();
        if (s.aliased && chance(r, 0.8)) {
            const int32_t vector = between(r, 0, input_count - 1);
            target_fast = ins_fast[vector];
            target_slow = ins_slow[vector];
            target_single = ins_single[vector];
        }

        if (routine == Routine::control)
            pair.hand_over(r, s);
        else if (chance(r, 0.2))
            pair.hand_over(r, s);

        // A host vector split in two calls, with a new ramptime or curve between them.
        if (s.curves) pair.set_curve(r);
        const bool split_call = s.ramptime_changes || s.curves;
        const int32_t split = split_call && frames > 1 ? between(r, 1, frames - 1) : frames;
        const std::pair<int32_t, int32_t> calls[] = {{0, split}, {split, frames - split}};
        for (const auto &[from, call_frames] : calls) {
            if (from > 0) {
                if (call_frames == 0) continue;
                if (s.ramptime_changes) pair.set_ramptime(r);
                if (s.curves) pair.set_curve(r);
            }
            std::vector<double *> at_fast, at_slow;
            std::vector<float *> at_single;
            for (int32_t k = 0; k < input_count; ++k) {
                at_fast.push_back(ins_fast[k] + from);
                at_slow.push_back(ins_slow[k] + from);
                at_single.push_back(ins_single[k] + from);
            }
            double *outs[] = {target_fast + from};
            float *outs_single[] = {target_single + from};
            if (routine == Routine::control) {
                lanepick_perform_control(pair.fast.get(), nullptr, at_fast.data(), input_count, outs, 1, call_frames, 0,
                                         nullptr);
                lanepick_reference::perform_control(pair.slow.get(), at_slow.data(), input_count, target_slow + from,
                                                    call_frames);
                if (floats)
                    lanepick_perform_control32(pair.single.get(), nullptr, at_single.data(), input_count, outs_single,
                                               1, call_frames, 0, nullptr);
            } else {
                lanepick_perform_signal(pair.fast.get(), nullptr, at_fast.data(), input_count, outs, 1, call_frames, 0,
                                        nullptr);
                lanepick_reference::perform_signal(pair.slow.get(), at_slow.data(), input_count, target_slow + from,
                                                   call_frames);
                if (floats)
                    lanepick_perform_signal32(pair.single.get(), nullptr, at_single.data(), input_count, outs_single, 1,
                                              call_frames, 0, nullptr);
            }
        }

        for (int32_t i = 0; i <= frames; ++i)
            EXPECT_TRUE(same_bits(target_fast[i], target_slow[i]))
                << s.name << ": " << inputs << " inputs, " << delivered << " delivered, " << frames
                << " frames, sample " << i << ": " << target_fast[i] << " vs " << target_slow[i];
        expect_same_state(pair.fast.get(), pair.slow.get(), s.name);
        if (floats) {
            for (int32_t i = 0; i <= frames; ++i)
                EXPECT_TRUE(same_bits(static_cast<float>(target_fast[i]), target_single[i]))
                    << s.name << ", float routine: " << inputs << " inputs, " << delivered << " delivered, " << frames
                    << " frames, sample " << i << ": " << target_single[i] << " vs "
                    << static_cast<float>(target_fast[i]);
            expect_same_state(pair.single.get(), pair.fast.get(), s.name);
        }
        if (::testing::Test::HasFailure()) return v + 1;
    }
    return vectors;
}

const Scenario scenarios[] = {
    {.name = "ramps that end inside vectors", .short_ramps = true},
    {.name = "several overlapping and reversed fades", .short_ramps = true, .many_changes = true},
    {.name = "-0.0, NaN and infinities in the inputs", .specials = true, .many_changes = true},
    {.name = "the output on an input vector", .aliased = true, .many_changes = true},
    {.name = "vector sizes 1 to 4096", .most_frames = 4096},
    {.name = "fewer or more vectors delivered than inputs", .many_changes = true, .other_delivered = true},
    {.name = "step mode", .short_ramps = true, .many_changes = true, .stepmode = true},
    {.name = "a ramptime change inside a host vector", .many_changes = true, .ramptime_changes = true},
    {.name = "the equal-power curve, switched inside host vectors",
     .short_ramps = true,
     .many_changes = true,
     .curves = true},
    {.name = "all at once",
     .most_frames = 4096,
     .specials = true,
     .aliased = true,
     .short_ramps = true,
     .many_changes = true,
     .other_delivered = true,
     .stepmode = true,
     .ramptime_changes = true,
     .curves = true},
};

// Sizes where the mix's passes of up to eight slots and its chunks meet
// their edges.
const Scenario sizes[] = {
    {.name = "1 input, 64 frames", .inputs = 1, .frames = 64},
    {.name = "3 inputs, 7 frames", .inputs = 3, .frames = 7},
    {.name = "4 inputs, 64 frames", .inputs = 4, .frames = 64},
    {.name = "8 inputs, 200 frames", .inputs = 8, .frames = 200},
    {.name = "9 inputs, 64 frames", .inputs = 9, .frames = 64},
    {.name = "17 inputs, 96 frames", .inputs = 17, .frames = 96},
    {.name = "33 inputs, 129 frames", .inputs = 33, .frames = 129},
    {.name = "1024 inputs, 70 frames", .inputs = 1024, .frames = 70},
    {.name = "5 inputs, 1 frame", .inputs = 5, .frames = 1},
};

int check(Routine routine, bool floats, uint64_t seed, const Scenario *rows, size_t count, int vectors_per_row)
{
    int total = 0;
    for (const Scenario &s : std::span(rows, count)) {
        Random r(seed++);
        int compared = 0;
        while (compared < vectors_per_row) {
            compared += run_trial(r, s, routine, floats);
            if (::testing::Test::HasFailure()) return total;
        }
        total += compared;
    }
    return total;
}

void check(Routine routine, uint64_t seed, bool floats = false)
{
    EXPECT_GE(check(routine, floats, seed, scenarios, std::size(scenarios), 1500), 10000);
    check(routine, floats, seed + 100, sizes, std::size(sizes), 50);
}

TEST(FastRoutines, MessageControlMatchesThePerSampleRuleOnRandomVectors)
{
    check(Routine::control, 100);
}

TEST(FastRoutines, SignalControlMatchesThePerSampleRuleOnRandomVectors)
{
    check(Routine::signal, 200);
}

// The same vectors rounded to float.
TEST(FastRoutines, FloatMessageControlGivesTheDoubleRoutineRounded)
{
    check(Routine::control, 100, true);
}

TEST(FastRoutines, FloatSignalControlGivesTheDoubleRoutineRounded)
{
    check(Routine::signal, 200, true);
}

} // namespace

// The message-controlled perform routine: the worked example, silence and
// bounds, the chunked mix against the per-sample rule, vector splits and
// in-place processing.
#include <random>

#include "audio/reference.h"
#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;
using lanepick_test::Rig;
using lanepick_test::same_bits;

namespace {

double levels(int k, long)
{
    const double values[] = {1.0, 0.5, 0.25, 0.125};
    return values[(k - 1) % 4];
}

// A wandering signal, different for every input, so that mixes show errors.
double wandering(int k, long t)
{
    return std::sin(0.01 * t * k + k) + 0.001 * k;
}

class PerformControl : public lanepick_test::HostTest {};

// 40 kHz makes 0.1 ms exactly 4 samples.
constexpr double rate_4_per_tenth_ms = 40000.0;

TEST_F(PerformControl, CrossfadeOfTheWorkedExample)
{
    Box box = make_box("lanepick~ 3 1");
    Rig rig(box.get(), 3, rate_4_per_tenth_ms, 64, levels);
    standin::box_send(box.get(), "ramp 0.1");
    standin::box_send(box.get(), "int 2");
    const std::vector<double> out = rig.tick(6);
    const double expected[] = {1.0, 0.875, 0.75, 0.625, 0.5, 0.5};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(same_bits(out[i], expected[i])) << "sample " << i << ": " << out[i];
    EXPECT_EQ(box->ramps[0].steps_left, 0);
    EXPECT_EQ(box->ramps[1].steps_left, 0);
    EXPECT_TRUE(same_bits(box->ramps[0].gain, 0.0));
    EXPECT_TRUE(same_bits(box->ramps[1].gain, 1.0));
    EXPECT_TRUE(same_bits(rig.tick(3)[2], 0.5));
}

TEST_F(PerformControl, SelectionWithoutRampsIsTheInputOrSilence)
{
    struct Row {
        const char *name;
        const char *box;
        int channels; // delivered inputs
        int32_t selected;
        double expected;
    };
    const Row rows[] = {
        {"off", "lanepick~ 3", 3, 0, 0.0},
        {"input 2", "lanepick~ 3", 3, 2, 0.5},
        {"the last delivered input", "mcs.lanepick~ 4", 2, 2, 0.5},
        {"above the delivered inputs", "mcs.lanepick~ 4", 2, 3, 0.0},
    };
    for (const Row &row : rows) {
        Box box = make_box(row.box);
        Rig rig(box.get(), row.channels, 44100.0, 16, levels);
        standin::box_send(box.get(), "int " + std::to_string(row.selected));
        for (double v : rig.tick(16)) EXPECT_TRUE(same_bits(v, row.expected)) << row.name << ": " << v;
    }
}

TEST_F(PerformControl, AnotherInputsFadeIsHeardAloneUntilItEnds)
{
    Box box = make_box("lanepick~ 3 1");
    Rig rig(box.get(), 3, rate_4_per_tenth_ms, 64, levels);
    standin::box_send(box.get(), "ramp 0.1");
    standin::box_send(box.get(), "int 0"); // input 1 fades out
    standin::box_send(box.get(), "ramp 0");
    standin::box_send(box.get(), "int 3"); // no crossfade: input 3's slot stays idle
    const std::vector<double> out = rig.tick(6);
    const double expected[] = {1.0, 0.75, 0.5, 0.25, 0.25, 0.25};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(same_bits(out[i], expected[i])) << "sample " << i << ": " << out[i];
}

TEST_F(PerformControl, CallsWithNothingToDo)
{
    Box box = make_box("lanepick~ 2 1");
    Rig rig(box.get(), 2, rate_4_per_tenth_ms, 8, levels);
    standin::box_send(box.get(), "ramp 0.1");
    standin::box_send(box.get(), "int 2");
    rig.tick(1);
    const lanepick_ramp before = box->ramps[0];

    double a[8] = {1, 1, 1, 1, 1, 1, 1, 1}, b[8] = {2, 2, 2, 2, 2, 2, 2, 2}, control[8] = {};
    double out[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    double *ins[] = {control, a, b};
    double *outs[] = {out};
    lanepick_perform_control(box.get(), nullptr, ins, 3, outs, 1, 0, 0, nullptr);
    EXPECT_EQ(out[0], -1.0) << "no frames: nothing written";
    EXPECT_EQ(box->ramps[0].steps_left, before.steps_left) << "no frames: no slot advances";

    lanepick_perform_control(box.get(), nullptr, ins, 1, outs, 1, 8, 0, nullptr);
    for (double v : out) EXPECT_TRUE(same_bits(v, 0.0)) << "no delivered input: silence";
    EXPECT_EQ(box->ramps[0].steps_left, before.steps_left) << "no delivered input: no slot visited";
}

TEST_F(PerformControl, ChunkedMixMatchesThePerSampleRule)
{
    struct Row {
        int inputs;
        int frames;
        unsigned seed;
    };
    const Row rows[] = {{1, 64, 1}, {3, 7, 2}, {4, 64, 3}, {8, 200, 4}, {33, 129, 5}, {1024, 70, 6}, {5, 1, 7}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.inputs << " inputs, " << row.frames << " frames");
        std::mt19937 random(row.seed);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        std::uniform_int_distribution<int> steps(0, row.frames + 3);
        Box fast = make_box("lanepick~ " + std::to_string(row.inputs));
        Box slow = make_box("lanepick~ " + std::to_string(row.inputs));
        for (lanepick_object *x : {fast.get(), slow.get()}) x->input_offset = 1;
        const int32_t selected = std::uniform_int_distribution<int>(0, row.inputs)(random);
        fast->audio_selected = slow->audio_selected = selected;
        for (int k = 0; k < row.inputs; ++k) {
            lanepick_ramp slot{random() % 3 == 0 ? 0 : steps(random), value(random), value(random) * 0.01};
            std::swap(slot.increment, slot.gain);
            fast->ramps[k] = slow->ramps[k] = slot;
        }
        for (lanepick_object *x : {fast.get(), slow.get()}) lanepick_track_ramps(x);
        std::vector<std::vector<double>> buffers(row.inputs + 1, std::vector<double>(row.frames));
        std::vector<double *> ins;
        for (auto &b : buffers) {
            for (double &v : b) v = value(random);
            ins.push_back(b.data());
        }
        std::vector<double> fast_out(row.frames, -7.0), slow_out(row.frames, -7.0);
        double *outs[] = {fast_out.data()};
        lanepick_perform_control(fast.get(), nullptr, ins.data(), row.inputs + 1, outs, 1, row.frames, 0, nullptr);
        lanepick_reference::perform_control(slow.get(), ins.data(), row.inputs + 1, slow_out.data(), row.frames);
        for (int i = 0; i < row.frames; ++i)
            ASSERT_TRUE(same_bits(fast_out[i], slow_out[i]))
                << "sample " << i << ": " << fast_out[i] << " vs " << slow_out[i];
        for (int k = 0; k < row.inputs; ++k) {
            ASSERT_EQ(fast->ramps[k].steps_left, slow->ramps[k].steps_left) << "slot " << k;
            ASSERT_TRUE(same_bits(fast->ramps[k].gain, slow->ramps[k].gain)) << "slot " << k;
        }
    }
}

// Renders with changes at fixed frames, in vectors whose sizes come from split.
std::vector<double> render(int total, const std::function<int(std::mt19937 &)> &split, unsigned seed, int inplace = -1)
{
    Box box = make_box("lanepick~ 4 1 @ramptime 7");
    lanepick_test::Rig rig(box.get(), 4, 44100.0, 256, wandering);
    if (inplace >= 0) {
        rig.chain.set_output_inplace(box.get(), inplace);
        rig.chain.build(44100.0, 256);
    }
    const struct {
        long frame;
        const char *message;
    } score[] = {{0, "int 3"},  {100, "int 2"}, {250, "int 4"},   {251, "int 1"}, {700, "ramp 2"},
                 {700, "next"}, {900, "int 0"}, {1300, "ramp 0"}, {1300, "int 2"}};
    std::mt19937 random(seed);
    std::vector<double> out;
    size_t next = 0;
    while (rig.t < total) {
        while (next < std::size(score) && score[next].frame == rig.t)
            standin::box_send(box.get(), score[next++].message);
        long until = next < std::size(score) ? score[next].frame : total;
        int frames = static_cast<int>(std::min<long>(split(random), until - rig.t));
        for (double v : rig.tick(frames)) out.push_back(v);
    }
    return out;
}

TEST_F(PerformControl, OutputDoesNotDependOnHowTheHostSplitsVectors)
{
    const std::vector<double> whole = render(
        1600, [](std::mt19937 &) { return 256; }, 0);
    struct Row {
        const char *name;
        std::function<int(std::mt19937 &)> split;
    };
    const Row rows[] = {
        {"64 frames", [](std::mt19937 &) { return 64; }},
        {"1 frame", [](std::mt19937 &) { return 1; }},
        {"odd sizes", [](std::mt19937 &) { return 37; }},
        {"random sizes", [](std::mt19937 &r) { return std::uniform_int_distribution<int>(1, 256)(r); }},
    };
    for (const Row &row : rows) {
        const std::vector<double> split = render(1600, row.split, 11);
        ASSERT_EQ(split.size(), whole.size()) << row.name;
        for (size_t i = 0; i < whole.size(); ++i)
            ASSERT_TRUE(same_bits(split[i], whole[i])) << row.name << ", frame " << i;
    }
}

TEST_F(PerformControl, InPlaceOutputMatchesASeparateOutputVector)
{
    const auto split = [](std::mt19937 &r) { return std::uniform_int_distribution<int>(1, 100)(r); };
    const std::vector<double> separate = render(1600, split, 5);
    struct Row {
        const char *name;
        int vector;
    };
    const Row rows[] = {{"on the control vector", 0}, {"on input 1", 1}, {"on input 3", 3}, {"on input 4", 4}};
    for (const Row &row : rows) {
        const std::vector<double> aliased = render(1600, split, 5, row.vector);
        for (size_t i = 0; i < separate.size(); ++i)
            ASSERT_TRUE(same_bits(aliased[i], separate[i])) << row.name << ", frame " << i;
    }
}

} // namespace

// Shared fixtures: the module's class registered once on the stand-in host,
// boxes that clean up after themselves, and renders through a DSP chain.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "lanepick/audio/audio.h"
#include "lanepick/message/message.h"
#include "lanepick/module.h"
#include "standin/standin.h"

namespace lanepick_test {

inline void register_class()
{
    static bool registered = [] {
        ext_main(nullptr);
        return true;
    }();
    (void)registered;
}

struct BoxDeleter {
    void operator()(lanepick_object *x) const { standin::box_free(x); }
};
using Box = std::unique_ptr<lanepick_object, BoxDeleter>;

inline Box make_box(const std::string &text)
{
    register_class();
    return Box(static_cast<lanepick_object *>(standin::box_new(text)));
}

// The value of input k (1-based) at frame t of a render.
using Signal = std::function<double(int k, long t)>;

inline double constant_inputs(int k, long)
{
    return 1.0 / k;
}

// A test fixture with DSP running and the notification record cleared.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_class();
        standin::set_dsp_state(true);
        standin::clear_notifications();
        standin::fail_allocations(0, 0);
    }
    void TearDown() override
    {
        standin::set_dsp_state(false);
        standin::fail_allocations(0, 0);
    }
};

// A box in a chain with one vector per input, fed by a signal each vector.
struct Rig {
    lanepick_object *x;
    standin::DspChain chain;
    int inputs;
    Signal signal;
    long t = 0;

    Rig(lanepick_object *box, int connected_inputs, double rate, int max_frames, Signal s = constant_inputs,
        int control_channels = 0)
        : x(box), inputs(connected_inputs), signal(std::move(s))
    {
        std::vector<int> inlets(1 + connected_inputs, 1);
        inlets[0] = control_channels;
        if (box->is_multichannel) inlets = {control_channels, connected_inputs};
        chain.add(box, inlets);
        chain.build(rate, max_frames);
    }

    // Runs one vector of frames and returns its output.
    std::vector<double> tick(int frames)
    {
        int offset = chain.input_count(x) - inputs;
        for (int k = 1; k <= inputs; ++k)
            for (int i = 0; i < frames; ++i) chain.input(x, offset + k - 1)[i] = signal(k, t + i);
        chain.tick(frames);
        t += frames;
        return std::vector<double>(chain.output(x), chain.output(x) + frames);
    }

    // Runs one vector with control in the control inlet, one value a frame.
    std::vector<double> play(const std::vector<double> &control)
    {
        for (size_t i = 0; i < control.size(); ++i) chain.input(x, 0)[i] = control[i];
        return tick(static_cast<int>(control.size()));
    }
};

// A render to compare with another of the same score: one box of inputs
// connected inputs fed by signal, the messages of score at their frames, and
// the control inlet fed control when it is not empty.
struct Score {
    const char *box;
    int inputs;
    double rate;
    Signal signal;
    std::vector<std::pair<long, const char *>> messages; // in frame order
    std::vector<double> control;
};

// Plays total frames of score in vectors whose sizes come from split (drawn
// with seed), each ending early at the next message; the output lies on
// perform vector inplace unless it is -1.
inline std::vector<double> render(const Score &score, int total, const std::function<int(std::mt19937 &)> &split,
                                  unsigned seed, int inplace = -1)
{
    Box box = make_box(score.box);
    Rig rig(box.get(), score.inputs, score.rate, 256, score.signal, score.control.empty() ? 0 : 1);
    if (inplace >= 0) {
        rig.chain.set_output_inplace(box.get(), inplace);
        rig.chain.build(score.rate, 256);
    }
    std::mt19937 random(seed);
    std::vector<double> out;
    size_t next = 0;
    while (rig.t < total) {
        while (next < score.messages.size() && score.messages[next].first == rig.t)
            standin::box_send(box.get(), score.messages[next++].second);
        const long until = next < score.messages.size() ? score.messages[next].first : total;
        const int frames = static_cast<int>(std::min<long>(split(random), until - rig.t));
        if (!score.control.empty()) std::copy_n(score.control.begin() + rig.t, frames, rig.chain.input(box.get(), 0));
        for (double v : rig.tick(frames)) out.push_back(v);
    }
    return out;
}

// Where two renders first differ in their bits, or "" when they do not.
inline std::string first_difference(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (!same_bits(a[i], b[i]))
            return "frame " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    return "";
}

} // namespace lanepick_test

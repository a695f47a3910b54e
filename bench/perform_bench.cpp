// The cost of one vector of each perform routine, by number of inputs and by
// what the slots are doing. Run with the bench preset.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "lanepick/audio/audio.h"
#include "lanepick/message/message.h"
#include "lanepick/module.h"
#include "standin/standin.h"

namespace {

constexpr int frames = 64;

struct Fixture {
    lanepick_object *x;
    std::vector<std::vector<double>> buffers;
    std::vector<double *> ins;
    std::vector<double> out = std::vector<double>(frames);
    double *outs[1] = {out.data()};

    explicit Fixture(int inputs, bool signal)
    {
        static bool registered = [] {
            ext_main(nullptr);
            return true;
        }();
        (void)registered;
        x = static_cast<lanepick_object *>(standin::box_new("lanepick~ " + std::to_string(inputs) + " 1"));
        x->input_offset = 1;
        x->samples_per_ms = 48.0;
        x->control_is_signal = signal ? 1 : 0;
        buffers.assign(inputs + 1, std::vector<double>(frames));
        for (size_t k = 0; k < buffers.size(); ++k)
            for (int i = 0; i < frames; ++i) buffers[k][i] = std::sin(0.01 * i * (k + 1));
        for (auto &b : buffers) ins.push_back(b.data());
    }
    ~Fixture() { standin::box_free(x); }
    int32_t count() const { return static_cast<int32_t>(ins.size()); }
};

// Runs one routine a vector at a time; prepare sets the slots before each.
template <class Prepare>
void run(benchmark::State &state, Fixture &f, quor_perform64 routine, Prepare prepare)
{
    for (auto _ : state) {
        prepare(f.x);
        routine(f.x, nullptr, f.ins.data(), f.count(), f.outs, 1, frames, 0, nullptr);
        benchmark::DoNotOptimize(f.out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

const quor_perform64 control = lanepick_perform_control64;
const quor_perform64 signal = lanepick_perform_signal64;

// No slot ramps: the selected input is copied.
void control_steady(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)), false);
    run(state, f, control, [](lanepick_object *) {});
}

// A crossfade between two inputs that never ends, among range(0) inputs.
void control_crossfading(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)), false);
    run(state, f, control, [](lanepick_object *x) {
        x->ramps[0] = {1 << 30, -1e-9, 1.0};
        x->ramps[1] = {1 << 30, 1e-9, 0.0};
    });
}

// Every slot ramping at once: the worst case of the mix.
void control_all_ramping(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)), false);
    run(state, f, control, [](lanepick_object *x) {
        for (int k = 0; k < x->num_inputs; ++k) x->ramps[k] = {1 << 30, 1e-9, 0.5};
    });
}

// A control signal that changes every 8 samples, with 1 ms crossfades.
void signal_changing(benchmark::State &state)
{
    Fixture f(static_cast<int>(state.range(0)), true);
    f.x->ramptime = 1.0;
    for (int i = 0; i < frames; ++i) f.buffers[0][i] = 1 + (i / 8) % f.x->num_inputs;
    run(state, f, signal, [](lanepick_object *) {});
}

} // namespace

BENCHMARK(control_steady)->Arg(2)->Arg(64)->Arg(1024);
BENCHMARK(control_crossfading)->Arg(2)->Arg(64)->Arg(1024);
BENCHMARK(control_all_ramping)->Arg(2)->Arg(64)->Arg(1024);
BENCHMARK(signal_changing)->Arg(2)->Arg(64)->Arg(1024);

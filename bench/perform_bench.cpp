// The cost of one vector of each perform routine, by number of inputs, vector
// size and what the slots are doing, against two baselines measured in the
// same run: one memcpy of the vector, and the ideal two-input crossfade loop.
// At the end it prints every case as a ratio to its baseline, and how many
// 8-input boxes the stand-in host's chain runs in real time. Run with the
// bench preset.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lanepick/audio/audio.h"
#include "lanepick/message/message.h"
#include "lanepick/module.h"
#include "standin/standin.h"

namespace {

void register_class()
{
    static bool registered = [] {
        ext_main(nullptr);
        return true;
    }();
    (void)registered;
}

std::vector<double> wave(int frames, int k)
{
    std::vector<double> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = std::sin(0.01 * i * (k + 1));
    return v;
}

// Signal vectors in one pool, as a host keeps them, so that every case and
// its baseline copy between vectors placed alike: the output first, then the
// control vector and the inputs. Vectors are 64 bytes further apart than
// their length, which keeps them on cache lines of their own.
struct Pool {
    int frames, stride;
    double *base;

    Pool(int frames, int vectors) : frames(frames), stride(frames + 8)
    {
        const size_t bytes = sizeof(double) * stride * vectors;
        base = static_cast<double *>(std::aligned_alloc(4096, (bytes + 4095) / 4096 * 4096));
        for (int v = 0; v < vectors; ++v) {
            const std::vector<double> w = wave(frames, v);
            std::copy(w.begin(), w.end(), at(v));
        }
    }
    ~Pool() { std::free(base); }
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;
    double *at(int v) const { return base + static_cast<size_t>(v) * stride; }
};

// ---- Baselines ---------------------------------------------------------------

// Input 1 to the output, placed as in the cases below.
void baseline_memcpy(benchmark::State &state)
{
    const int frames = static_cast<int>(state.range(0));
    Pool pool(frames, 3);
    for (auto _ : state) {
        std::memcpy(pool.at(0), pool.at(2), frames * sizeof(double));
        benchmark::DoNotOptimize(pool.at(0));
        benchmark::ClobberMemory();
    }
}

// out[i] = a[i]·ga + b[i]·gb, both gains stepping: what a crossfade between two
// inputs needs at the least.
void baseline_crossfade(benchmark::State &state)
{
    const int frames = static_cast<int>(state.range(0));
    Pool pool(frames, 4);
    double *const out = pool.at(0);
    const double *const a = pool.at(2), *const b = pool.at(3);
    double ga = 1.0, gb = 0.0;
    const double ia = -1e-10, ib = 1e-10;
    for (auto _ : state) {
        for (int i = 0; i < frames; ++i) {
            out[i] = a[i] * ga + b[i] * gb;
            ga += ia;
            gb += ib;
        }
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(ga);
        benchmark::DoNotOptimize(gb);
        benchmark::ClobberMemory();
    }
}

// A perform routine that only copies input 1, called as the host calls one:
// what the call itself adds to the memcpy.
void copy_only(void *, quor_dsp_chain *, double **ins, int32_t, double **outs, int32_t, int32_t frames, int32_t, void *)
{
    std::memcpy(outs[0], ins[1], frames * sizeof(double));
}

// ---- The routines, called directly ------------------------------------------

// A box of range(0) inputs fed range(1)-sample vectors from a pool, the
// output apart from every input.
struct Fixture {
    lanepick_object *x;
    int frames;
    Pool pool;
    std::vector<double *> ins;
    double *outs[1];

    Fixture(const benchmark::State &state, bool signal)
        : frames(static_cast<int>(state.range(1))), pool(frames, static_cast<int>(state.range(0)) + 2)
    {
        register_class();
        const int inputs = static_cast<int>(state.range(0));
        x = static_cast<lanepick_object *>(standin::box_new("lanepick~ " + std::to_string(inputs) + " 1"));
        x->input_offset = 1;
        x->samples_per_ms = 48.0;
        x->control_is_signal = signal ? 1 : 0;
        lanepick_take_pending(x, true);
        for (int k = 0; k <= inputs; ++k) ins.push_back(pool.at(k + 1));
        outs[0] = pool.at(0);
    }
    ~Fixture() { standin::box_free(x); }

    double *control() const { return ins[0]; }

    void run(benchmark::State &state, quor_perform64 routine)
    {
        const auto input_count = static_cast<int32_t>(ins.size());
        for (auto _ : state) {
            routine(x, nullptr, ins.data(), input_count, outs, 1, frames, 0, nullptr);
            benchmark::DoNotOptimize(outs[0]);
            benchmark::ClobberMemory();
        }
    }

    // A control signal whose integer part changes every period samples,
    // through off and every input, with 1 ms crossfades.
    void changing_control(int period)
    {
        x->ramptime = 1.0;
        for (int i = 0; i < frames; ++i) control()[i] = (i / period) % (x->num_inputs + 1) + 0.5;
    }
};

// Fades long enough never to end while measured.
constexpr int32_t endless = INT32_MAX;

// No slot ramps: the selected input is copied.
void idle(benchmark::State &state)
{
    Fixture f(state, false);
    f.run(state, lanepick_perform_control64);
}

void bare_copy_routine(benchmark::State &state)
{
    Fixture f(state, false);
    quor_perform64 volatile routine = copy_only; // called through the pointer, as the chain does
    f.run(state, routine);
}

// One crossfade between two inputs among range(0) (with one input, a fade
// out of it).
void one_fade(benchmark::State &state)
{
    Fixture f(state, false);
    lanepick_start_crossfade(f.x, 1, f.x->num_inputs > 1 ? 2 : 0, endless);
    f.run(state, lanepick_perform_control64);
}

// The same fade with the equal-power curve.
void one_fade_equal_power(benchmark::State &state)
{
    Fixture f(state, false);
    f.x->curve = 1;
    lanepick_start_crossfade(f.x, 1, f.x->num_inputs > 1 ? 2 : 0, endless);
    f.run(state, lanepick_perform_control64);
}

// Every slot ramping at once: the worst case of the mix.
void all_ramping(benchmark::State &state)
{
    Fixture f(state, false);
    for (int32_t k = 1; k <= f.x->num_inputs; ++k) lanepick_start_crossfade(f.x, 0, k, endless);
    f.run(state, lanepick_perform_control64);
}

// A control signal that stays on input 1.
void signal_steady(benchmark::State &state)
{
    Fixture f(state, true);
    std::fill(f.control(), f.control() + f.frames, 1.0);
    f.run(state, lanepick_perform_signal64);
}

void signal_every_sample(benchmark::State &state)
{
    Fixture f(state, true);
    f.changing_control(1);
    f.run(state, lanepick_perform_signal64);
}

void signal_every_8(benchmark::State &state)
{
    Fixture f(state, true);
    f.changing_control(8);
    f.run(state, lanepick_perform_signal64);
}

// ---- Through the stand-in host's chain --------------------------------------

constexpr int chain_boxes = 256;
constexpr int chain_frames = 64;

// range(0): 0 idle, 1 a fade that never ends, 2 a steady control signal.
void chain_of_8_input_boxes(benchmark::State &state)
{
    register_class();
    const int what = static_cast<int>(state.range(0));
    standin::set_dsp_state(true);
    standin::DspChain chain;
    std::vector<void *> boxes;
    for (int b = 0; b < chain_boxes; ++b) {
        void *box = standin::box_new("lanepick~ 8 1");
        boxes.push_back(box);
        chain.add(box, {what == 2 ? 1 : 0, 1, 1, 1, 1, 1, 1, 1, 1});
    }
    chain.build(48000.0, chain_frames);
    for (void *box : boxes) {
        for (int k = 1; k <= 8; ++k) {
            const std::vector<double> w = wave(chain_frames, k);
            std::copy(w.begin(), w.end(), chain.input(box, k));
        }
        if (what == 1) {
            standin::box_send(box, "ramp 1e7"); // some 2.8 hours
            standin::box_send(box, "int 2");
        }
        if (what == 2) std::fill(chain.input(box, 0), chain.input(box, 0) + chain_frames, 1.0);
    }
    for (auto _ : state) {
        chain.tick(chain_frames);
        benchmark::ClobberMemory();
    }
    for (void *box : boxes) standin::box_free(box);
    standin::set_dsp_state(false);
}

// ---- The ratio table ---------------------------------------------------------

// Keeps the fastest repetition of every benchmark, then prints the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto [at, added] = fastest.try_emplace(run.benchmark_name(), ns);
            if (!added) at->second = std::min(at->second, ns);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        print_table();
    }

private:
    std::map<std::string, double> fastest; // nanoseconds per iteration

    double time(const std::string &name) const
    {
        const auto at = fastest.find(name);
        return at == fastest.end() ? NAN : at->second;
    }

    void print_table() const
    {
        const int sizes[] = {1, 2, 8, 64, 256, 1024};
        struct Case {
            const char *name, *label, *baseline, *target;
        };
        const Case cases[] = {
            {"idle", "message control, no slot ramping", "baseline_memcpy", "<= 1.2"},
            {"one_fade", "message control, one 2-input fade", "baseline_crossfade", "<= 1.3"},
            {"one_fade_equal_power", "the same fade, equal-power curve", "one_fade", "<= 1.5"},
            {"all_ramping", "message control, all slots ramping", "baseline_memcpy", "-"},
            {"signal_steady", "signal control, steady value", "baseline_memcpy", "<= 2"},
            {"signal_every_8", "signal control, change every 8 samples", "baseline_memcpy", "-"},
            {"signal_every_sample", "signal control, change every sample", "baseline_memcpy", "-"},
        };
        std::printf("\nEach case as a ratio to its baseline from this run (fastest repetition of each).\n\n");
        std::printf("| case | frames | baseline |");
        for (int n : sizes) std::printf(" N=%d |", n);
        std::printf(" target |\n|---|---|---|");
        for (size_t i = 0; i < std::size(sizes); ++i) std::printf("---|");
        std::printf("---|\n");
        for (int frames : {64, 512}) {
            for (const Case &c : cases) {
                // A case measured against another case compares at the same size.
                const bool against_case = std::strncmp(c.baseline, "baseline_", 9) != 0;
                const double base = against_case ? 0.0 : time(std::string(c.baseline) + "/" + std::to_string(frames));
                std::printf("| %s | %d | %s |", c.label, frames,
                            against_case                                      ? "the linear fade"
                            : std::strcmp(c.baseline, "baseline_memcpy") == 0 ? "memcpy"
                                                                              : "ideal crossfade");
                for (int n : sizes) {
                    std::string size = "/";
                    size.append(std::to_string(n)).append("/").append(std::to_string(frames));
                    const double ratio = time(c.name + size) / (against_case ? time(c.baseline + size) : base);
                    std::printf(ratio < 10 ? " %.2f× |" : " %.0f× |", ratio);
                }
                std::printf(" %s |\n", c.target);
            }
        }
        std::printf("\nBaselines: memcpy of one vector %.1f ns (64) and %.1f ns (512); "
                    "ideal crossfade loop %.1f ns (64) and %.1f ns (512).\n",
                    time("baseline_memcpy/64"), time("baseline_memcpy/512"), time("baseline_crossfade/64"),
                    time("baseline_crossfade/512"));
        std::printf("A perform routine that does nothing but that memcpy, called as the chain calls one: "
                    "%.2f× (64) and %.2f× (512) memcpy.\n",
                    time("bare_copy_routine/2/64") / time("baseline_memcpy/64"),
                    time("bare_copy_routine/2/512") / time("baseline_memcpy/512"));

        const double period_ns = 1e9 * chain_frames / 48000.0;
        std::printf("\n8-input boxes that one core runs in real time, 48 kHz, %d-sample vectors, through the "
                    "stand-in host's chain of %d boxes:\n\n| state | per box | boxes in real time |\n|---|---|---|\n",
                    chain_frames, chain_boxes);
        const char *states[] = {"idle", "a fade running", "steady control signal"};
        for (int s = 0; s < 3; ++s) {
            const double per_box = time("chain_of_8_input_boxes/" + std::to_string(s)) / chain_boxes;
            std::printf("| %s | %.1f ns | %.0f |\n", states[s], per_box, period_ns / per_box);
        }
    }
};

} // namespace

BENCHMARK(baseline_memcpy)->Arg(64)->Arg(512);
BENCHMARK(baseline_crossfade)->Arg(64)->Arg(512);
BENCHMARK(bare_copy_routine)->Args({2, 64})->Args({2, 512});
#define LANEPICK_CASE(name) BENCHMARK(name)->ArgsProduct({{1, 2, 8, 64, 256, 1024}, {64, 512}})
LANEPICK_CASE(idle);
LANEPICK_CASE(one_fade);
LANEPICK_CASE(one_fade_equal_power);
LANEPICK_CASE(all_ramping);
LANEPICK_CASE(signal_steady);
LANEPICK_CASE(signal_every_8);
LANEPICK_CASE(signal_every_sample);
BENCHMARK(chain_of_8_input_boxes)->DenseRange(0, 2);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

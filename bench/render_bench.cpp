// lanepick-render's speed: scores played through the module on the stand-in
// host, output taken vector by vector and dropped. The counter "realtime" is
// seconds of audio rendered per second of wall-clock time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "standin/standin.h"
#include "tools/render/render.h"
#include "tools/render/score.h"

namespace {

// inputs generators of one kind over seconds, with a change every second.
std::string score_text(int inputs, const std::string &generator, int seconds)
{
    std::string text = "box lanepick~ ";
    text.append(std::to_string(inputs))
        .append(" 1 @ramptime 10\nlength ")
        .append(std::to_string(seconds))
        .append(" s\n");
    for (int k = 1; k <= inputs; ++k) {
        text.append("input ").append(std::to_string(k)).append(" ");
        if (generator == "sine")
            text.append("sine ").append(std::to_string(100 + 7 * k)).append(".5 0.5\n");
        else
            text.append(generator).append("\n");
    }
    for (int t = 1; t < seconds; ++t)
        text.append("at ")
            .append(std::to_string(t))
            .append(" s int ")
            .append(std::to_string((t * 13) % inputs + 1))
            .append("\n");
    return text;
}

void render(benchmark::State &state, const std::string &generator)
{
    static bool loaded = [] {
        std::string error;
        if (!standin::load_module(LANEPICK_MODULE_FILE, &error)) {
            std::fprintf(stderr, "cannot load %s: %s\n", LANEPICK_MODULE_FILE, error.c_str());
            std::exit(1);
        }
        return true;
    }();
    (void)loaded;
    const int inputs = static_cast<int>(state.range(0)), seconds = static_cast<int>(state.range(1));
    const render::Score score = render::parse_score(score_text(inputs, generator, seconds), "bench.score");
    double sum = 0.0;
    render::RenderOptions options;
    options.sink = [&](const double *samples, int count) { sum += samples[count - 1]; };
    for (auto _ : state) {
        render::render_score(score, options);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(seconds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderSine(benchmark::State &state)
{
    render(state, "sine");
}
void BM_RenderConst(benchmark::State &state)
{
    render(state, "const 0.5");
}
void BM_RenderNoise(benchmark::State &state)
{
    render(state, "noise 0.5");
}

// The case the README gives figures for: 64 sine inputs over 60 s.
BENCHMARK(BM_RenderSine)->Args({64, 60})->Args({1024, 10})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderConst)->Args({64, 60})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderNoise)->Args({64, 60})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

#include "tools/render/gains.h"

#include "tools/render/render.h"

namespace render {

std::vector<GainLane> measure_gains(const Score &score, const GainRequest &request, std::string *note)
{
    const auto [from, to] = request.window;
    std::vector<GainLane> gains;
    // The mix is linear in the inputs and no gain is negative: with
    // the inputs of a set at 1.0 and the others at 0.0, the output is
    // the sum of their gains, above 0 wherever one of them carries gain.
    int renders = 0;
    auto measure = [&](int low, int high, ColumnGatherer &gain) {
        RenderOptions solo;
        solo.solo.assign(static_cast<size_t>(request.inputs) + 1, false);
        for (int k = low; k <= high; ++k) solo.solo[static_cast<size_t>(k)] = true;
        solo.lenient = request.lenient;
        if (request.progress) solo.progress = request.progress(++renders);
        solo.sink = [&](const double *samples, int count) { gain.add(samples, static_cast<size_t>(count)); };
        render_score(score, solo);
        return gain.peak() > 0.0;
    };
    if (!request.named.empty()) {
        for (int k : request.named) {
            ColumnGatherer gain(from, to);
            measure(k, k, gain);
            gains.push_back({k, gain.columns()});
        }
        return gains;
    }
    // Halves of the inputs, searched in input order, down to the
    // single inputs that carry gain.
    bool more = false;
    std::function<void(int, int)> search = [&](int low, int high) {
        if (static_cast<int>(gains.size()) >= max_gain_lanes) {
            ColumnGatherer rest(from, to);
            more = more || measure(low, high, rest);
            return;
        }
        ColumnGatherer gain(from, to);
        if (!measure(low, high, gain)) return;
        if (low == high) {
            gains.push_back({low, gain.columns()});
            return;
        }
        const int middle = low + (high - low) / 2;
        search(low, middle);
        if (!more) search(middle + 1, high);
    };
    if (request.inputs > 0) search(1, request.inputs);
    if (more)
        *note = "more inputs carry gain than the " + std::to_string(max_gain_lanes) +
                " drawn; name the ones to draw with --plot-inputs";
    else if (gains.empty())
        *note = "no input carries gain in the window drawn";
    return gains;
}

} // namespace render

// The gain lanes of a plot, measured by playing the score again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/render/plot.h"
#include "tools/render/score.h"

namespace render {

struct GainRequest {
    int inputs = 0;                     // the selectable inputs of the render
    std::vector<int> named;             // the inputs to draw; empty: those that carry gain
    std::pair<int64_t, int64_t> window; // the frames drawn
    bool lenient = false;
    // A progress reporter for the n-th render, from 1.
    std::function<std::function<void(int64_t, int64_t)>(int)> progress;
};

// The lanes of the inputs named, or of at most max_gain_lanes inputs that
// carry gain in the window, found by halving; *note says what the picture
// leaves out. Throws what render_score throws.
std::vector<GainLane> measure_gains(const Score &score, const GainRequest &request, std::string *note);

} // namespace render

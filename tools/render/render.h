// Playing a score through the module on the stand-in host.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/render/score.h"

namespace render {

// Inputs of a lanepick~ box at most.
constexpr int max_inputs = 1024;

struct Rendering {
    // The selectable inputs: the box's inputs, or for mcs.lanepick~ the most
    // channels its inlet carries during the render.
    int inputs = 0;
    // The DSP setups the render asked the host for: the first, and one for
    // each dsp on, control and channels action before the end.
    int64_t setups = 0;
};

struct RenderOptions {
    // Empty: the score's inputs. Otherwise the inputs k with solo[k] set
    // are 1.0 and every other input 0.0, so that the output is the sum of
    // their gains at every frame (for one input, its gain).
    std::vector<bool> solo;
    // Told the control signal as the box gets it, vector by vector in frame
    // order; NaN while nothing drives the control inlet or DSP is off.
    std::function<void(const double *samples, int count)> control_sink;
    // Where the log of what the host saw goes, one line an event; null for none.
    std::FILE *log = nullptr;
    // Told of the frames done so far, now and then.
    std::function<void(int64_t done, int64_t total)> progress;
    // Problems the host's console reports (a message no method takes, an
    // argument of the wrong type, a value that does not fit) are errors,
    // thrown as ScoreError before any audio; lenient makes them warnings.
    bool lenient = false;
    // Told each warning, as "FILE:LINE: warning: ..."; null for none.
    std::function<void(const std::string &)> warn;
    // Takes the output as it is made, vector by vector, in frame order.
    std::function<void(const double *samples, int count)> sink;
    // Told what the render is once every check of the score has passed,
    // before any audio; what it throws ends the render there.
    std::function<void(const Rendering &)> checked;
};

// Renders the score: creates the box, checks every line that depends on it
// (throwing ScoreError before any audio runs), then plays the score vector
// by vector into options.sink. The module must be loaded.
Rendering render_score(const Score &score, const RenderOptions &options = {});

} // namespace render

// The picture of a render: the output waveform on top, then one lane per
// input showing its gain over time.
#pragma once

#include <string>
#include <vector>

namespace render {

// Where things are on the picture, in pixels, so that a reader of the PNG
// can find a lane and a frame.
struct PlotLayout {
    static constexpr int width = 1200;
    static constexpr int left = 90;   // the lanes start here
    static constexpr int right = 20;  // margin after the lanes
    static constexpr int top = 40;    // room for the title
    static constexpr int wave_height = 220;
    static constexpr int lane_height = 56;
    static constexpr int gap = 10;    // between lanes
    static constexpr int bottom = 60; // time axis and notes

    static constexpr int plot_width = width - left - right;
    // The top pixel row of lane k: 0 is the waveform, k > 0 input k's gain.
    static constexpr int lane_top(int k) { return k == 0 ? top : top + wave_height + gap + (k - 1) * (lane_height + gap); }
    static constexpr int lane_height_of(int k) { return k == 0 ? wave_height : lane_height; }
    static constexpr int height(int lanes) { return lane_top(lanes + 1) + bottom; }
};

// Gain lanes drawn at most; the inputs past them are named on the picture.
constexpr int max_gain_lanes = 16;

struct PlotData {
    std::string title;
    double rate = 48000.0;
    std::vector<double> output;
    std::vector<std::vector<double>> gains; // input 1, 2, ...: the gain at every frame
    int inputs = 0;                          // selectable inputs, drawn or not
};

// Whether this build can draw plots.
bool can_plot();

// Draws the plot as a PNG into path; throws std::runtime_error on failure.
void write_plot(const std::string &path, const PlotData &data);

} // namespace render

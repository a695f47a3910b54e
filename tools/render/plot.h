// The picture of a render: the output waveform on top, then one lane per
// input showing its gain over time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

// Where things are on the picture, in pixels, so that a reader of the PNG
// can find a lane and a frame.
struct PlotLayout {
    static constexpr int width = 1200;
    static constexpr int left = 90;  // the lanes start here
    static constexpr int right = 20; // margin after the lanes
    static constexpr int top = 40;   // room for the title
    static constexpr int wave_height = 220;
    static constexpr int lane_height = 56;
    static constexpr int gap = 10;    // between lanes
    static constexpr int bottom = 60; // time axis and notes

    static constexpr int plot_width = width - left - right;
    // The top pixel row of lane k: 0 is the waveform, k > 0 input k's gain.
    static constexpr int lane_top(int k)
    {
        return k == 0 ? top : top + wave_height + gap + (k - 1) * (lane_height + gap);
    }
    static constexpr int lane_height_of(int k) { return k == 0 ? wave_height : lane_height; }
    static constexpr int height(int lanes) { return lane_top(lanes + 1) + bottom; }
};

// Gain lanes drawn at most when the inputs are chosen automatically, and
// when they are named.
constexpr int max_gain_lanes = 16;
constexpr int max_named_lanes = 64;

// Smallest and largest finite sample of each pixel column of a lane,
// gathered while a render runs, so that a plot needs no whole signal.
struct Column {
    double low = 0.0, high = 0.0;
    bool any = false; // whether the column saw a finite sample
};

class ColumnGatherer {
public:
    // The columns span frames from .. to - 1 of the render; the samples
    // given are every frame from 0 on, the ones outside skipped.
    ColumnGatherer(int64_t from, int64_t to);
    explicit ColumnGatherer(int64_t length) : ColumnGatherer(0, length) {}
    // Takes the next count samples, in frame order.
    void add(const double *samples, size_t count);
    const std::vector<Column> &columns() const { return columns_; }
    double peak() const;                          // the largest finite magnitude in the window
    bool any() const;                             // whether a finite sample fell in the window
    double low() const { return extreme(false); } // the smallest and largest finite sample in it
    double high() const { return extreme(true); }

private:
    double extreme(bool highest) const;
    std::vector<int64_t> from_, to_; // frames of each column, to exclusive
    std::vector<Column> columns_;
    int64_t start_ = 0, end_ = 0; // the window
    int64_t done_ = 0;            // frames taken so far
    size_t first_ = 0;            // the first column not yet complete
};

struct GainLane {
    int input; // from 1
    std::vector<Column> columns;
};

struct PlotData {
    std::string title;
    double rate = 48000.0;
    int64_t from = 0, to = 0; // the frames drawn
    std::vector<Column> output;
    double peak = 0.0;          // of the output, in the window
    std::vector<int64_t> marks; // frames at which the score's lines apply
    bool control = false;       // whether a control lane is drawn
    std::vector<Column> control_columns;
    double control_low = 0.0, control_high = 0.0;
    std::vector<GainLane> gains;
    std::string note; // under the time axis, such as which inputs are not drawn
};

// Whether this build can draw plots.
bool can_plot();

// Draws the plot as a PNG into path, calling it name in messages; throws
// std::runtime_error on failure.
void write_plot(const std::string &path, const std::string &name, const PlotData &data);

} // namespace render

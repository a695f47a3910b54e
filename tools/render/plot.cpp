// Plots with cairo.
#include "tools/render/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#ifdef LANEPICK_HAVE_CAIRO
#include <cairo.h>
#endif
#ifdef LANEPICK_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace render {

bool can_plot()
{
#ifdef LANEPICK_HAVE_CAIRO
    return true;
#else
    return false;
#endif
}

// The columns are those of the whole signal: column x covers frames
// x * n / width up to (x + 1) * n / width, at least one frame.
ColumnGatherer::ColumnGatherer(int64_t length)
    : from_(PlotLayout::plot_width), to_(PlotLayout::plot_width), columns_(PlotLayout::plot_width)
{
    const auto n = static_cast<size_t>(length);
    for (int x = 0; x < PlotLayout::plot_width; ++x) {
        size_t from = static_cast<size_t>(static_cast<double>(x) * n / PlotLayout::plot_width);
        size_t to = std::max(from + 1, static_cast<size_t>(static_cast<double>(x + 1) * n / PlotLayout::plot_width));
        from_[x] = static_cast<int64_t>(from);
        to_[x] = static_cast<int64_t>(std::min(to, n));
    }
}

void ColumnGatherer::add(const double *samples, size_t count)
{
    const int64_t start = done_, end = done_ + static_cast<int64_t>(count);
    for (size_t i = 0; i < count; ++i) {
        const double m = std::fabs(samples[i]);
        if (std::isfinite(m)) peak_ = std::max(peak_, m);
    }
    for (size_t x = first_; x < columns_.size() && from_[x] < end; ++x) {
        Column &c = columns_[x];
        for (int64_t f = std::max(from_[x], start); f < std::min(to_[x], end); ++f) {
            double v = samples[f - start];
            if (!std::isfinite(v)) continue;
            if (!c.any) c = {v, v, true};
            c.low = std::min(c.low, v);
            c.high = std::max(c.high, v);
        }
    }
    while (first_ < columns_.size() && to_[first_] <= end) ++first_;
    done_ = end;
}

#ifdef LANEPICK_HAVE_CAIRO

namespace {

using L = PlotLayout;

void text(cairo_t *cr, double x, double y, const std::string &s, double size = 12.0)
{
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

void frame_box(cairo_t *cr, int k)
{
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
    cairo_rectangle(cr, L::left, L::lane_top(k), L::plot_width, L::lane_height_of(k));
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, L::left + 0.5, L::lane_top(k) + 0.5, L::plot_width - 1, L::lane_height_of(k) - 1);
    cairo_stroke(cr);
}

// Draws the columns between value bottom (at the lane's foot) and top (at its head).
void draw_columns(cairo_t *cr, int k, const std::vector<Column> &cols, double bottom, double top, bool fill_from_bottom)
{
    const double y0 = L::lane_top(k) + L::lane_height_of(k) - 1;
    const double span = L::lane_height_of(k) - 2;
    auto y = [&](double v) { return y0 - std::clamp((v - bottom) / (top - bottom), 0.0, 1.0) * span; };
    cairo_set_line_width(cr, 1.0);
    for (int x = 0; x < L::plot_width; ++x) {
        const Column &c = cols[x];
        if (!c.any) continue;
        double px = L::left + x + 0.5;
        double a = fill_from_bottom ? y(bottom) : y(c.low);
        double b = y(c.high);
        cairo_move_to(cr, px, a);
        cairo_line_to(cr, px, std::min(b, a - 1.0));
    }
    cairo_stroke(cr);
}

} // namespace

void write_plot(const std::string &path, const PlotData &data)
{
    const int lanes = std::min<int>(static_cast<int>(data.gains.size()), max_gain_lanes);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, L::width, L::height(lanes));
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, L::left, 24, data.title, 14.0);

    // The waveform, scaled to its peak (at least full scale 1).
    const double peak = std::max(1.0, data.peak);
    frame_box(cr, 0);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_move_to(cr, L::left, L::lane_top(0) + L::wave_height / 2.0);
    cairo_line_to(cr, L::left + L::plot_width, L::lane_top(0) + L::wave_height / 2.0);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.12, 0.32, 0.62);
    draw_columns(cr, 0, data.output, -peak, peak, false);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, 8, L::lane_top(0) + 16, "output");
    char scale[32];
    std::snprintf(scale, sizeof scale, "+-%g", peak);
    text(cr, 8, L::lane_top(0) + 32, scale, 10.0);

    for (int k = 1; k <= lanes; ++k) {
        frame_box(cr, k);
        cairo_set_source_rgb(cr, 0.85, 0.45, 0.1);
        draw_columns(cr, k, data.gains[static_cast<size_t>(k - 1)], 0.0, 1.0, true);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text(cr, 8, L::lane_top(k) + 16, "input " + std::to_string(k));
        text(cr, 8, L::lane_top(k) + 30, "gain 0..1", 10.0);
    }

    // Time axis under the last lane.
    const int axis = L::lane_top(lanes + 1) - L::gap + 14;
    const double seconds = data.rate > 0 ? static_cast<double>(data.length) / data.rate : 0.0;
    if (seconds > 0) {
        double step = std::pow(10.0, std::floor(std::log10(seconds / 2.0)));
        if (seconds / step > 10) step *= 2;
        if (seconds / step > 10) step *= 2.5;
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        for (double t = 0; t <= seconds + step * 1e-9; t += step) {
            double x = L::left + t / seconds * (L::plot_width - 1);
            char label[32];
            std::snprintf(label, sizeof label, "%g s", t);
            cairo_move_to(cr, x + 0.5, axis - 12);
            cairo_line_to(cr, x + 0.5, axis - 6);
            cairo_stroke(cr);
            text(cr, x - 10, axis + 6, label, 10.0);
        }
    }
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    if (data.inputs > lanes) {
        text(cr, L::left, axis + 26,
             "inputs " + std::to_string(lanes + 1) + " to " + std::to_string(data.inputs) + " not drawn: at most " +
                 std::to_string(max_gain_lanes) + " gain lanes",
             11.0);
    }

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    // A command draws one plot: hand back the font caches, so that a leak
    // checker sees nothing left over.
    cairo_debug_reset_static_data();
#ifdef LANEPICK_HAVE_FONTCONFIG
    FcFini();
#endif
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
}

#else

void write_plot(const std::string &path, const PlotData &)
{
    throw std::runtime_error("cannot write " + path + ": this build has no plots (no cairo)");
}

#endif

} // namespace render

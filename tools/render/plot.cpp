// Plots with cairo.
#include "tools/render/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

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

// Column x covers frames from + x * n / width up to from + (x + 1) * n /
// width, at least one frame, where n is the width of the window.
ColumnGatherer::ColumnGatherer(int64_t from, int64_t to)
    : from_(PlotLayout::plot_width), to_(PlotLayout::plot_width), columns_(PlotLayout::plot_width), start_(from),
      end_(std::max(from, to))
{
    const auto n = static_cast<size_t>(end_ - start_);
    for (int x = 0; x < PlotLayout::plot_width; ++x) {
        size_t first = static_cast<size_t>(static_cast<double>(x) * n / PlotLayout::plot_width);
        size_t last = std::max(first + 1, static_cast<size_t>(static_cast<double>(x + 1) * n / PlotLayout::plot_width));
        from_[x] = start_ + static_cast<int64_t>(first);
        to_[x] = start_ + static_cast<int64_t>(std::min(last, n));
    }
}

void ColumnGatherer::add(const double *samples, size_t count)
{
    const int64_t start = done_, end = done_ + static_cast<int64_t>(count);
    done_ = end;
    for (size_t x = first_; x < columns_.size() && from_[x] < end; ++x) {
        Column c = columns_[x];
        const double *v = samples - start;
        for (int64_t f = std::max(from_[x], start); f < std::min(to_[x], end); ++f) {
            if (!std::isfinite(v[f])) continue;
            if (!c.any) c = {v[f], v[f], true};
            c.low = std::min(c.low, v[f]);
            c.high = std::max(c.high, v[f]);
        }
        columns_[x] = c;
    }
    while (first_ < columns_.size() && to_[first_] <= end) ++first_;
}

// The columns cover every frame of the window, in order, so that what holds
// for the window follows from them, the earlier of equal values kept as a
// sample by sample pass keeps it.
double ColumnGatherer::peak() const
{
    double peak = 0.0;
    for (const Column &c : columns_)
        if (c.any) peak = std::max({peak, std::fabs(c.low), std::fabs(c.high)});
    return peak;
}

bool ColumnGatherer::any() const
{
    return std::any_of(columns_.begin(), columns_.end(), [](const Column &c) { return c.any; });
}

double ColumnGatherer::extreme(bool highest) const
{
    bool seen = false;
    double value = 0.0;
    for (const Column &c : columns_) {
        if (!c.any) continue;
        value = !seen ? (highest ? c.high : c.low) : highest ? std::max(value, c.high) : std::min(value, c.low);
        seen = true;
    }
    return value;
}

namespace {

// The length of the UTF-8 sequence at text[at], or 0 when none starts there.
size_t utf8_length(const std::string &text, size_t at)
{
    const auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    size_t n = lead >= 0xc2 && lead <= 0xdf   ? 2
               : lead >= 0xe0 && lead <= 0xef ? 3
               : lead >= 0xf0 && lead <= 0xf4 ? 4
                                              : 0;
    // The second byte's range keeps out overlong forms, surrogates and code points past U+10FFFF.
    const unsigned low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
    for (size_t i = 1; i < n; ++i) {
        const unsigned b = byte(i);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xbf)) return 0;
    }
    return n;
}

} // namespace

std::string drawable_text(const std::string &text)
{
    std::string drawable;
    for (size_t at = 0; at < text.size();) {
        const size_t n = utf8_length(text, at);
        drawable += n == 0 ? std::string("\xef\xbf\xbd") : text.substr(at, n);
        at += n == 0 ? 1 : n;
    }
    return drawable;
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

// The waveform, scaled to its peak (at least full scale 1), with lines at full scale.
void draw_output(cairo_t *cr, const PlotData &data)
{
    const double peak = std::max(1.0, data.peak);
    frame_box(cr, 0);
    auto wave_y = [&](double v) {
        return L::lane_top(0) + L::wave_height / 2.0 - v / peak * (L::wave_height / 2.0 - 1.0);
    };
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_move_to(cr, L::left, wave_y(0.0));
    cairo_line_to(cr, L::left + L::plot_width, wave_y(0.0));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.85, 0.3, 0.3);
    const double dash[] = {4.0, 3.0};
    cairo_set_dash(cr, dash, 2, 0.0);
    for (double level : {1.0, -1.0}) {
        const double y = std::round(wave_y(level)) + 0.5;
        cairo_move_to(cr, L::left, y);
        cairo_line_to(cr, L::left + L::plot_width, y);
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    cairo_set_source_rgb(cr, 0.12, 0.32, 0.62);
    draw_columns(cr, 0, data.output, -peak, peak, false);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, 8, L::lane_top(0) + 16, "output");
    char scale[32];
    std::snprintf(scale, sizeof scale, "+-%g", peak);
    text(cr, 8, L::lane_top(0) + 32, scale, 10.0);
    text(cr, 8, L::lane_top(0) + 46, "- - full scale", 10.0);
}

// The control signal in lane 1, between its lowest and highest value.
void draw_control(cairo_t *cr, const PlotData &data)
{
    frame_box(cr, 1);
    double low = data.control_low, high = data.control_high;
    if (!(high > low)) {
        low -= 1.0;
        high += 1.0;
    }
    cairo_set_source_rgb(cr, 0.3, 0.55, 0.25);
    draw_columns(cr, 1, data.control_columns, low, high, false);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, 8, L::lane_top(1) + 16, "control");
    char range[64];
    std::snprintf(range, sizeof range, "%g..%g", data.control_low, data.control_high);
    text(cr, 8, L::lane_top(1) + 30, range, 10.0);
}

// The gain of an input in lane k, from 0 to 1.
void draw_gain(cairo_t *cr, int k, const GainLane &gain)
{
    frame_box(cr, k);
    cairo_set_source_rgb(cr, 0.85, 0.45, 0.1);
    draw_columns(cr, k, gain.columns, 0.0, 1.0, true);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, 8, L::lane_top(k) + 16, "input " + std::to_string(gain.input));
    text(cr, 8, L::lane_top(k) + 30, "gain 0..1", 10.0);
}

// A mark at every line of the score that applies in the window, over the
// lanes, of which there are lanes below the waveform.
void draw_marks(cairo_t *cr, const PlotData &data, int lanes)
{
    const int64_t span = std::max<int64_t>(1, data.to - data.from);
    const double marks_top = L::lane_top(0), marks_bottom = L::lane_top(lanes + 1) - L::gap;
    cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 0.5);
    cairo_set_line_width(cr, 1.0);
    for (int64_t frame : data.marks) {
        if (frame < data.from || frame > data.to) continue;
        const double x = std::floor(L::left + static_cast<double>(frame - data.from) / static_cast<double>(span) *
                                                  (L::plot_width - 1)) +
                         0.5;
        cairo_move_to(cr, x, marks_top);
        cairo_line_to(cr, x, marks_bottom);
    }
    cairo_stroke(cr);
}

// The time axis under the last lane, in the render's own seconds, and the
// note under it.
void draw_time_axis(cairo_t *cr, const PlotData &data, int lanes)
{
    const int axis = L::lane_top(lanes + 1) - L::gap + 14;
    const double begin = data.rate > 0 ? static_cast<double>(data.from) / data.rate : 0.0;
    const double seconds = data.rate > 0 ? static_cast<double>(data.to - data.from) / data.rate : 0.0;
    if (seconds > 0) {
        double step = std::pow(10.0, std::floor(std::log10(seconds / 2.0)));
        if (seconds / step > 10) step *= 2;
        if (seconds / step > 10) step *= 2.5;
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        for (double t = std::ceil(begin / step - 1e-9) * step; t <= begin + seconds + step * 1e-9; t += step) {
            double x = L::left + (t - begin) / seconds * (L::plot_width - 1);
            char label[32];
            std::snprintf(label, sizeof label, "%g s", std::fabs(t) < step * 1e-9 ? 0.0 : t);
            cairo_move_to(cr, x + 0.5, axis - 12);
            cairo_line_to(cr, x + 0.5, axis - 6);
            cairo_stroke(cr);
            text(cr, x - 10, axis + 6, label, 10.0);
        }
    }
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    if (!data.note.empty()) text(cr, L::left, axis + 26, data.note, 11.0);
}

// Writes the picture drawn through cr as a PNG and releases both. A drawing
// that failed (out of memory, say) leaves the rest of the picture blank: no
// such picture is written.
void write_png(cairo_surface_t *surface, cairo_t *cr, const std::string &path, const std::string &name)
{
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const cairo_status_t status =
        drawn != CAIRO_STATUS_SUCCESS ? drawn : cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    // A command draws one plot: hand back the font caches, so that a leak
    // checker sees nothing left over.
    cairo_debug_reset_static_data();
#ifdef LANEPICK_HAVE_FONTCONFIG
    FcFini();
#endif
    if (drawn != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot draw the plot " + name + ": " + cairo_status_to_string(drawn));
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + name + ": " + cairo_status_to_string(status));
}

} // namespace

void write_plot(const std::string &path, const PlotData &data, const std::string &name)
{
    const int control_lanes = data.control ? 1 : 0;
    const int lanes = control_lanes + static_cast<int>(data.gains.size());
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, L::width, L::height(lanes));
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, L::left, 24, data.title, 14.0);
    draw_output(cr, data);
    if (data.control) draw_control(cr, data);
    for (size_t g = 0; g < data.gains.size(); ++g)
        draw_gain(cr, control_lanes + 1 + static_cast<int>(g), data.gains[g]);
    draw_marks(cr, data, lanes);
    draw_time_axis(cr, data, lanes);
    write_png(surface, cr, path, name);
}

#else

void write_plot(const std::string &, const PlotData &, const std::string &name)
{
    throw std::runtime_error("cannot write " + name + ": this build has no plots (no cairo)");
}

#endif

} // namespace render

// The plot's columns gathered as a render goes, against a reference that
// takes each column's frames on their own, sample by sample: the same
// extremes bit for bit (signed zeros too), however the samples come in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/cases.h"
#include "tools/render/plot.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;

// The zeros and the false are also the answer expected of the gatherer when no sample in the
// window is finite: they stay as they are and are compared like other values.
struct Reference {
    std::vector<render::Column> columns;
    double peak = 0.0, low = 0.0, high = 0.0;
    bool any = false;
};

// Column x covers frames from + x * n / width up to from + (x + 1) * n / width, at least one.
Reference reference(const std::vector<double> &samples, int64_t from, int64_t to)
{
    Reference r;
    const int width = render::PlotLayout::plot_width;
    const auto n = static_cast<size_t>(to - from);
    for (int x = 0; x < width; ++x) {
        // With one frame in the window, x * 1 / width truncates to 0 for each column, so all of
        // them start at that frame.
        size_t first = static_cast<size_t>(static_cast<double>(x) * n / width);
        // With fewer frames than columns the two bounds can truncate to the same frame; first + 1
        // then keeps one frame in the column, and n stops it from running past the window.
        size_t last = std::min(n, std::max(first + 1, static_cast<size_t>(static_cast<double>(x + 1) * n / width)));
        render::Column c;
        for (size_t f = first; f < last; ++f) {
            const double v = samples[static_cast<size_t>(from) + f];
            if (!std::isfinite(v)) continue;
            // The first finite value sets both extremes. std::min and std::max return their first
            // argument when the two compare equal, so of 0.0 and -0.0 the one seen first stays.
            if (!c.any) c = {v, v, true};
            c.low = std::min(c.low, v);
            c.high = std::max(c.high, v);
        }
        r.columns.push_back(c);
    }
    for (int64_t f = from; f < to; ++f) {
        const double v = samples[static_cast<size_t>(f)];
        if (!std::isfinite(v)) continue;
        // The peak starts at 0.0 and takes absolute values, so it cannot become -0.0 as low and
        // high can.
        r.peak = std::max(r.peak, std::fabs(v));
        if (!r.any) r.low = r.high = v;
        r.low = std::min(r.low, v);
        r.high = std::max(r.high, v);
        r.any = true;
    }
    return r;
}

// 0.0 == -0.0 holds, so the sign bit is compared as well. A NaN is not the same as anything,
// itself included.
bool same(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

struct ColumnCase {
    const char *name;
    int64_t frames, from, to;
    int chunk; // samples per add
    int kind;  // 0 a ramp with NaN and signed zeros, 1 all NaN, 2 zeros of both signs
};

class PlotColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(PlotColumns, MatchTheReference)
{
    const ColumnCase &c = GetParam();
    // The samples cover the whole render and not just the window, so the gatherer has to drop
    // those before from and those at or after to.
    std::vector<double> samples(static_cast<size_t>(c.frames));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i);
        // The NaN test comes first: i = 10 fits both patterns and is NaN, while i = 0 and i = 5
        // are -0.0.
        if (c.kind == 0)
            samples[i] = i % 7 == 3 ? std::numeric_limits<double>::quiet_NaN() : i % 5 == 0 ? -0.0 : std::sin(t * 0.01);
        else if (c.kind == 1)
            samples[i] = std::numeric_limits<double>::quiet_NaN();
        else
            samples[i] = i % 2 == 0 ? 0.0 : -0.0;
    }
    render::ColumnGatherer g(c.from, c.to);
    // The last chunk may be short: 5000 samples by 33 make 151 full chunks and one of 17. A chunk
    // may also straddle a column's edge or the window's.
    for (size_t at = 0; at < samples.size(); at += static_cast<size_t>(c.chunk))
        g.add(samples.data() + at, std::min(static_cast<size_t>(c.chunk), samples.size() - at));
    const Reference r = reference(samples, c.from, c.to);
    ASSERT_EQ(g.columns().size(), r.columns.size());
    for (size_t x = 0; x < r.columns.size(); ++x) {
        ASSERT_EQ(g.columns()[x].any, r.columns[x].any) << "column " << x;
        ASSERT_TRUE(same(g.columns()[x].low, r.columns[x].low)) << "column " << x;
        ASSERT_TRUE(same(g.columns()[x].high, r.columns[x].high)) << "column " << x;
    }
    EXPECT_EQ(g.any(), r.any);
    EXPECT_TRUE(same(g.peak(), r.peak));
    EXPECT_TRUE(same(g.low(), r.low));
    EXPECT_TRUE(same(g.high(), r.high));
}

// The signed zeros start at frame 1, an odd one, so the first value in the window is -0.0 and the
// overall low and high must both keep that sign.
const ColumnCase column_cases[] = {
    {"many_frames_a_column", 100000, 0, 100000, 64, 0}, {"window_inside_the_render", 100000, 12345, 67890, 100, 0},
    {"fewer_frames_than_columns", 500, 10, 400, 7, 0},  {"one_frame", 10, 3, 4, 1, 0},
    {"nothing_finite", 5000, 0, 5000, 64, 1},           {"signed_zeros_keep_the_first", 5000, 1, 5000, 33, 2},
};
INSTANTIATE_TEST_SUITE_P(Windows, PlotColumns, ::testing::ValuesIn(column_cases), case_name<ColumnCase>);

} // namespace

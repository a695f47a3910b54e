// Drawing the plot: a drawing that fails writes no picture and says why, and
// a title in another encoding than UTF-8 (a file name, say) is drawn with
// its stray bytes replaced rather than leaving the picture blank.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/render/render_command.h"
#include "tools/render/plot.h"

#ifdef LANEPICK_HAVE_CAIRO
#include <cairo.h>
#endif

namespace fs = std::filesystem;

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::RenderCommand;
using lanepick_test::Result;
using lanepick_test::spit;

// Text that is valid UTF-8 has the same bytes in text and drawn; otherwise drawn has the
// replacement character, the bytes ef bf bd, where a stray byte stood.
struct TextCase {
    const char *name;
    std::string text;
    std::string drawn;
};

// The replacement goes byte by byte and not once for a broken sequence: the three bytes of a
// surrogate give three replacement characters, and the two bytes left of a cut euro sign give two.
const TextCase text_cases[] = {
    {"ascii", "song.score: lanepick~ 2", "song.score: lanepick~ 2"},
    {"two_and_four_byte_letters", "Caf\xc3\xa9 \xf0\x9f\x8e\xb5", "Caf\xc3\xa9 \xf0\x9f\x8e\xb5"},
    {"latin_1", "caf\xe9.score", "caf\xef\xbf\xbd.score"},
    {"lone_continuation", "a\x80z", "a\xef\xbf\xbdz"},
    {"overlong_slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
    {"surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"past_the_last_code_point", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"cut_at_the_end", "euro \xe2\x82", "euro \xef\xbf\xbd\xef\xbf\xbd"},
};

class DrawableText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DrawableText, IsValidUtf8KeepingWhatWasValid)
{
    EXPECT_EQ(render::drawable_text(GetParam().text), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Plot, DrawableText, ::testing::ValuesIn(text_cases), case_name<TextCase>);

#ifdef LANEPICK_HAVE_CAIRO
class PlotDrawing : public RenderCommand {
protected:
    // The colour of one pixel of the PNG at path, as 0xRRGGBB.
    static uint32_t pixel(const fs::path &path, int x, int y)
    {
        // cairo returns a surface in an error state, not a null pointer, when the PNG cannot be
        // read. The status therefore has to be asked for, and destroying the surface is right in
        // both cases.
        cairo_surface_t *image = cairo_image_surface_create_from_png(path.string().c_str());
        EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(image);
        const unsigned char *data = cairo_image_surface_get_data(image);
        uint32_t colour = 0;
        // An unreadable picture has no data; the check lets the test fail on the status above and
        // return 0 instead of reading through null. Rows are found by the stride, as they may be
        // padded, and the mask drops the top byte, which is not colour.
        if (data != nullptr)
            colour = *reinterpret_cast<const uint32_t *>(data + y * cairo_image_surface_get_stride(image) + 4 * x) &
                     0xffffff;
        cairo_surface_destroy(image);
        return colour;
    }
};

TEST_F(PlotDrawing, FailedDrawingWritesNothingAndSaysSo)
{
    render::PlotData data;
    // This byte cannot occur in UTF-8. The title goes to write_plot as it is, without
    // drawable_text, so that cairo itself refuses the text and the drawing fails.
    data.title = "\xff";
    data.to = 64;
    // One column for each pixel across the plot, left at its defaults: the picture needs no
    // samples to reach the title.
    data.output.resize(render::PlotLayout::plot_width);
    const fs::path path = work() / "p.png";
    try {
        render::write_plot(path.string(), data, "p.png");
        ADD_FAILURE() << "the plot was written";
    } catch (const std::runtime_error &e) {
        // The part after the colon is cairo's own text for the status, which shows that the cause
        // reaches the user.
        EXPECT_EQ(std::string(e.what()), "cannot draw the plot p.png: input string not valid UTF-8");
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(PlotDrawing, ScoreNamedInAnotherEncodingIsDrawn)
{
    spit(work() / "caf\xe9.score", "box lanepick~ 1 1\nlength 64 samples\ninput 1 const 0.5\n");
    const Result r = run("'caf\xe9.score' -q -o s.txt --plot p.png");
    ASSERT_EQ(r.status, 0) << r.err;
    using L = render::PlotLayout;
    // A picture left blank would be white here. The point lies three pixels inside the lane's
    // corner, clear of its edge.
    EXPECT_NE(pixel(work() / "p.png", L::left + 3, L::lane_top(0) + 3), 0xffffffu) << "the waveform's lane is drawn";
}
#endif

} // namespace

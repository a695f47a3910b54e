// The header of a .wav output: the extensible form for floats, the plain one
// for integers, and the same bytes from every render of the same score.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/cases.h"
#include "tests/render/render_command.h"
#include "tools/render/output.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::slurp;
using lanepick_test::spit;

unsigned little16(const std::string &b, size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

struct HeaderCase {
    const char *name;
    const char *format;
    unsigned tag;       // of the fmt chunk
    unsigned fmt_bytes; // its size
    unsigned bits;
    unsigned subformat; // the first two bytes of the extensible header's format GUID; 0 for none
};

class WavHeader : public lanepick_test::RenderCommand, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(WavHeader, NamesTheFormatAsReadersExpect)
{
    if (!render::can_write_wav()) GTEST_SKIP() << "built without libsndfile";
    const HeaderCase &c = GetParam();
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 100 samples\ninput 1 sine 440 0.5\n");
    ASSERT_EQ(run(std::string("s.score -q -o s.wav --format ") + c.format).status, 0);
    const std::string bytes = slurp(work() / "s.wav");
    ASSERT_GT(bytes.size(), 44u);
    ASSERT_EQ(bytes.substr(12, 4), "fmt ");
    EXPECT_EQ(little16(bytes, 16), c.fmt_bytes);
    EXPECT_EQ(little16(bytes, 20), c.tag);
    EXPECT_EQ(little16(bytes, 22), 1u); // channels
    EXPECT_EQ(little16(bytes, 34), c.bits);
    if (c.subformat != 0) {
        EXPECT_EQ(little16(bytes, 36), 22u);    // the extension's size
        EXPECT_EQ(little16(bytes, 38), c.bits); // valid bits
        EXPECT_EQ(little16(bytes, 40), 4u);     // the channel mask: front centre
        EXPECT_EQ(little16(bytes, 44), c.subformat);
    }
    // A second render writes the same bytes: nothing in the header depends on when.
    ASSERT_EQ(run(std::string("s.score -q -o again.wav --format ") + c.format).status, 0);
    EXPECT_EQ(slurp(work() / "again.wav"), bytes);
}

const HeaderCase header_cases[] = {
    {"float_32", "f32", 0xfffe, 40, 32, 3},
    {"float_64", "f64", 0xfffe, 40, 64, 3},
    {"integer_24", "s24", 1, 16, 24, 0},
    {"integer_16", "s16", 1, 16, 16, 0},
};
INSTANTIATE_TEST_SUITE_P(Formats, WavHeader, ::testing::ValuesIn(header_cases), case_name<HeaderCase>);

// The default output is replaced by a later render only when it is the
// renderer's own, which it knows by the header's software name.
class WavOwner : public lanepick_test::RenderCommand {};

TEST_F(WavOwner, AFloatWavIsKnownAsTheRenderersOwn)
{
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 100 samples\n");
    ASSERT_EQ(run("s.score -q").status, 0);
    const lanepick_test::Result again = run("s.score -q");
    EXPECT_EQ(again.status, 0) << again.err;
}

} // namespace

// lanepick-render as a user runs it: scores in, text, audio, plots and the
// event log out. Expected samples are worked out by hand from the crossfade
// and step-mode rules, not by the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef LANEPICK_HAVE_CAIRO
#include <cairo.h>
#endif
#ifdef LANEPICK_HAVE_SNDFILE
#include <sndfile.h>
#endif
#ifdef LANEPICK_HAVE_SAMPLERATE
#include <samplerate.h>
#endif

#include "tests/cases.h"
#include "tests/commands.h"
#include "tests/files.h"
#include "tests/render/render_command.h"
#include "tools/render/output.h"
#include "tools/render/plot.h"

namespace fs = std::filesystem;

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;
using lanepick_test::RenderCommand;
using lanepick_test::Result;
using lanepick_test::slurp;
using lanepick_test::spit;

// The search goes on after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at every position and
// the loop would not end.
std::string replace_all(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Seventeen significant digits are enough to tell any two finite doubles apart, so equal lines
// mean equal values, and -0.0 shows as "-0". Exact fractions stay short: 0.875 prints as "0.875"
// and 1.0 as "1". This has to match the form the renderer writes to .txt, as the tests compare the
// lines as strings.
std::vector<std::string> as_text(const std::vector<double> &samples)
{
    std::vector<std::string> lines;
    char buffer[40];
    for (double v : samples) {
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        lines.push_back(buffer);
    }
    return lines;
}

// ---- Samples worked out by hand -------------------------------------------------

struct SampleCase {
    const char *name;
    const char *score;
    // One value for each frame of the score's length. The whole lists are compared, so a sample
    // too many or too few fails as well.
    std::vector<double> expected;
};

// At 40000 Hz a ramptime of 0.1 ms is a ramp of exactly 4 samples.
const SampleCase sample_cases[] = {
    {"crossfade_of_four_samples_on_constant_inputs",
     "box lanepick~ 2 1 @ramptime 0.1\nrate 40000\nvector 8\nlength 8 samples\n"
     "input 1 const 1.0\ninput 2 const 0.5\nat 0 s int 2\n",
     {1.0, 0.875, 0.75, 0.625, 0.5, 0.5, 0.5, 0.5}},
    {"change_in_the_middle_of_a_fade_goes_on_from_the_gains_reached",
     "box lanepick~ 3 1 @ramptime 0.1\nrate 40000\nvector 2\nlength 8 samples\n"
     "input 1 const 1.0\ninput 2 const 0.5\ninput 3 const 0.25\nat 0 s int 2\nat 2 samples int 3\n",
     // slot 0: 1, .75, .5, .25; slot 1: 0, .25, then .5 falling by .125; slot 2: 0, .25, .5, .75
     {1.0, 0.875, 0.75, 0.5, 0.25, 0.25, 0.25, 0.25}},
    {"change_back_in_the_middle_of_a_fade_keeps_the_summed_gain",
     "box lanepick~ 2 1 @ramptime 0.1\nrate 40000\nvector 2\nlength 8 samples\n"
     "input 1 const 1.0\ninput 2 const 1.0\nat 0 s int 2\nat 2 samples int 1\n",
     {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
    {"step_mode_counts_every_change_of_the_control_value",
     "box lanepick~ 3 1 @stepmode 1\nrate 48000\nvector 4\nlength 15 samples\n"
     "input 1 const 10\ninput 2 const 20\ninput 3 const 30\n"
     "control values 0 0.5 1 1 2 2.7 7 -1 -1 5 0 5 nan nan 3\n",
     {0, 0, 10, 10, 20, 20, 30, 10, 10, 20, 0, 10, 20, 20, 30}},
    {"steady_control_value_fades_from_input_1_after_dsp_setup",
     "box lanepick~ 3 1 @ramptime 0.1\nrate 40000\nvector 3\nlength 6 samples\n"
     "input 1 const 10\ninput 2 const 20\ninput 3 const 30\ncontrol const 3\n",
     {10, 15, 20, 25, 30, 30}},
    {"dsp_off_is_silence",
     "box lanepick~ 1 1\nrate 48000\nvector 4\nlength 12 samples\ninput 1 const 1\n"
     "at 4 samples dsp off\nat 8 samples dsp on\n",
     {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}},
    {"change_while_dsp_is_off_switches_at_once",
     "box lanepick~ 2 1 @ramptime 0.1\nrate 40000\nvector 4\nlength 12 samples\n"
     "input 1 const 1\ninput 2 const 0.5\nat 4 samples dsp off\nat 4 samples int 2\nat 8 samples dsp on\n",
     {1, 1, 1, 1, 0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5}},
    {"output_in_place_of_the_control_vector_keeps_the_control_signal",
     "box lanepick~ 2 1\nrate 48000\nvector 2\nlength 6 samples\ninplace on\n"
     "input 1 const 1\ninput 2 const 0.5\ncontrol const 2\n",
     {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
    {"control_off_gives_the_output_back_to_the_messages",
     "box lanepick~ 2 1\nrate 48000\nvector 2\nlength 4 samples\n"
     "input 1 const 1\ninput 2 const 0.5\ncontrol const 2\nat 2 samples control off\n",
     {0.5, 0.5, 1, 1}},
    {"setdictionary_with_gain_0_turns_the_output_off",
     "box lanepick~ 2 1\nrate 48000\nvector 2\nlength 4 samples\ninput 1 const 1\n"
     "at 2 samples setdictionary {\"connections\": [{\"in\": 0, \"out\": 0, \"gain\": 0.0}]}\n",
     {1, 1, 0, 0}},
    {"fewer_channels_lower_the_selection_of_the_variant",
     "box mcs.lanepick~ 4 4\nrate 48000\nvector 2\nlength 4 samples\n"
     "input 1 const 1\ninput 2 const 2\ninput 3 const 3\ninput 4 const 4\nat 2 samples channels 2\n",
     {4, 4, 2, 2}},
    {"second_control_channel_of_the_variant_does_not_select",
     "box mcs.lanepick~ 3 1\nrate 48000\nvector 2\nlength 2 samples\ncontrol-channels 2\n"
     "input 1 const 1\ninput 2 const 2\ninput 3 const 3\ncontrol const 3\n",
     {3, 3}},
    {"values_hold_their_last_value_and_steps_hold_each_value",
     "box lanepick~ 2 1\nrate 1000\nvector 3\nlength 7 samples\ninput 1 values 1 2 3\n"
     "input 2 steps 2 ms 5 6\ncontrol steps 3 samples 1 2\n",
     {1, 2, 3, 6, 6, 6, 6}},
    // At 8 Hz a 1 Hz shape has eight samples a period, each an exact binary fraction.
    {"ramp_rises_from_minus_to_plus_the_amplitude",
     "box lanepick~ 1 1\nrate 8\nvector 2\nlength 10 samples\ninput 1 ramp 1\n",
     {-1, -0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, -1, -0.75}},
    {"ramp_with_amplitude_and_phase",
     "box lanepick~ 1 1\nrate 8\nvector 2\nlength 4 samples\ninput 1 ramp 2 0.5 0.25\n",
     {-0.25, 0, 0.25, -0.5}},
    {"square_is_high_for_the_first_half_period",
     "box lanepick~ 1 1\nrate 8\nvector 2\nlength 10 samples\ninput 1 square 1\n",
     {1, 1, 1, 1, -1, -1, -1, -1, 1, 1}},
    {"square_scaled_and_offset_swings_between_1_and_5",
     "box lanepick~ 1 1\nrate 8\nvector 2\nlength 8 samples\ninput 1 square 1 scale 2 offset 3\n",
     {5, 5, 5, 5, 1, 1, 1, 1}},
    {"sine_scaled_and_offset",
     "box lanepick~ 1 1\nrate 4\nvector 2\nlength 4 samples\ninput 1 sine 1 offset 3 scale 2\n",
     {3, 5, 3, 1}},
    {"scale_alone_and_offset_alone_on_values",
     "box lanepick~ 2 1\nvector 1\nlength 4 samples\ninput 1 values 1 2 scale -0.5\ninput 2 values 1 2 offset 0.25\n"
     "at 2 samples int 2\n",
     {-0.5, -1, 2.25, 2.25}},
    {"lfo_square_drives_the_control_inlet_between_inputs_1_and_5",
     "box lanepick~ 5 1\nrate 8\nvector 2\nlength 8 samples\ninput 1 const 10\ninput 5 const 50\n"
     "control square 1 scale 2 offset 3\n",
     {50, 50, 50, 50, 10, 10, 10, 10}},
    {"every_repeats_from_its_start_to_its_end_inclusive",
     "box lanepick~ 3 1\nrate 8\nvector 1\nlength 8 samples\ninput 1 const 1\ninput 2 const 2\ninput 3 const 3\n"
     "every 2 samples from 1 samples to 5 samples next\n",
     {1, 2, 2, 3, 3, 1, 1, 1}},
    {"every_without_an_end_repeats_to_the_end_of_the_render",
     "box lanepick~ 3 1\nrate 8\nvector 1\nlength 8 samples\ninput 1 const 1\ninput 2 const 2\ninput 3 const 3\n"
     "every 0.25 s next\n",
     {2, 2, 3, 3, 1, 1, 2, 2}},
    {"every_line_keeps_its_place_in_the_file_among_at_lines",
     "box lanepick~ 3 1\nrate 8\nvector 2\nlength 4 samples\ninput 1 const 1\ninput 2 const 2\ninput 3 const 3\n"
     "at 0 s int 3\nevery 2 samples to 2 samples int 2\nat 2 samples int 1\n",
     {2, 2, 1, 1}},
};

// RenderCommand is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class HandWorkedSamples : public RenderCommand, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(HandWorkedSamples, TextOutputHasExactlyTheseSamples)
{
    // In the first case the gains move by 0.25 a sample, so frame 1 is 0.75 * 1.0 + 0.25 * 0.5 =
    // 0.875. In the step-mode case, 2.7 after 2 has the same whole part and changes nothing, 7
    // moves on from input 2 to 3, and -1 goes round to input 1. A 0 turns the output off, and the
    // next change starts again at input 1. render_text also checks that the command succeeded.
    EXPECT_EQ(render_text(GetParam().score), as_text(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Scores, HandWorkedSamples, ::testing::ValuesIn(sample_cases), case_name<SampleCase>);

// ---- The same bits whatever the vector size ---------------------------------------

struct VectorCase {
    const char *name;
    const char *score; // "VECTOR" stands for the vector size; every event sits on a multiple of 960
};

// Messages take effect at the start of a vector. 960 is a multiple of each size tried, so an event
// there begins a vector in every run and lands on the same frame. An event at 100, say, would move
// with the vector size and the outputs would rightly differ. The control signal is free of this
// rule: its steps of 170 samples fall inside the vectors.
const VectorCase vector_cases[] = {
    {"message_crossfades",
     "box lanepick~ 3 1 @ramptime 7.3\nrate 48000\nvector VECTOR\nlength 5000 samples\n"
     "input 1 sine 440 0.5\ninput 2 noise 0.3 9\ninput 3 sine 97 0.7 0.25\n"
     "at 960 samples int 2\nat 1920 samples int 3\nat 1920 samples ramptime 2\nat 2880 samples int 1\n"
     "at 3840 samples next\n"},
    {"signal_control_in_step_mode",
     "box lanepick~ 4 1 @ramptime 1.1 @stepmode 1\nrate 44100\nvector VECTOR\nlength 5000 samples\n"
     "input 1 sine 220\ninput 2 sine 330\ninput 3 noise\ninput 4 const -0.5\n"
     "control steps 170 samples 0 1 2 3 nan 5 0 4 4 -1 2\n"},
    {"variant_with_channel_changes",
     "box mcs.lanepick~ 4 3 @ramptime 5\nrate 48000\nvector VECTOR\nlength 5000 samples\n"
     "input 1 sine 220\ninput 2 sine 330\ninput 3 noise\ninput 4 const 0.25\n"
     "at 960 samples int 4\nat 1920 samples channels 2\nat 2880 samples channels 4\nat 2880 samples int 3\n"},
};

class EveryVectorSize : public RenderCommand, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(EveryVectorSize, GivesTheSameBitsAsSampleBySample)
{
    const std::string score = GetParam().score;
    // With vectors of one sample no block boundary can hide a mistake, so this run is the
    // reference for the larger sizes.
    const std::vector<std::string> reference = render_text(replace_all(score, "VECTOR", "1"));
    // The count is checked first, because two renders that both came out empty would compare
    // equal.
    ASSERT_EQ(reference.size(), 5000u);
    // Each size divides 960. Apart from 8 they do not divide 5000, so these runs also end in a
    // short vector: 200 samples for both 320 and 960.
    for (int vector : {8, 64, 96, 320, 960}) {
        SCOPED_TRACE("vector " + std::to_string(vector));
        EXPECT_EQ(render_text(replace_all(score, "VECTOR", std::to_string(vector))), reference);
    }
}

INSTANTIATE_TEST_SUITE_P(Scores, EveryVectorSize, ::testing::ValuesIn(vector_cases), case_name<VectorCase>);

// ---- Other outputs and inputs ------------------------------------------------------

const char *noisy_score = "box lanepick~ 2 1 @ramptime 3\nrate 48000\nlength 2000 samples\n"
                          "input 1 noise 0.8 3\ninput 2 sine 1234.5 0.9\nat 1000 samples int 2\n";

TEST_F(RenderCommand, RawDoublesHaveTheBitsOfTheText)
{
    // render_text leaves the score in the folder as s.score, and the next command renders that
    // same file to raw doubles.
    const std::vector<std::string> text = render_text(noisy_score);
    ASSERT_EQ(run("s.score -o s.f64").status, 0);
    const std::string bytes = slurp(work() / "s.f64");
    // Eight bytes for each line of text: the raw file has no header.
    ASSERT_EQ(bytes.size(), text.size() * 8);
    std::vector<double> samples(text.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        uint64_t word = 0;
        // The file holds each double with its lowest byte first. Putting the word together by
        // shifts gives the same result on a host of either byte order. The cast to unsigned char
        // matters: a byte of 0x80 or more could otherwise be negative and fill the higher bits
        // with ones. The bytes of 0.5, six zeros and then e0 3f, become 0x3fe0000000000000.
        for (int b = 0; b < 8; ++b)
            word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[8 * i + b])) << (8 * b);
        std::memcpy(&samples[i], &word, 8);
    }
    EXPECT_EQ(as_text(samples), text);
}

TEST_F(RenderCommand, FileInputsPlayRenderedOutputsBackBitForBit)
{
    const std::vector<std::string> text = render_text(noisy_score);
    ASSERT_EQ(run("s.score -o first.f64").status, 0);
    // The next render_text writes s.txt again, so the first output is moved out of its way before
    // it serves as an input.
    fs::rename(work() / "s.txt", work() / "first.txt");
    for (const char *file : {"first.txt", "first.f64"}) {
        SCOPED_TRACE(file);
        // The text form has to survive a round trip as well as the raw one, which it does only if
        // its digits are enough to rebuild each double.
        EXPECT_EQ(render_text(std::string("box lanepick~ 1 1\nlength 2000 samples\ninput 1 file ") + file + "\n"),
                  text);
    }
}

struct WavCase {
    const char *name; // the --format
    int tag;          // WAVE format tag: 1 integer PCM, 0xfffe extensible (IEEE float)
    int bits;
    // Full scale is 2^15 in 16 bits and 2^23 in 24 bits, so 0.5 is 0x4000 and 0x400000, stored
    // lowest byte first.
    std::string first_sample; // the bytes of 0.5
};

// The byte strings contain zeros, so their lengths are given; without them std::string would stop
// at the first zero byte and be empty.
const WavCase wav_cases[] = {
    {"f64", 0xfffe, 64, std::string("\x00\x00\x00\x00\x00\x00\xe0\x3f", 8)},
    {"f32", 0xfffe, 32, std::string("\x00\x00\x00\x3f", 4)},
    {"s24", 1, 24, std::string("\x00\x00\x40", 3)},
    {"s16", 1, 16, std::string("\x00\x40", 2)},
};

class WavFormats : public RenderCommand, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavFormats, WriteTheRequestedSampleFormat)
{
    if (!render::can_write_wav()) GTEST_SKIP() << "built without libsndfile";
    spit(work() / "s.score", "box lanepick~ 1 1\nrate 44100\nlength 10 samples\ninput 1 const 0.5\n");
    ASSERT_EQ(run(std::string("s.score -o s.wav --format ") + GetParam().name).status, 0);
    const std::string wav = slurp(work() / "s.wav");
    ASSERT_EQ(wav.substr(0, 4), "RIFF");
    ASSERT_EQ(wav.substr(8, 4), "WAVE");
    // The chunks are looked up by name, as the format chunk's length differs between integer and
    // extensible files and other chunks may stand between it and the data.
    size_t fmt = wav.find("fmt ");
    size_t data = wav.find("data");
    ASSERT_NE(fmt, std::string::npos);
    ASSERT_NE(data, std::string::npos);
    // WAVE numbers are stored lowest byte first. The casts keep a byte of 0x80 or more from
    // turning negative: 0xfffe is stored as fe ff.
    auto u16 = [&](size_t at) {
        return static_cast<unsigned char>(wav[at]) | static_cast<unsigned char>(wav[at + 1]) << 8;
    };
    // A chunk starts with a name of four bytes and a size of four, so its content begins at + 8.
    // In the format chunk the tag and the channel count take two bytes each, the rate and the byte
    // rate four each and the block size two, which puts the bits per sample at 8 + 14 = 22.
    EXPECT_EQ(u16(fmt + 8), GetParam().tag);
    EXPECT_EQ(u16(fmt + 10), 1); // channels
    EXPECT_EQ(u16(fmt + 22), GetParam().bits);
    // The content of the data chunk also begins 8 bytes after its name, and the input is constant,
    // so its first sample is 0.5.
    EXPECT_EQ(wav.substr(data + 8, GetParam().first_sample.size()), GetParam().first_sample);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavFormats, ::testing::ValuesIn(wav_cases), case_name<WavCase>);

// ---- The event log -----------------------------------------------------------------

struct LogCase {
    const char *name;
    const char *score;
    // The whole of standard output, so a notification too many fails just like a missing one.
    const char *log;
};

// Each line starts with the frame at which the box got the message, which is the start of a vector
// and not always the time in the score. In the last case "at 50 samples" is logged at 64, the next
// start with the default vector of 64, and the query at 10 s is answered at frame 100, where the
// render ends.
const LogCase log_cases[] = {
    {"creation_notifies_even_with_nothing_selected", "box lanepick~ 2\nlength 64 samples\n", "0 connectionschanged\n"},
    {"int_notifies_and_set_and_setdictionary_do_not",
     "box lanepick~ 3 1\nlength 256 samples\nat 64 samples int 2\nat 128 samples set 2 0 1.0\n"
     "at 192 samples setdictionary {\"connections\": [{\"in\": 0, \"out\": 0}]}\n",
     "0 connectionschanged\n64 connectionschanged\n"},
    {"getconnections_as_json_with_keys_in_order",
     "box lanepick~ 4 3 @ramptime 50\nlength 64 samples\nat 0 s getconnections\nat 0 s int 0\nat 0 s ramptime 0.1\n"
     "at 0 s getconnections\n",
     "0 connectionschanged\n"
     "0 getconnections {\"numins\": 4, \"numouts\": 1, \"exclusive\": 3, \"version\": 1, \"ramptime\": 50.0, "
     "\"enablegain\": 0, \"connections\": [{\"in\": 2, \"out\": 0, \"gain\": 1.0}]}\n"
     "0 connectionschanged\n"
     "0 getconnections {\"numins\": 4, \"numouts\": 1, \"exclusive\": 3, \"version\": 1, \"ramptime\": 0.1, "
     "\"enablegain\": 0}\n"},
    {"assist_texts_show_the_routed_input",
     "box lanepick~ 2 2\nlength 64 samples\nat 0 s assist inlet 0\nat 0 s assist inlet 1\nat 0 s assist inlet 2\n"
     "at 0 s assist outlet 0\n",
     "0 connectionschanged\n"
     "0 assist inlet 0 \"(int/signal) Turns Input Off or Routes to Output\"\n"
     "0 assist inlet 1 \"(signal) Input 1 (Closed)\"\n"
     "0 assist inlet 2 \"(signal) Input 2 (Open)\"\n"
     "0 assist outlet 0 \"(signal) Output\"\n"},
    {"reference_page_of_each_class",
     "box mcs.lanepick~ 2\nlength 64 samples\nat 0 s refpagename\nat 0 s assist inlet 1\n",
     "0 connectionschanged\n0 refpagename \"mcs.lanepick~\"\n0 assist inlet 1 \"(multi-channel signal) Inputs\"\n"},
    {"plain_box_keeps_the_class_name_as_its_page", "box lanepick~ 2\nlength 64 samples\nat 0 s refpagename\n",
     "0 connectionschanged\n0 refpagename \"lanepick~\"\n"},
    {"channel_count_changes_notify_at_their_frame",
     "box mcs.lanepick~ 2 1\nlength 256 samples\nchannels 3\nat 64 samples channels 3\nat 128 samples channels 5\n"
     "at 128 samples getconnections\n",
     "0 connectionschanged\n0 connectionschanged\n128 connectionschanged\n"
     "128 getconnections {\"numins\": 5, \"numouts\": 1, \"exclusive\": 3, \"version\": 1, \"ramptime\": 0.0, "
     "\"enablegain\": 0, \"connections\": [{\"in\": 0, \"out\": 0, \"gain\": 1.0}]}\n"},
    {"queries_at_the_end_see_the_final_state",
     "box lanepick~ 2 1\nlength 100 samples\nat 10 s getconnections\nat 50 samples int 2\n",
     "0 connectionschanged\n64 connectionschanged\n"
     "100 getconnections {\"numins\": 2, \"numouts\": 1, \"exclusive\": 3, \"version\": 1, \"ramptime\": 0.0, "
     "\"enablegain\": 0, \"connections\": [{\"in\": 1, \"out\": 0, \"gain\": 1.0}]}\n"},
};

class EventLog : public RenderCommand, public ::testing::WithParamInterface<LogCase> {};

TEST_P(EventLog, ShowsWhatTheHostSawFrameFirst)
{
    Result r;
    // render_text returns the samples, so the command's result with the log comes back through the
    // pointer.
    render_text(GetParam().score, &r);
    EXPECT_EQ(r.out, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Scores, EventLog, ::testing::ValuesIn(log_cases), case_name<LogCase>);

// ---- Errors ------------------------------------------------------------------------

struct ErrorCase {
    const char *name;
    const char *score;
    // Without the newline at its end, which the test adds. Mistakes in a score begin with its name
    // and, where one line is to blame, the number of that line.
    const char *message; // the whole of standard error
};

// Apart from the mistake under test a score should be right, since the comparison allows a single
// message. In the row with too many repeats, 100 s at the default 48000 Hz with one repeat a
// sample make 4800000, which is over the limit of 1000000.
const ErrorCase error_cases[] = {
    {"box_of_another_class", "box gate~ 2\n", "s.score:1: expected a lanepick~ or mcs.lanepick~ box, found \"gate~\""},
    {"no_box", "rate 48000\n", "s.score: expected a \"box\" line, such as \"box lanepick~ 2 1 @ramptime 10\""},
    {"second_box", "box lanepick~ 2\nbox lanepick~ 3\n", "s.score:2: \"box\" is already given on line 1"},
    {"unknown_statement", "box lanepick~ 2\nspeed 3\n",
     "s.score:2: expected a statement (box, rate, vector, length, input, control, channels, control-channels, inplace, "
     "at or every), found \"speed\""},
    {"time_without_unit", "box lanepick~ 2\nat 5 int 2\n",
     "s.score:2: expected a unit (ms, s or samples) after the time, found \"int\""},
    {"negative_time", "box lanepick~ 2\nat -5 ms int 2\n", "s.score:2: expected time to be 0 or more"},
    {"unknown_generator", "box lanepick~ 2\ninput 1 triangle 3\n",
     "s.score:2: expected a generator (const, sine, ramp, square, noise, values, steps or file), found \"triangle\""},
    {"generator_value_not_a_number", "box lanepick~ 2\ninput 1 const loud\n",
     "s.score:2: expected the value (a number), found \"loud\""},
    {"missing_input_file", "box lanepick~ 2\ninput 1 file missing.wav\n", "s.score:2: no such file: missing.wav"},
    {"input_the_box_lacks", "box lanepick~ 2\ninput 3 const 1\n",
     "s.score:2: input 3 does not exist: the box has 2 input(s)"},
    {"same_input_twice", "box lanepick~ 2\ninput 1 const 1\ninput 1 const 2\n",
     "s.score:3: input 1 is already given on line 2"},
    {"message_the_box_lacks", "box lanepick~ 2\nat 1 ms frobnicate 2\n",
     "s.score:2: lanepick~: no method for \"frobnicate\""},
    // What the host's console reports, an error unless --lenient is given.
    {"symbol_for_an_int", "box lanepick~ 2 1\nat 0.5 s int two\n",
     "s.score:2: lanepick~: int: expected an int for argument 1, found the symbol \"two\""},
    {"unit_typed_into_a_creation_attribute", "box lanepick~ 2 1 @ramptime 20ms\n",
     "s.score:1: lanepick~: ramptime: expected a number, found the symbol \"20ms\""},
    {"misspelt_creation_attribute", "box lanepick~ 2 1 @ramptim 20\n",
     "s.score:1: lanepick~: no attribute \"ramptim\" (did you mean \"ramptime\"?)"},
    {"word_for_an_attribute_value", "box lanepick~ 2 1\nat 0.5 s ramptime fast\n",
     "s.score:2: lanepick~: ramptime: expected a number, found the symbol \"fast\""},
    {"attribute_without_a_value_in_the_creation_text", "box lanepick~ 2 1 @stepmode\n",
     "s.score:1: lanepick~: stepmode: missing value (a whole number)"},
    {"extra_argument_to_int", "box lanepick~ 3 1\nat 0 s int 2 3\n", "s.score:2: lanepick~: int: extra argument 3"},
    {"extra_argument_to_a_number_alone", "box lanepick~ 3 1\nat 0 s 2 3\n",
     "s.score:2: lanepick~: int: extra argument 3"},
    {"argument_to_next", "box lanepick~ 3 1\nat 0 s next 3\n", "s.score:2: lanepick~: next: extra argument 3"},
    {"int_without_its_number", "box lanepick~ 3 1\nat 0 s int\n",
     "s.score:2: lanepick~: int: missing argument 1 (an int)"},
    {"word_for_step_mode", "box lanepick~ 3 1\nat 0 s stepmode on\n",
     "s.score:2: lanepick~: stepmode: expected a whole number, found the symbol \"on\""},
    {"step_mode_past_its_type", "box lanepick~ 3 1\nat 0 s stepmode 300\n",
     "s.score:2: lanepick~: stepmode: 300 does not fit a char (-128 to 127)"},
    {"fraction_for_step_mode", "box lanepick~ 3 1\nat 0 s stepmode 0.5\n",
     "s.score:2: lanepick~: stepmode: expected a whole number, found 0.5"},
    {"two_values_for_ramptime", "box lanepick~ 3 1\nat 0 s ramptime 10 20\n",
     "s.score:2: lanepick~: ramptime: extra value 20 after 10"},
    {"set_with_two_numbers", "box lanepick~ 3 1\nat 0 s set 1 0\n",
     "s.score:2: set: expected three numbers (IN OUT GAIN), found 2; the box ignores any other set"},
    // Too few are ignored whole, words among them or not; past three, the box reads three.
    {"set_with_a_word_and_too_few", "box lanepick~ 3 1\nat 0 s set foo 0\n",
     "s.score:2: set: expected three numbers (IN OUT GAIN), found 2; the box ignores any other set"},
    {"set_with_four_numbers", "box lanepick~ 3 1\nat 0 s set 1 0 1 5\n",
     "s.score:2: set: expected three numbers (IN OUT GAIN), found 4; the box reads the first three and ignores the "
     "rest"},
    {"word_for_the_input_count", "box lanepick~ two 1\n",
     "s.score:1: expected the input count (a whole number) as creation argument 1, found \"two\""},
    {"third_creation_argument", "box lanepick~ 2 1 5\n",
     "s.score:1: extra creation argument \"5\" (a box takes the input count and the input selected at first)"},
    {"setting_without_its_at", "box lanepick~ 2 1 ramptime 20\n",
     "s.score:1: extra creation argument \"ramptime\" (a box takes the input count and the input selected at first) "
     "(did you mean \"@ramptime 20\"?)"},
    {"host_call_as_a_message", "box lanepick~ 2\nat 1 ms dsp64\n",
     "s.score:2: \"dsp64\" is a call the host makes itself, not a message"},
    {"dictionary_not_an_object", "box lanepick~ 2\nat 1 ms setdictionary [1, 2]\n",
     "s.score:2: expected a JSON object after setdictionary, such as {\"connections\": [{\"in\": 0, \"out\": 0, "
     "\"gain\": 1.0}]}, but it is not a JSON object"},
    {"dictionary_number_out_of_range",
     "box lanepick~ 2\nat 1 ms setdictionary {\"connections\": [{\"in\": 0, \"out\": 0, \"gain\": 1e400}]}\n",
     "s.score:2: expected a JSON object after setdictionary, such as {\"connections\": [{\"in\": 0, \"out\": 0, "
     "\"gain\": 1.0}]}, but a number in it does not fit in a 64-bit float"},
    {"channels_on_the_plain_box", "box lanepick~ 2\nchannels 3\n",
     "s.score:2: \"channels\" is for mcs.lanepick~ only; a lanepick~ box has one inlet per input"},
    {"control_on_without_a_control_signal", "box lanepick~ 2\nat 1 ms control on\n",
     "s.score:2: expected a \"control\" line giving the signal that \"control on\" connects"},
    {"vector_of_zero", "box lanepick~ 2\nvector 0\n",
     "s.score:2: expected the vector size in samples from 1 to 65536, found 0"},
    {"rate_not_whole", "rate 44100.5\nbox lanepick~ 2\n",
     "s.score:1: expected the sample rate in Hz (a whole number), found \"44100.5\""},
    {"unknown_word_after_a_generator", "box lanepick~ 2\ninput 1 sine 440 loud\n",
     "s.score:2: expected the amplitude (a number), found \"loud\""},
    {"word_after_the_modifiers", "box lanepick~ 2\ninput 1 sine 440 scale 2 loud\n",
     "s.score:2: expected the end of the line, or scale or offset, found \"loud\""},
    {"scale_twice", "box lanepick~ 2\ninput 1 const 1 scale 2 scale 3\n",
     "s.score:2: \"scale\" is already given on this line"},
    {"every_without_a_period_unit", "box lanepick~ 2\nevery 5 next\n",
     "s.score:2: expected a unit (ms, s or samples) after the period, found \"next\""},
    {"every_of_zero", "box lanepick~ 2\nevery 0 ms next\n", "s.score:2: expected a period of more than 0"},
    {"every_ending_before_it_starts", "box lanepick~ 2\nevery 1 ms from 2 s to 1 s next\n",
     "s.score:2: expected the time after to to be at or after the time after from"},
    {"every_too_often", "box lanepick~ 2\nlength 100 s\nevery 1 samples next\n",
     "s.score:3: expected at most 1000000 repeats on one line, found 4800000"},
    {"every_with_a_message_the_box_lacks", "box lanepick~ 2\nevery 1 ms nonsense\n",
     "s.score:2: lanepick~: no method for \"nonsense\""},
    {"dsp_neither_on_nor_off", "box lanepick~ 2\nat 0 s dsp maybe\n",
     "s.score:2: expected \"on\" or \"off\" after dsp, found \"maybe\""},
};

class ScoreErrors : public RenderCommand, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ScoreErrors, StopBeforeAnyAudioAndWriteNothing)
{
    spit(work() / "s.score", GetParam().score);
    // The command asks for as much as this build can write, audio and picture, so that a stray
    // file of either kind would be noticed.
    Result r = run(std::string("s.score -o ") + (render::can_write_wav() ? "s.wav" : "s.txt") +
                   (render::can_plot() ? " --plot s.png" : ""));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(GetParam().message) + "\n");
    // Creating a box logs connectionschanged at frame 0. An empty standard output shows that the
    // command stopped before it printed even that line.
    EXPECT_EQ(r.out, "");
    // The score is the only file left, so no temporary file of an unfinished output stays behind
    // either.
    EXPECT_EQ(files(), std::vector<std::string>{"s.score"});
}

INSTANTIATE_TEST_SUITE_P(Scores, ScoreErrors, ::testing::ValuesIn(error_cases), case_name<ErrorCase>);

// With --lenient, what the console reports is a warning and the render goes
// on as the host would; some things are warnings in any case.
struct WarningCase {
    const char *name;
    const char *score;
    const char *args;    // besides "s.score -o s.txt"
    // Without its newline. Further lines may follow it, such as the report of the peak.
    const char *warning; // the first line of standard error
};

// In the case of the last short vector, the event at 80 would take effect at the next start of a
// vector, 128, but the render ends at 100. It is therefore reported like an event after the end,
// although 80 is less than 100. Repeats past the end are reported once for their line and not once
// for each repeat.
const WarningCase warning_cases[] = {
    {"symbol_for_an_int_is_zero", "box lanepick~ 2 1\nlength 64 samples\nat 0 s int two\ninput 1 const 1\n",
     "--lenient", "s.score:3: warning: lanepick~: int: expected an int for argument 1, found the symbol \"two\""},
    {"misspelt_attribute_is_ignored", "box lanepick~ 2 1 @ramptim 20\nlength 64 samples\ninput 1 const 1\n",
     "--lenient", "s.score:1: warning: lanepick~: no attribute \"ramptim\" (did you mean \"ramptime\"?)"},
    {"clamped_input_count", "box lanepick~ 2000 1\nlength 64 samples\ninput 1 const 1\n", "",
     "s.score:1: warning: the input count 2000 is clamped to 1024 (a box has 1 to 1024 inputs)"},
    {"event_after_the_end", "box lanepick~ 2 1\nlength 64 samples\nat 5 s int 2\ninput 1 const 1\n", "",
     "s.score:3: warning: this comes at or after the end of the render (frame 64), so it changes no output"},
    {"event_in_the_last_short_vector", "box lanepick~ 2 1\nlength 100 samples\nat 80 samples int 2\ninput 1 const 1\n",
     "", "s.score:3: warning: this comes at or after the end of the render (frame 100), so it changes no output"},
    {"repeats_after_the_end_once_a_line",
     "box lanepick~ 2 1\nlength 64 samples\nevery 1 s from 1 s to 9 s next\ninput 1 const 1\n", "",
     "s.score:3: warning: this comes at or after the end of the render (frame 64), so it changes no output"},
    {"input_file_at_another_rate", "box lanepick~ 1 1\nrate 48000\nlength 64 samples\ninput 1 file in.wav\n", "",
     "s.score:4: warning: in.wav is at 44100 Hz and the score at 48000 Hz; it is converted to the score's rate"},
};

class Warnings : public RenderCommand, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(Warnings, AreSaidWithTheirLineAndTheRenderIsWritten)
{
    const std::string score = GetParam().score;
    // One row needs a sound file at another rate. The renderer itself makes it, at 44100 Hz,
    // before the score at 48000 Hz is run, so no recording has to be kept with the tests.
    if (score.find(".wav") != std::string::npos) {
        if (!render::can_write_wav()) GTEST_SKIP() << "built without libsndfile";
        spit(work() / "in.score", "box lanepick~ 1 1\nrate 44100\nlength 10 samples\ninput 1 const 0.5\n");
        ASSERT_EQ(run("in.score -o in.wav").status, 0);
    }
    spit(work() / "s.score", score);
    Result r = run(std::string("s.score -o s.txt ") + GetParam().args);
    EXPECT_EQ(r.status, 0) << r.err;
    // When there is no newline, find returns npos and substr takes the whole text.
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(first, replace_all(GetParam().warning, "WORK", work().string()));
    // The first and the last place of the word agree only if it occurs at most once; that it does
    // occur is checked by the line above.
    EXPECT_EQ(r.err.find(" warning: "), r.err.rfind(" warning: ")) << "one warning, said once:\n" << r.err;
    EXPECT_TRUE(fs::exists(work() / "s.txt"));
}

INSTANTIATE_TEST_SUITE_P(Scores, Warnings, ::testing::ValuesIn(warning_cases), case_name<WarningCase>);

TEST_F(RenderCommand, LenientRenderPlaysWhatTheHostMakesOfTheMessage)
{
    // "int two" reaches the box as int 0: the output turns off.
    Result r;
    // With vectors of two samples the event at sample 2 falls on the start of the second vector,
    // so the change shows within a render of four. No ramptime is set, so the output drops at once
    // and not in a fade.
    spit(work() / "s.score", "box lanepick~ 1 1\nvector 2\nlength 4 samples\ninput 1 const 1\nat 2 samples int two\n");
    r = run("s.score -o s.txt --lenient");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(work() / "s.txt"), "1\n1\n0\n0\n");
}

// ---- Attributes set by a score ------------------------------------------------------

// Every attribute the box registered, under each of its names, answers alike:
// without a value the line is a mistake in the score, also with --lenient;
// a value the attribute cannot take is what the host's console reports.
struct AttributeAnswerCase {
    const char *name;
    const char *action; // after "at 0 s", on line 4
    const char *args;   // besides "s.score -o s.txt"
    // A missing value stays an error with --lenient, because the score itself cannot be read. A
    // value of the wrong kind is the box's complaint, which --lenient turns into a warning.
    int status;
    // Without its newline, and empty where nothing is to be said.
    const char *err; // the whole of standard error
};

const AttributeAnswerCase attribute_answer_cases[] = {
    {"ramptime_without_a_value", "ramptime", "", 1, "s.score:4: expected a value after ramptime"},
    {"ramp_without_a_value", "ramp", "", 1, "s.score:4: expected a value after ramp"},
    {"stepmode_without_a_value", "stepmode", "", 1, "s.score:4: expected a value after stepmode"},
    {"curve_without_a_value", "curve", "", 1, "s.score:4: expected a value after curve"},
    {"curve_without_a_value_even_when_lenient", "curve", "--lenient", 1, "s.score:4: expected a value after curve"},
    {"ramp_with_a_word", "ramp fast", "", 1,
     "s.score:4: lanepick~: ramp: expected a number, found the symbol \"fast\""},
    {"curve_with_a_word", "curve steep", "", 1,
     "s.score:4: lanepick~: curve: expected a whole number, found the symbol \"steep\""},
    {"curve_with_a_fraction", "curve 0.5", "", 1, "s.score:4: lanepick~: curve: expected a whole number, found 0.5"},
    {"curve_with_two_values", "curve 1 0", "", 1, "s.score:4: lanepick~: curve: extra value 0 after 1"},
    {"curve_with_a_word_when_lenient", "curve steep", "--lenient", 0,
     "s.score:4: warning: lanepick~: curve: expected a whole number, found the symbol \"steep\""},
    {"ramptime_with_a_word_when_lenient", "ramptime fast", "--lenient", 0,
     "s.score:4: warning: lanepick~: ramptime: expected a number, found the symbol \"fast\""},
    {"curve_with_a_value", "curve 1", "", 0, ""},
    {"ramp_with_a_value", "ramp 20", "", 0, ""},
};

class AttributeAnswers : public RenderCommand, public ::testing::WithParamInterface<AttributeAnswerCase> {};

TEST_P(AttributeAnswers, AreTheSameForEveryAttribute)
{
    const AttributeAnswerCase &c = GetParam();
    spit(work() / "s.score",
         std::string("box lanepick~ 2 1\nlength 64 samples\ninput 1 const 1\nat 0 s ") + c.action + "\n");
    Result r = run(std::string("s.score -o s.txt -q ") + c.args);
    EXPECT_EQ(r.status, c.status);
    // With -q a successful run prints nothing, so an empty expectation must not get the newline
    // that the messages end with.
    EXPECT_EQ(r.err, c.err[0] == '\0' ? std::string() : std::string(c.err) + "\n");
    // The output exists exactly when the command succeeded; the warnings of a lenient run do not
    // keep it from being written.
    EXPECT_EQ(fs::exists(work() / "s.txt"), c.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Actions, AttributeAnswers, ::testing::ValuesIn(attribute_answer_cases),
                         case_name<AttributeAnswerCase>);

// "every" lines read their action as "at" lines do.
TEST_F(RenderCommand, RepeatedAttributeWithoutAValueIsRefused)
{
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 64 samples\ninput 1 const 1\nevery 1 ms curve\n");
    // The message carries the line of the "every" statement, not a time or the number of a repeat.
    expect_refused(run("s.score -o s.txt"), "s.score:4: expected a value after curve", {"s.score"});
}

// A setting at time 0 plays as the same setting among the creation
// arguments: each name reaches its attribute.
struct AttributeSettingCase {
    const char *name;
    const char *setting; // NAME VALUE
};

// Each value has to change this particular render, or the test could not tell whether the setting
// reached the box. The ramptimes are 2 because the box already has 4.
const AttributeSettingCase attribute_setting_cases[] = {
    {"ramptime", "ramptime 2"},
    {"ramp", "ramp 2"},
    {"stepmode", "stepmode 1"},
    {"curve", "curve 1"},
};

class AttributeSettings : public RenderCommand, public ::testing::WithParamInterface<AttributeSettingCase> {};

TEST_P(AttributeSettings, PlayAsTheSameSettingAtCreation)
{
    // At 1000 Hz a ramptime of 4 ms fades over 4 samples; the control
    // signal changes at frames 16 and 32.
    const std::string body = "rate 1000\nvector 4\nlength 48 samples\ninput 1 const 1\ninput 2 const 2\n"
                             "input 3 const 3\ncontrol steps 16 samples 1 2 1\n";
    // The fade is set here so that ramptime and curve have something to act on. For the ramptime
    // row the creation text then names the attribute twice, 4 first and 2 after it, and the later
    // value has to win.
    const std::string box = "box lanepick~ 3 1 @ramptime 4";
    const std::string setting = GetParam().setting;
    const std::vector<std::string> unset = render_text(box + "\n" + body);
    const std::vector<std::string> at_creation = render_text(box + " @" + setting + "\n" + body);
    // At 0 s the setting is applied before the first vector, so it is in force from the first
    // sample, as it is at creation.
    const std::vector<std::string> by_the_score = render_text(box + "\n" + body + "at 0 s " + setting + "\n");
    // Without this check a setting that neither way applied would pass, since both renders would
    // equal the unset one.
    EXPECT_NE(at_creation, unset) << "the setting changes nothing here";
    EXPECT_EQ(by_the_score, at_creation);
}

INSTANTIATE_TEST_SUITE_P(Actions, AttributeSettings, ::testing::ValuesIn(attribute_setting_cases),
                         case_name<AttributeSettingCase>);

struct CommandErrorCase {
    const char *name;
    const char *args;
    // It is searched for in standard error and need not be all of it, so text around it, from the
    // option parser or the system's loader, does not matter.
    const char *message; // a line of standard error
};

const CommandErrorCase command_error_cases[] = {
    {"missing_score", "absent.score -o s.txt", "absent.score: cannot open the score"},
    {"output_of_unknown_kind", "s.score -o s.mp3",
     "lanepick-render: --output: the output s.mp3 must end in .wav, .aiff, .flac, .txt or .f64, or be - for standard "
     "output"},
    {"format_for_text_output", "s.score -o s.txt --format s16",
     "lanepick-render: --format is for .wav, .aiff and .flac outputs; s.txt is .txt"},
    {"unknown_format", "s.score -o s.wav --format u8",
     "lanepick-render: --format: u8 not in {f64,f32,s24,s16} (see lanepick-render --help)"},
    {"unknown_option", "s.score --bogus", "lanepick-render: The following argument was not expected: --bogus"},
    {"module_that_is_not_there", "s.score -o s.txt --module absent.so",
     "lanepick-render: cannot load the module absent.so"},
    {"output_folder_that_is_not_there", "s.score -o nowhere/s.txt",
     "lanepick-render: the folder nowhere for the output nowhere/s.txt does not exist"},
    {"plot_folder_that_is_not_there", "s.score -o s.txt --plot nowhere/s.png",
     "lanepick-render: the folder nowhere for the plot nowhere/s.png does not exist"},
    {"score_that_is_a_device", "/dev/zero -o s.txt", "/dev/zero: is not a regular file; a score is a text file"},
};

class CommandErrors : public RenderCommand, public ::testing::WithParamInterface<CommandErrorCase> {};

TEST_P(CommandErrors, SayWhatIsWrongAndWriteNothing)
{
    // A build without cairo cannot draw, so the folder named for the plot would not be what the
    // command complains about.
    if (std::string(GetParam().args).find("--plot") != std::string::npos && !render::can_plot())
        GTEST_SKIP() << "built without cairo";
    // The score is right by itself, so a refusal comes from the command line. The rows that name
    // another score do not read it.
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 64 samples\n");
    Result r = run(GetParam().args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // The folder holds nothing new; in particular, a folder that is absent from an output path is
    // not made.
    EXPECT_EQ(files(), std::vector<std::string>{"s.score"});
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandErrors, ::testing::ValuesIn(command_error_cases),
                         case_name<CommandErrorCase>);

// Scores that could crash the renderer or mislead its user.
TEST_F(RenderCommand, DictionaryNestedTooDeepIsRefusedWithItsLine)
{
    // 33 is the first depth past the limit of 32. The far larger one checks that the depth is
    // counted and refused without running out of stack on the way.
    for (int depth : {33, 17500}) {
        SCOPED_TRACE(depth);
        std::string json;
        // The innermost {} counts as a level, so depth - 1 objects go around it: for 33,
        // thirty-two opening parts, then {}, then thirty-two closing braces.
        for (int i = 0; i < depth - 1; ++i) json += "{\"a\": ";
        json += "{}";
        for (int i = 0; i < depth - 1; ++i) json += "}";
        spit(work() / "s.score", "box lanepick~ 2\nlength 64 samples\nat 0 s setdictionary " + json + "\n");
        Result r = run("s.score -o s.txt");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "s.score:3: expected a JSON object after setdictionary, such as {\"connections\": [{\"in\": 0, "
                  "\"out\": 0, \"gain\": 1.0}]}, but it nests objects and arrays " +
                      std::to_string(depth) + " levels deep, more than the 32 a score may use\n");
        // The deep score ends in an ordinary refusal with status 1. A crash would show as another
        // status and an empty message.
        EXPECT_EQ(files(), std::vector<std::string>{"s.score"});
    }
}

TEST_F(RenderCommand, DictionaryNestedThirtyTwoDeepIsTaken)
{
    std::string json;
    // Thirty-one objects around the innermost {} make 32 levels, the deepest that is taken.
    // Together with 33 above, this fixes the limit on both sides.
    for (int i = 0; i < 31; ++i) json += "{\"a\": ";
    json += "{}";
    for (int i = 0; i < 31; ++i) json += "}";
    spit(work() / "s.score", "box lanepick~ 2\nlength 64 samples\nat 0 s setdictionary " + json + "\n");
    Result r = run("s.score -o s.txt");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(RenderCommand, FolderGivenAsTheScoreIsNamedAsOne)
{
    // A folder can be opened like a file on some systems and fails only when read, so the command
    // has to look at what the path is to give this message.
    fs::create_directory(work() / "takes");
    Result r = run("takes -o s.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "takes: is a folder, not a score\n");
    EXPECT_EQ(files(), std::vector<std::string>{"takes"});
}

TEST_F(RenderCommand, DeviceGivenAsAnInputFileIsNotASoundFile)
{
    // /dev/null can be opened and would read as an empty file. The refusal is about the kind of
    // file and names the line of the score that asked for it.
    spit(work() / "s.score", "box lanepick~ 2\ninput 1 file /dev/null\n");
    Result r = run("s.score -o s.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "s.score:2: /dev/null is not a regular file\n");
}

// What stands at an output path is replaced only when it is a regular file,
// and a command replaces all of its files or none of them.
struct StandingCase {
    const char *name;
    const char *args;
    // The test makes a folder here, which no output may replace, not even when it is empty.
    const char *folder; // made at that path before the command
    const char *message;
};

// In the second row the output old.txt is a regular file and could be replaced, while the plot's
// path is a folder. Since the plot cannot be put in place, old.txt has to keep its older text.
const StandingCase standing_cases[] = {
    {"empty_folder_at_the_output", "s.score -o out.txt", "out.txt",
     "lanepick-render: the output out.txt is a folder; only a regular file there would be replaced"},
    {"folder_at_the_plot", "s.score -o old.txt --plot out.png", "out.png",
     "lanepick-render: the plot out.png is a folder; only a regular file there would be replaced"},
};

class StandingFiles : public RenderCommand, public ::testing::WithParamInterface<StandingCase> {};

TEST_P(StandingFiles, AreLeftAsTheyWere)
{
    if (std::string(GetParam().args).find("--plot") != std::string::npos && !render::can_plot())
        GTEST_SKIP() << "built without cairo";
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 4 samples\ninput 1 const 0.25\n");
    spit(work() / "old.txt", "older output\n");
    fs::create_directory(work() / GetParam().folder);
    Result r = run(GetParam().args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(GetParam().message) + "\n");
    EXPECT_TRUE(fs::is_directory(work() / GetParam().folder));
    // In the plot row this shows that neither output was put in place before both could be.
    EXPECT_EQ(slurp(work() / "old.txt"), "older output\n");
    std::vector<std::string> expected{"old.txt", "s.score", GetParam().folder};
    // files() returns sorted names, so the expected list is sorted too; out.txt and out.png belong
    // between old.txt and s.score.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, StandingFiles, ::testing::ValuesIn(standing_cases), case_name<StandingCase>);

// ---- Input files ------------------------------------------------------------------

#ifdef LANEPICK_HAVE_SNDFILE

void write_wav(const fs::path &path, int rate, int channels, const std::vector<float> &frames)
{
    // Zeroed first, as libsndfile expects for the fields that are not set here.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
    // The assertion returns from this helper only, which is why the helper returns void. The
    // calling test goes on, and fails because of the recorded failure.
    ASSERT_NE(file, nullptr);
    // The function counts frames and not samples, so the size is divided by the channels: four
    // floats in two channels are two frames.
    sf_writef_float(file, frames.data(), static_cast<sf_count_t>(frames.size()) / channels);
    sf_close(file);
}

TEST_F(RenderCommand, FileChannelPicksOneChannelOfAMultichannelFile)
{
    // The samples are interleaved: the first channel is 0.25, 0.125 and the second -0.5, -0.75.
    // All of them are exact in a float, so the expected text has no rounding in it.
    write_wav(work() / "st.wav", 48000, 2, {0.25f, -0.5f, 0.125f, -0.75f});
    for (const char *form : {"st.wav channel 2", "st.wav 2"}) {
        SCOPED_TRACE(form);
        // The file has two frames and the render three, so a 0 follows the channel's last sample.
        EXPECT_EQ(render_text(std::string("box lanepick~ 1 1\nlength 3 samples\ninput 1 file ") + form + "\n"),
                  as_text({-0.5, -0.75, 0}));
    }
    // With no channel named, the first one plays: 0.25 and 0.125, doubled. The word scale after
    // the file's name has to be read as a modifier and not as a channel.
    EXPECT_EQ(render_text("box lanepick~ 1 1\nlength 2 samples\ninput 1 file st.wav scale 2\n"), as_text({0.5, 0.25}));
}

TEST_F(RenderCommand, FileAtAnotherRateIsRefusedWithNoResample)
{
    write_wav(work() / "in.wav", 44100, 1, {0.5f});
    // The score gives no rate, so it runs at the default of 48000 Hz and the file at 44100 Hz does
    // not match.
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 3 samples\ninput 1 file in.wav\n");
    Result r = run("s.score -o s.txt --no-resample");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "s.score:3: in.wav is at 44100 Hz and the score at 48000 Hz; --no-resample refuses to convert it\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"in.wav", "s.score"}));
}

#ifdef LANEPICK_HAVE_SAMPLERATE
TEST_F(RenderCommand, ResampledInputIsWhatLibsamplerateMakesOfIt)
{
    std::vector<float> in(1000);
    // The remainder makes the phase jump about, so the signal has energy at many frequencies and a
    // different converter or quality would give other samples. i * i stays below 998002 and cannot
    // overflow.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i * i % 977)));
    write_wav(work() / "in.wav", 44100, 1, in);

    const double ratio = 48000.0 / 44100.0;
    // 1000 samples become about 1088 at this ratio, so 1200 leaves room for all of them.
    std::vector<float> out(1200);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    data.end_of_input = 1;
    // The expected samples come from one call over the whole input, at the best sinc quality and
    // with one channel. The renderer has to match that to the last bit; converting at another
    // quality would not. A result of 0 means success.
    ASSERT_EQ(src_simple(&data, SRC_SINC_BEST_QUALITY, 1), 0);
    // What the converter does not fill stays 0, just as an input file is silent after its end.
    // Widening a float to a double is exact, so the text can be compared.
    std::vector<double> expected(1200, 0.0);
    for (long i = 0; i < data.output_frames_gen; ++i) expected[static_cast<size_t>(i)] = out[static_cast<size_t>(i)];

    EXPECT_EQ(render_text("box lanepick~ 1 1\nrate 48000\nlength 1200 samples\ninput 1 file in.wav\n"),
              as_text(expected));
}
#endif

#endif

// ---- Never writing over a file the score needs -------------------------------------

TEST_F(RenderCommand, OutputThatIsAnInputFileIsRefused)
{
    spit(work() / "pad.txt", "0.5\n0.25\n");
    // The link gives the input file a second name with the ending of a picture. A check that
    // compared only the paths as typed would let the plot replace it.
    fs::create_symlink("pad.txt", work() / "pad.png");
    spit(work() / "pad.score", "box lanepick~ 1 1\nlength 4 samples\ninput 1 file pad.txt\n");
    // The three rows reach the same file by its own name, by another spelling of the path and
    // through the link.
    for (const char *args : {"pad.score -o pad.txt", "pad.score -o ./pad.txt", "pad.score -o s.txt --plot pad.png"}) {
        SCOPED_TRACE(args);
        // Only this row needs cairo, so the loop goes on without it and the test is not skipped as
        // a whole.
        if (std::strstr(args, "--plot") != nullptr && !render::can_plot()) continue;
        Result r = run(args);
        EXPECT_EQ(r.status, 1);
        // Just the common part is searched for, because the path named differs between the rows.
        EXPECT_NE(r.err.find("is a file the score reads"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(work() / "pad.txt"), "0.5\n0.25\n");
        EXPECT_EQ(files(), (std::vector<std::string>{"pad.png", "pad.score", "pad.txt"}));
    }
}

TEST_F(RenderCommand, DefaultOutputNameOfTheInputFileIsRefused)
{
    if (!render::can_write_wav()) GTEST_SKIP() << "built without libsndfile";
    // Sixteen bytes are two raw samples of eight bytes each.
    spit(work() / "pad.f64", std::string(16, '\0'));
    spit(work() / "make.score", "box lanepick~ 1 1\nlength 4 samples\ninput 1 file pad.f64\n");
    // pad.wav is made by the renderer itself, so the later refusal cannot come from the rule about
    // files that it did not write. It has to come from the score reading the file.
    ASSERT_EQ(run("make.score -o pad.wav").status, 0);
    const std::string source = slurp(work() / "pad.wav");
    spit(work() / "pad.score", "box lanepick~ 1 1\nlength 4 samples\ninput 1 file pad.wav\n");
    // Without -o the output takes the score's name with .wav, and that is the input file.
    Result r = run("pad.score");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lanepick-render: the output pad.wav is a file the score reads; name another with -o\n");
    EXPECT_EQ(slurp(work() / "pad.wav"), source);
}

TEST_F(RenderCommand, DefaultOutputNameHeldByAnotherFileNeedsForce)
{
    if (!render::can_write_wav()) GTEST_SKIP() << "built without libsndfile";
    spit(work() / "song.score", "box lanepick~ 1 1\nlength 4 samples\ninput 1 const 0.5\n");
    // The text is not a WAV file that the renderer could have written, so it stands for someone
    // else's recording at the default name.
    spit(work() / "song.wav", "a recording of my own");
    Result r = run("song.score");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "lanepick-render: song.wav is there and was not written by lanepick-render; name the output with -o, "
              "or give --force to replace it\n");
    EXPECT_EQ(slurp(work() / "song.wav"), "a recording of my own");
    // Its own output it replaces; --force replaces another's.
    ASSERT_EQ(run("song.score --force").status, 0);
    // The order matters: the forced run above has just put the renderer's own output there, so
    // this run needs no --force.
    EXPECT_EQ(run("song.score").status, 0);
    // The foreign file is put back, as the two runs above replaced it. Only then does the next
    // line show that a name given with -o replaces without --force.
    spit(work() / "song.wav", "a recording of my own");
    EXPECT_EQ(run("song.score -o song.wav").status, 0) << "an explicit -o replaces, as it always did";
}

// ---- Command line --------------------------------------------------------------------

TEST_F(RenderCommand, VersionIsPrintedWithStatusZero)
{
    Result r = run("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "lanepick-render " LANEPICK_VERSION "\n");
}

TEST_F(RenderCommand, MessagesListEveryMessageAndAttributeTheBoxRegistered)
{
    Result r = run("--messages");
    ASSERT_EQ(r.status, 0) << r.err;
    // The two spaces before and the one after each name keep the search to whole entries: "  ramp
    // VALUE " is not found within "  ramptime VALUE ".
    for (const char *line : {"  int INT ", "  float FLOAT ", "  bang ", "  next ", "  set ARGS... ",
                             "  ramptime VALUE ", "  ramp VALUE ", "  stepmode VALUE ", "  setdictionary ",
                             "  getconnections ", "  assist ", "  refpagename ", "  dsp64 ", "  inputchanged "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

// Standard error on a terminal (made by script(1)) or not, with -q or not.
// The progress line waits a second before it shows; the test setting makes
// it show at once, so that a short render draws it.
struct ProgressCase {
    const char *name;
    bool terminal;
    const char *options;
    bool shown;
};

class ProgressLine : public RenderCommand, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressLine, ShowsOnATerminalUnlessQuiet)
{
    // Without script(1) there is no terminal to offer the renderer, so the test is skipped.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script command";
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 1 s\ninput 1 sine 440\n");
    // The delay is set for this command alone, by the assignment in front of it. The output is a
    // file, so no samples mix with what is seen.
    const std::string render = "LANEPICK_TEST_PROGRESS_DELAY_MS=0 '" LANEPICK_RENDER_COMMAND "' s.score -o s.f64 " +
                               std::string(GetParam().options);
    // script runs the command on a terminal of its own and copies what appears there to its
    // standard output; its record of the session goes to /dev/null. With -e it ends with the
    // command's status, which the assertion below needs. The command goes inside double quotes, as
    // it holds single quotes itself.
    const std::string command = "cd '" + work().string() + "' && " +
                                (GetParam().terminal ? "script -qec \"" + render + "\" /dev/null" : render + " 2>&1") +
                                " > '" + (root_ / "seen").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string seen = slurp(root_ / "seen");
    EXPECT_EQ(seen.find("rendering: ") != std::string::npos, GetParam().shown) << seen;
    if (*GetParam().options != '\0') {
        // Looking for "rendering: " alone would miss other output, such as the event log or the
        // peak.
        EXPECT_EQ(seen, ""); // quiet: nothing at all
    }
}

// The progress line is expected in the first row only: it takes both a terminal and no quiet
// option, in its short or its long form.
const ProgressCase progress_cases[] = {
    {"terminal", true, "", true},
    {"terminal_quiet", true, "-q", false},
    {"terminal_quiet_long_option", true, "--quiet", false},
    {"no_terminal", false, "", false},
};
INSTANTIATE_TEST_SUITE_P(RenderCommand, ProgressLine, ::testing::ValuesIn(progress_cases), case_name<ProgressCase>);

TEST_F(RenderCommand, QuietPrintsNothingOnSuccess)
{
    // The change of input would be logged without -q, and the peak and the file written would be
    // reported, so the empty outputs below mean something.
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 64 samples\ninput 1 const 1\nat 0 s int 2\n");
    Result r = run("s.score -o s.txt -q");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(work() / "s.txt"));
}

TEST_F(RenderCommand, DemoSaysWhatItsLogLinesAre)
{
    // With no score named, the built-in demo plays. -o here sets only the file it goes to.
    Result r = run("-o demo.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "lanepick-render: playing the built-in demo; each line below is a frame "
              "and what the host saw the box do then");
}

struct PeakCase {
    const char *name;
    const char *output;
    // Without its newline.
    const char *report; // the last line of standard error
};

// 20 * log10(1.5) is 3.52 dB above full scale. In 16 bits -1.5 and 1.25 are cut, which makes two;
// the samples at exactly 1 and -1 are not counted. Text and 32-bit float can hold values past full
// scale, so nothing is clipped there.
const PeakCase peak_cases[] = {
    {"text", "s.txt", "lanepick-render: peak 1.5 (3.52 dBFS)"},
    {"float_wav", "s.wav --format f32", "lanepick-render: peak 1.5 (3.52 dBFS)"},
    {"sixteen_bit_wav", "s.wav --format s16", "lanepick-render: peak 1.5 (3.52 dBFS), 2 sample(s) clipped"},
};

class PeakReport : public RenderCommand, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(PeakReport, IsOneLineAfterWriting)
{
    if (std::string(GetParam().output).find(".wav") != std::string::npos && !render::can_write_wav())
        GTEST_SKIP() << "built without libsndfile";
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 5 samples\ninput 1 values 0.5 -1.5 1 1.25 -1\n");
    Result r = run(std::string("s.score -o ") + GetParam().output);
    ASSERT_EQ(r.status, 0) << r.err;
    // The final newline goes first, so that the search for the last one finds the start of the
    // last line. If there is a single line, rfind gives npos, and adding 1 wraps it to 0.
    std::string err = r.err.substr(0, r.err.size() - 1);
    EXPECT_EQ(err.substr(err.rfind('\n') + 1), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Outputs, PeakReport, ::testing::ValuesIn(peak_cases), case_name<PeakCase>);

TEST_F(RenderCommand, WavFilesHaveTheSameBytesForTheSameScore)
{
    if (!render::can_write_wav()) GTEST_SKIP() << "built without libsndfile";
    spit(work() / "s.score",
         "box lanepick~ 2 1 @ramptime 1\nlength 0.1 s\ninput 1 sine 440\ninput 2 noise\nat 0.05 s int 2\n");
    // All four formats are tried, since what libsndfile puts in the header differs between integer
    // and float files.
    for (const char *format : {"f64", "f32", "s24", "s16"}) {
        SCOPED_TRACE(format);
        ASSERT_EQ(run(std::string("s.score -o a.wav --format ") + format).status, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a time stamp would now differ
        ASSERT_EQ(run(std::string("s.score -o b.wav --format ") + format).status, 0);
        const std::string a = slurp(work() / "a.wav");
        EXPECT_EQ(a, slurp(work() / "b.wav"));
        // libsndfile can add a PEAK chunk to float files, and that chunk holds the time of
        // writing. It would make the bytes change from one second to the next.
        EXPECT_EQ(a.find("PEAK"), std::string::npos);
    }
}

TEST_F(RenderCommand, FailedRunLeavesAnEarlierOutputAsItWas)
{
    // This run leaves s.txt from a good score; the bad score then takes that score's place under
    // the same name.
    render_text("box lanepick~ 1 1\nlength 4 samples\ninput 1 const 0.25\n");
    const std::string before = slurp(work() / "s.txt");
    spit(work() / "s.score", "box lanepick~ 1 1\nlength 4 samples\ninput 1 const 0.25\nat 0 s nonsense\n");
    EXPECT_NE(run("s.score -o s.txt").status, 0);
    EXPECT_EQ(slurp(work() / "s.txt"), before);
    // No temporary file stays beside the earlier output.
    EXPECT_EQ(files(), (std::vector<std::string>{"s.score", "s.txt"}));
}

// ---- The demo and the plot ---------------------------------------------------------

TEST_F(RenderCommand, DemoWithoutArgumentsWritesItsWavAndPngAndSaysWhere)
{
    // No arguments at all: the demo picks its own file names and writes them into the folder the
    // command runs in.
    Result r = run("");
    ASSERT_EQ(r.status, 0) << r.err;
    // A build without libsndfile writes the demo as text, one without cairo draws no plot.
    const std::string audio = render::can_write_wav() ? "lanepick-demo.wav" : "lanepick-demo.txt";
    std::vector<std::string> expected{audio};
    // The picture goes in front because files() is sorted, and .png comes before both .txt and
    // .wav.
    if (render::can_plot()) expected.insert(expected.begin(), "lanepick-demo.png");
    EXPECT_EQ(files(), expected);
    for (const std::string &name : expected)
        EXPECT_NE(r.err.find("wrote " + (work() / name).string()), std::string::npos) << r.err;
    if (render::can_write_wav()) {
        const std::string wav = slurp(work() / audio);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // 4 * 48000 samples of 4 bytes are 768000 bytes; the file is larger than that by its
        // header.
        EXPECT_GT(wav.size(), 4u * 48000u * 4u); // four seconds of 32-bit samples
    }
    if (render::can_plot()) {
        // These are the eight bytes that every PNG file starts with.
        EXPECT_EQ(slurp(work() / "lanepick-demo.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
    EXPECT_NE(r.out.find("0 connectionschanged\n"), std::string::npos);
}

#ifdef LANEPICK_HAVE_CAIRO

// Holds the decoded PNG for as long as the test looks at it. It owns the surface and destroys it
// once, so it must not be copied.
struct Picture {
    cairo_surface_t *surface;
    // A file that cannot be read gives a surface in an error state. Ask ok() before reading
    // pixels, because such a surface has no data.
    explicit Picture(const fs::path &path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface); }
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int height() const { return cairo_image_surface_get_height(surface); }
    // Whether the pixel holds a gain lane's fill colour.
    bool filled(int x, int y) const
    {
        const unsigned char *row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        uint32_t pixel;
        // The pixel is copied out as a number in the host's byte order, so the shifts below find
        // red, green and blue in the same places on any host.
        std::memcpy(&pixel, row + 4 * x, 4);
        int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
        // Ranges and not one exact colour, so that smoothing at an edge does not matter: strong
        // red, at most middling green and little blue. White fails on green and on blue.
        return r > 180 && g < 140 && b < 80;
    }
};

using Layout = render::PlotLayout;

// The pixel column of a time on a plot of the given length.
int column(double t, double seconds)
{
    // A time of 0.25 s in a plot of 1 s is a quarter of the width to the right of the plot's left
    // edge. A time equal to the length would be one column past the plot.
    return Layout::left + static_cast<int>(t / seconds * Layout::plot_width);
}

// The pixel row at a gain (0 at the foot of the lane, 1 at its head).
int row(int lane, double gain)
{
    // Rows count downwards. A gain of 0 gives the lowest row of the lane, and a gain of 1 gives
    // lane_top + 1, because the two heights differ by one. Lane 0 is the waveform, so input 1 of a
    // plot that shows every input is lane 1.
    return Layout::lane_top(lane) + Layout::lane_height - 1 - static_cast<int>(gain * (Layout::lane_height - 2));
}

TEST_F(RenderCommand, PlotGainLanesShowTheFade)
{
    // Input 1 fades out and input 2 fades in over 100 ms, from 0.5 s.
    spit(work() / "s.score", "box lanepick~ 2 1 @ramptime 100\nrate 8000\nlength 1 s\n"
                             "input 1 sine 440 0.5\ninput 2 noise 0.5\nat 0.5 s int 2\n");
    ASSERT_EQ(run("s.score -o s.txt --plot s.png").status, 0);
    Picture p(work() / "s.png");
    ASSERT_TRUE(p.ok());
    // Both inputs carry gain at some time, so the picture has two gain lanes below the waveform.
    ASSERT_EQ(p.height(), Layout::height(2));

    // The event at frame 4000 takes effect at the next vector, frame 4032, and the fade lasts 800
    // frames. At 0.55 s, frame 4400, it has gone 368 / 800 = 0.46 of the way, so the gains are
    // about 0.54 and 0.46. The other two moments lie well outside the fade.
    const int before = column(0.25, 1.0), during = column(0.55, 1.0), after = column(0.8, 1.0);
    // Full gain reaches the head of the lane; none leaves only the foot.
    EXPECT_TRUE(p.filled(before, row(1, 0.95)));
    // A lane without gain is checked at 0.1 and not at 0, as its lowest row may be drawn.
    EXPECT_FALSE(p.filled(before, row(2, 0.1)));
    EXPECT_FALSE(p.filled(after, row(1, 0.1)));
    EXPECT_TRUE(p.filled(after, row(2, 0.95)));
    // Half way through the fade both gains stand near 0.5.
    for (int lane : {1, 2}) {
        EXPECT_TRUE(p.filled(during, row(lane, 0.4))) << lane;
        // A gain near 0.5 fills the lane to half its height, so 0.4 lies inside the fill and 0.6
        // above it.
        EXPECT_FALSE(p.filled(during, row(lane, 0.6))) << lane;
    }
}

TEST_F(RenderCommand, PlotDrawsAtMostSixteenGainLanes)
{
    // A step every 2 ms for 100 ms makes 50 steps, enough to go through all 20 inputs. Each of
    // them therefore carries gain and would have a lane but for the limit.
    spit(work() / "s.score", "box lanepick~ 20 20\nlength 0.1 s\nevery 2 ms next\n");
    ASSERT_EQ(run("s.score -o s.txt --plot s.png").status, 0);
    Picture p(work() / "s.png");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.height(), Layout::height(render::max_gain_lanes));
}

struct PlotCase {
    const char *name;
    const char *score;
    const char *args; // after "s.score -o s.txt --plot s.png"
    int lanes;        // besides the waveform
};

// With no inputs named, the lanes are those of inputs that carry gain within the window. The
// control signal 1 2 0 4 opens inputs 1, 2 and 4 and has a lane of its own, which makes 4. From
// 0.6 s on, the fade of 10 ms at 0.5 s is over and only input 2 is left. Named inputs have their
// lanes even when they carry nothing: 1,3,5-8 gives 6.
const PlotCase plot_cases[] = {
    {"inputs_that_never_carry_gain_are_left_out", "box lanepick~ 8 1\nlength 0.1 s\nat 0.05 s int 3\n", "", 2},
    {"no_input_carries_gain", "box lanepick~ 8\nlength 0.1 s\n", "", 0},
    {"named_inputs", "box lanepick~ 40 1\nlength 0.1 s\n", "--plot-inputs 17-32", 16},
    {"named_inputs_and_ranges", "box lanepick~ 40 1\nlength 0.1 s\n", "--plot-inputs 1,3,5-8", 6},
    {"control_signal_gets_a_lane", "box lanepick~ 4 1\nlength 0.1 s\ncontrol steps 20 ms 1 2 0 4\n", "", 4},
    {"window_leaves_out_gains_outside_it", "box lanepick~ 2 1 @ramptime 10\nlength 1 s\nat 0.5 s int 2\n",
     "--plot-window 0.6s-1s", 1},
    {"window_in_milliseconds_to_the_end", "box lanepick~ 2 1 @ramptime 10\nlength 1 s\nat 0.5 s int 2\n",
     "--plot-window 100ms-", 2},
};

class PlotLanes : public RenderCommand, public ::testing::WithParamInterface<PlotCase> {};

TEST_P(PlotLanes, AreTheOnesThatTellTheStory)
{
    spit(work() / "s.score", GetParam().score);
    Result r = run(std::string("s.score -o s.txt --plot s.png ") + GetParam().args);
    ASSERT_EQ(r.status, 0) << r.err;
    Picture p(work() / "s.png");
    ASSERT_TRUE(p.ok());
    // The picture's height depends on the number of lanes, so it serves to count them without
    // looking at pixels.
    EXPECT_EQ(p.height(), Layout::height(GetParam().lanes));
}

INSTANTIATE_TEST_SUITE_P(Scores, PlotLanes, ::testing::ValuesIn(plot_cases), case_name<PlotCase>);

struct PlotErrorCase {
    const char *name;
    const char *args;
    const char *message;
};

// Options that make no sense by themselves are refused with a pointer to --help. Those that are
// wrong only for this score, a window starting past 1 s or an input the box lacks, are refused
// without it.
const PlotErrorCase plot_error_cases[] = {
    {"window_without_a_dash", "--plot s.png --plot-window 10s",
     "lanepick-render: --plot-window: expected START-END, such as "
     "10s-20s or 500ms-2s, found \"10s\" (see lanepick-render --help)"},
    {"window_backwards", "--plot s.png --plot-window 2s-1s",
     "lanepick-render: --plot-window: the end of \"2s-1s\" is not after its start (see lanepick-render --help)"},
    {"window_past_the_end", "--plot s.png --plot-window 5s-6s",
     "lanepick-render: --plot-window: \"5s-6s\" starts at or after the end of the render"},
    {"input_past_the_box", "--plot s.png --plot-inputs 2-3",
     "lanepick-render: --plot-inputs: input 3 is past the box's 2 input(s)"},
    {"inputs_not_numbers", "--plot s.png --plot-inputs a-b",
     "lanepick-render: --plot-inputs: expected input numbers and ranges such as 17-32 or 1,3,5-8, found \"a-b\" "
     "(see lanepick-render --help)"},
    {"inputs_without_a_plot", "--plot-inputs 1", "lanepick-render: --plot-inputs needs --plot"},
};

class PlotErrors : public RenderCommand, public ::testing::WithParamInterface<PlotErrorCase> {};

TEST_P(PlotErrors, SayWhatIsWrongAndWriteNothing)
{
    // The length of 1 s and the two inputs are what the messages about the window and the inputs
    // refer to.
    spit(work() / "s.score", "box lanepick~ 2 1\nlength 1 s\ninput 1 const 1\n");
    Result r = run(std::string("s.score -o s.txt ") + GetParam().args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(GetParam().message) + "\n");
    EXPECT_EQ(files(), std::vector<std::string>{"s.score"});
}

INSTANTIATE_TEST_SUITE_P(Options, PlotErrors, ::testing::ValuesIn(plot_error_cases), case_name<PlotErrorCase>);

TEST_F(RenderCommand, PlotMarksEventsAndFullScale)
{
    // A quiet output, so that the full-scale lines stand clear of it.
    spit(work() / "s.score", "box lanepick~ 2 1\nrate 8000\nlength 1 s\ninput 1 const 0.1\nat 0.5 s int 2\n");
    ASSERT_EQ(run("s.score -o s.txt --plot s.png").status, 0);
    Picture p(work() / "s.png");
    ASSERT_TRUE(p.ok());
    // Splits a pixel into red, green and blue, each from 0 to 255. It uses the surface directly,
    // since the colours here are not the gain lane's fill.
    auto rgb = [&](int x, int y) {
        const unsigned char *row =
            cairo_image_surface_get_data(p.surface) + y * cairo_image_surface_get_stride(p.surface);
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        return std::array<int, 3>{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                                  static_cast<int>(pixel & 0xff)};
    };
    // Full scale, at the lane's edges for a peak below 1, is drawn red in dashes.
    int red = 0;
    // The line is dashed, so its gaps leave many columns without red. More than a quarter of the
    // width is asked for, and not all of it.
    for (int x = Layout::left; x < Layout::left + Layout::plot_width; ++x) {
        auto c = rgb(x, Layout::lane_top(0) + 1);
        red += c[0] > 180 && c[1] < 120 && c[2] < 120 ? 1 : 0;
    }
    EXPECT_GT(red, Layout::plot_width / 4);
    // The event at 0.5 s, applied before the vector at frame 4032, is marked
    // through the lanes; a moment without one is not.
    const int mark = Layout::left + static_cast<int>(4032.0 / 8000.0 * (Layout::plot_width - 1));
    const int none = Layout::left + static_cast<int>(0.25 * (Layout::plot_width - 1));
    auto at_mark = rgb(mark, Layout::lane_top(0) + 50), elsewhere = rgb(none, Layout::lane_top(0) + 50);
    // The mark takes away green compared with the same height at a moment without an event.
    // Comparing the two spots leaves the test free of the exact colours.
    EXPECT_LT(at_mark[1], elsewhere[1] - 40);
}

#endif

// ---- The examples ------------------------------------------------------------------

std::vector<std::string> example_names()
{
    // Called while the tests are being registered, before any of them runs. The examples folder
    // has to exist then, or the iterator throws. A score added to the folder becomes a test
    // without a change here.
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(LANEPICK_EXAMPLES))
        if (entry.path().extension() == ".score") names.push_back(entry.path().stem().string());
    // A folder is listed in no particular order; sorting keeps the order of the tests the same on
    // every machine.
    std::sort(names.begin(), names.end());
    return names;
}

class Examples : public RenderCommand, public ::testing::WithParamInterface<std::string> {};

TEST_P(Examples, RenderWithTheirPlotAndTheSameBitsTwice)
{
    // The command runs in the test's own folder, so a relative path would be looked up from there.
    // The quotes let the path contain spaces.
    const std::string score = std::string(LANEPICK_EXAMPLES) + "/" + GetParam() + ".score";
    Result first = run("'" + score + "' -o first.txt" + (render::can_plot() ? " --plot first.png" : ""));
    ASSERT_EQ(first.status, 0) << first.err;
    // The second run draws no plot, so equal samples and an equal log also show that drawing one
    // does not disturb the render.
    Result second = run("'" + score + "' -o second.txt");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(slurp(work() / "first.txt"), slurp(work() / "second.txt"));
    EXPECT_EQ(first.out, second.out);
    // Two empty files would have compared equal above.
    EXPECT_FALSE(slurp(work() / "first.txt").empty());
}

INSTANTIATE_TEST_SUITE_P(Scores, Examples, ::testing::ValuesIn(example_names()), [](const auto &info) {
    std::string name = info.param;
    // A test's name may hold only letters, digits and underscores. Two examples whose names differ
    // just in a dash and an underscore would get the same name, which GoogleTest refuses.
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace

// The Pd package as a user meets it: its two folders, lanepick~ and
// mcs.lanepick~, installed where Pd looks by itself, so that Pd 0.53, Pd 0.55
// and pd64 with a fresh home folder and no -path create either box when it
// is alone in a patch (mcs.lanepick~ refused in one line by Pd 0.53); its
// help patches opening without a word on Pd's console, its examples playing,
// and every canvas laid out without boxes, comments and cords running into
// each other, as worked out by a checker of the patch text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cases.h"
#include "tests/files.h"
#include "tests/pd/batch.h"
#include "tests/pd/patch_layout.h"
#include "tests/pd/wav.h"

namespace fs = std::filesystem;

namespace {

using lanepick_test::case_name;
using lanepick_test::pd_kind;
using lanepick_test::pd_programs;
using lanepick_test::PdProgram;
using lanepick_test::prefixed;
using lanepick_test::PrintTo;
using lanepick_test::read_wav;
using lanepick_test::run_headless;
using lanepick_test::says_failure;
using lanepick_test::shell_quoted;
using lanepick_test::slurp;
using lanepick_test::spit;

const fs::path package = LANEPICK_PD_PACKAGE;
const fs::path packages = LANEPICK_PD_PACKAGES;
const fs::path help_patch = package / "lanepick~-help.pd";
// Opened from the variant's own folder, where its external is beside it.
const fs::path variant_help_patch = packages / "mcs.lanepick~" / "mcs.lanepick~-help.pd";

fs::path case_dir(const std::string &name)
{
    fs::path dir = fs::path(LANEPICK_PD_RUNS) / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    return dir;
}

// Runs Pd headless in dir with home as its home folder and no -path; its
// console goes to dir/console.txt.
int run_pd(const fs::path &dir, const std::string &arguments, const fs::path &home,
           const char *program = LANEPICK_PD_PROGRAM)
{
    return run_headless(dir, program, arguments, 120, "HOME=" + shell_quoted(home) + " ");
}

// A patch that quits Pd once the patches opened before it have loaded.
const char *quitter = "#N canvas 0 0 400 300 12;\n"
                      "#X obj 10 10 loadbang;\n"
                      "#X obj 10 40 delay 10;\n"
                      "#X msg 10 70 \\; pd quit;\n"
                      "#X connect 0 0 1 0;\n"
                      "#X connect 1 0 2 0;\n";

// ---- Installed where Pd looks ----------------------------------------------------

struct InstallCase {
    const char *name;
    const char *folder;  // the place of the package's folders under the home folder
    const char *install; // a command run in the case's folder, or "" to copy the package's folders there
};

// An install, then a patch with one box of the object alone, in one Pd.
struct InstallRun {
    InstallCase install;
    PdProgram pd;
    std::string object;
    std::string name;
};

class PdFindsTheInstalledPackage : public ::testing::TestWithParam<InstallRun> {};

// The box plays input 1, then, from a message, crossfades to input 2; in a
// Pd without multichannel signals, mcs.lanepick~ says in one line what it
// needs.
TEST_P(PdFindsTheInstalledPackage, CreatesTheBoxWithoutPath)
{
    const InstallRun &run = GetParam();
    const InstallCase &c = run.install;
    const fs::path dir = case_dir("package_" + run.name);
    spit(dir / "pd.txt", pd_kind(run.pd) + "\n");
    const fs::path extra = dir / "home" / c.folder;
    if (*c.install == '\0') {
        fs::create_directories(extra);
        for (const char *object : {"lanepick~", "mcs.lanepick~"})
            fs::copy(packages / object, extra / object, fs::copy_options::recursive);
    } else {
        const std::string command = "cd " + shell_quoted(dir) + " && " + c.install + " > install.txt 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << slurp(dir / "install.txt");
    }
    for (const std::string object : {"lanepick~", "mcs.lanepick~"})
        for (const std::string &file :
             {object + ".pd_linux", object + LANEPICK_PD64_SUFFIX, std::string("lanepick~-help.pd"),
              std::string("mcs.lanepick~-help.pd"), std::string("README.txt"), std::string("LICENSE")})
            EXPECT_TRUE(fs::is_regular_file(extra / object / file)) << object << "/" << file;
    const fs::path loaded = extra / run.object / (run.object + run.pd.suffix);

    fs::create_directories(dir / "patch");
    const bool variant = run.object == "mcs.lanepick~";
    if (variant && !run.pd.multichannel) {
        spit(dir / "patch" / "play.pd", "#N canvas 0 0 600 400 12;\n"
                                        "#X obj 10 100 mcs.lanepick~ 4 1 @ramptime 20;\n"
                                        "#X obj 300 10 loadbang;\n"
                                        "#X msg 300 40 \\; pd quit;\n"
                                        "#X connect 1 0 2 0;\n");
        ASSERT_EQ(run_pd(dir / "patch", "-verbose play.pd", dir / "home", run.pd.program), 0);
        const std::string console = slurp(dir / "patch" / "console.txt");
        EXPECT_NE(console.find("tried " + loaded.string() + " and succeeded"), std::string::npos) << console;
        EXPECT_NE(console.find("error: mcs.lanepick~: needs the multichannel signals of Pd 0.54 or later"),
                  std::string::npos)
            << console;
        return;
    }
    // The variant's two channels come through [snake~ in 2] (box 16).
    const std::string box = variant ? "mcs.lanepick~ 4 1 @ramptime 20" : "lanepick~ 4 1 @ramptime 20";
    const std::string inputs = variant ? "#X connect 1 0 16 0;\n#X connect 2 0 16 1;\n#X connect 16 0 0 1;\n"
                                       : "#X connect 1 0 0 1;\n#X connect 2 0 0 2;\n";
    spit(dir / "patch" / "play.pd", "#N canvas 0 0 600 400 12;\n"
                                    "#X obj 10 100 " +
                                        box +
                                        ";\n"
                                        "#X obj 60 40 sig~ 0.25;\n"
                                        "#X obj 150 40 sig~ 0.5;\n"
                                        "#X obj 10 10 r lp;\n"
                                        "#X obj 10 200 tabwrite~ rec;\n"
                                        "#X obj 300 10 table rec 4096;\n"
                                        "#X obj 300 40 loadbang;\n"
                                        "#X obj 300 70 t b b b;\n"
                                        "#X msg 300 100 \\; pd dsp 1;\n"
                                        "#X obj 300 130 delay 1024 1 samp;\n"
                                        "#X msg 300 160 \\; lp 2;\n"
                                        "#X obj 300 190 delay 4096 1 samp;\n"
                                        "#X obj 300 220 t b b;\n"
                                        "#X msg 300 250 write -bytes 4 rec.wav rec;\n"
                                        "#X obj 300 280 soundfiler;\n"
                                        "#X msg 300 310 \\; pd quit;\n" +
                                        (variant ? "#X obj 60 70 snake~ in 2;\n" : "") + inputs +
                                        "#X connect 3 0 0 0;\n"
                                        "#X connect 0 0 4 0;\n"
                                        "#X connect 6 0 7 0;\n"
                                        "#X connect 7 2 8 0;\n"
                                        "#X connect 7 1 4 0;\n"
                                        "#X connect 7 0 9 0;\n"
                                        "#X connect 7 0 11 0;\n"
                                        "#X connect 9 0 10 0;\n"
                                        "#X connect 11 0 12 0;\n"
                                        "#X connect 12 1 13 0;\n"
                                        "#X connect 13 0 14 0;\n"
                                        "#X connect 12 0 15 0;\n");
    ASSERT_EQ(run_pd(dir / "patch", "-verbose play.pd", dir / "home", run.pd.program), 0);
    const std::string console = slurp(dir / "patch" / "console.txt");
    EXPECT_FALSE(says_failure(console)) << console;
    EXPECT_NE(console.find("tried " + loaded.string() + " and succeeded"), std::string::npos) << console;

    const std::vector<float> recorded = read_wav(dir / "patch" / "rec.wav");
    ASSERT_EQ(recorded.size(), 4096u);
    for (size_t i = 0; i < 1024; ++i) ASSERT_EQ(recorded[i], 0.25f) << "sample " << i;
    // 20 ms at 44100 Hz is 882 samples.
    for (size_t i = 1024 + 882; i < recorded.size(); ++i) ASSERT_EQ(recorded[i], 0.5f) << "sample " << i;
}

// Only the pd component: a whole install would rewrite the build's
// install_manifest.txt, which the installed tree's suite reads.
const InstallCase install_cases[] = {
    {"CmakeInstallOfThePdComponentIntoDotLocal", ".local/lib/pd/extra",
     "'" LANEPICK_CMAKE_COMMAND "' --install '" LANEPICK_BUILD_DIR "' --component pd --prefix home/.local"},
    {"CopiedIntoDotLocal", ".local/lib/pd/extra", ""},
    {"CopiedIntoPdExternals", "pd-externals", ""},
};

std::vector<InstallRun> install_runs()
{
    std::vector<InstallRun> runs;
    for (const PdProgram &pd : pd_programs())
        for (const InstallCase &c : install_cases)
            for (const char *object : {"lanepick~", "mcs.lanepick~"})
                runs.push_back(
                    {c, pd, object,
                     prefixed(pd, std::string(c.name) + (std::string(object) == "lanepick~" ? "" : "_Variant"))});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Cases, PdFindsTheInstalledPackage, ::testing::ValuesIn(install_runs()), case_name<InstallRun>);

// ---- Help on a box ----------------------------------------------------------------------

// Help on a box (Pd's popup menu, sent as the canvas' "done-popup 2 X Y")
// opens the help patch of the box's class from the folder its external was
// loaded from: the variant's own folder when it came first, else
// lanepick~'s.
struct HelpOnBoxCase {
    const char *name;
    std::vector<std::string> boxes; // one above the other, 50 pixels apart
    const char *asked;              // the box whose help is asked for, the last
    const char *folder;             // where its help patch is expected
    bool multichannel;              // needs a Pd with multichannel signals
};

const HelpOnBoxCase help_on_box_cases[] = {
    {"Lanepick", {"lanepick~ 2"}, "lanepick~", "lanepick~", false},
    {"VariantAlone", {"mcs.lanepick~ 4"}, "mcs.lanepick~", "mcs.lanepick~", true},
    {"VariantAfterLanepick", {"lanepick~ 2", "mcs.lanepick~ 4"}, "mcs.lanepick~", "lanepick~", true},
};

struct HelpOnBoxRun {
    HelpOnBoxCase c;
    PdProgram pd;
    std::string name;
};

class PdHelpOnABox : public ::testing::TestWithParam<HelpOnBoxRun> {};

TEST_P(PdHelpOnABox, OpensTheHelpPatchOfItsClass)
{
    const HelpOnBoxRun &run = GetParam();
    const fs::path dir = case_dir("help_on_box_" + run.name);
    const fs::path extra = dir / "home" / ".local/lib/pd/extra";
    fs::create_directories(extra);
    for (const char *object : {"lanepick~", "mcs.lanepick~"})
        fs::copy(packages / object, extra / object, fs::copy_options::recursive);
    std::string patch = "#N canvas 0 0 600 400 12;\n";
    for (size_t k = 0; k < run.c.boxes.size(); ++k)
        patch += "#X obj 10 " + std::to_string(10 + 50 * k) + " " + run.c.boxes[k] + ";\n";
    const size_t n = run.c.boxes.size();
    const std::string y = std::to_string(15 + 50 * (n - 1));
    patch += "#X obj 300 10 loadbang;\n#X obj 300 40 delay 10;\n#X msg 300 70 \\; pd-help.pd done-popup 2 15 " + y +
             ";\n#X obj 300 130 delay 100;\n#X msg 300 160 \\; pd quit;\n";
    auto connect = [&](size_t a, size_t b) {
        patch += "#X connect " + std::to_string(n + a) + " 0 " + std::to_string(n + b) + " 0;\n";
    };
    connect(0, 1);
    connect(1, 2);
    connect(0, 3);
    connect(3, 4);
    spit(dir / "help.pd", patch);
    ASSERT_EQ(run_pd(dir, "-verbose help.pd", dir / "home", run.pd.program), 0);
    const std::string console = slurp(dir / "console.txt");
    EXPECT_FALSE(says_failure(console)) << console;
    const fs::path expected = extra / run.c.folder / (std::string(run.c.asked) + "-help.pd");
    EXPECT_NE(console.find("tried " + expected.string() + " and succeeded"), std::string::npos) << console;
}

std::vector<HelpOnBoxRun> help_on_box_runs()
{
    std::vector<HelpOnBoxRun> runs;
    for (const PdProgram &pd : pd_programs())
        for (const HelpOnBoxCase &c : help_on_box_cases)
            if (pd.multichannel || !c.multichannel) runs.push_back({c, pd, prefixed(pd, c.name)});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Cases, PdHelpOnABox, ::testing::ValuesIn(help_on_box_runs()), case_name<HelpOnBoxRun>);

// ---- The help patch -------------------------------------------------------------------

// Each help patch in each Pd that can open it: the variant's needs
// multichannel signals.
struct HelpRun {
    PdProgram pd;
    fs::path help;
    std::string name;
};

std::vector<HelpRun> help_runs()
{
    std::vector<HelpRun> runs;
    for (const PdProgram &pd : pd_programs()) {
        runs.push_back({pd, help_patch, prefixed(pd, "Lanepick")});
        if (pd.multichannel) runs.push_back({pd, variant_help_patch, prefixed(pd, "McsLanepick")});
    }
    return runs;
}

class PdHelpPatchOpens : public ::testing::TestWithParam<HelpRun> {};

TEST_P(PdHelpPatchOpens, InBatchModeWithNothingOnTheConsole)
{
    const HelpRun &run = GetParam();
    const fs::path dir = case_dir("help_patch_console_" + run.name);
    spit(dir / "quit.pd", quitter);
    ASSERT_EQ(run_pd(dir, shell_quoted(run.help) + " quit.pd", dir / "home", run.pd.program), 0);
    EXPECT_EQ(slurp(dir / "console.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(Patches, PdHelpPatchOpens, ::testing::ValuesIn(help_runs()), case_name<HelpRun>);

TEST(PdHelpPatch, NamesTheVersionAndLicence)
{
    for (const fs::path &patch : {help_patch, variant_help_patch}) {
        const std::string help = slurp(patch);
        EXPECT_NE(help.find("lanepick " LANEPICK_VERSION), std::string::npos) << patch;
        EXPECT_NE(help.find("BSD 3-Clause"), std::string::npos) << patch;
        EXPECT_EQ(help.find("@PROJECT"), std::string::npos) << patch;
    }
}

// Help on a box opens NAME-help.pd from the folder its external was loaded
// from: whichever folder that is, both help patches are there.
TEST(PdHelpPatch, BothArePutBesideEachExternal)
{
    for (const char *object : {"lanepick~", "mcs.lanepick~"})
        for (const fs::path &patch : {help_patch, variant_help_patch})
            EXPECT_EQ(slurp(packages / object / patch.filename()), slurp(patch)) << object << "/" << patch.filename();
}

// The reference subpatch names every message and attribute.
TEST(PdHelpPatch, ReferenceNamesEveryMessageAndAttribute)
{
    std::vector<std::string> problems;
    const std::vector<pd_layout::Canvas> canvases = pd_layout::canvases(slurp(help_patch), problems);
    const auto reference = std::find_if(canvases.begin(), canvases.end(),
                                        [](const pd_layout::Canvas &c) { return c.name == "reference"; });
    ASSERT_NE(reference, canvases.end());
    std::vector<std::string> words;
    for (const pd_layout::Item &item : reference->items) {
        std::string word;
        for (char ch : item.text + " ") {
            if (std::string(" \n,:;()").find(ch) == std::string::npos) {
                word += ch;
            } else if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        }
    }
    for (const char *name :
         {"float", "int", "bang", "next", "set", "signal", "ramptime", "ramp", "stepmode", "curve", "@ramptime",
          "@ramp", "@stepmode", "@curve", "INLETS", "OUTLET", "ARGUMENTS", "ATTRIBUTES", "mcs.lanepick~"})
        EXPECT_NE(std::find(words.begin(), words.end(), name), words.end()) << name;
}

// What a copy of the help patch records of one example: the first lanepick~
// box of a canvas and the inputs in its inlets 1 to 3, from DSP on, with the
// canvas' own message box `click` (if any) fired at frame 1024 as if
// clicked. Frames are 44100 a second.
struct Recording {
    std::vector<float> out;
    std::vector<float> in[4]; // in[k], the input in inlet k
};

// For the variant's help, the inputs are those joined by the [snake~ in N]
// in its inlet 1, and Pd the first Pd with multichannel signals.
Recording play_example(const std::string &canvas, const std::string &click, int frames,
                       const std::string &object = "lanepick~")
{
    const bool variant = object == "mcs.lanepick~";
    const fs::path patch = variant ? variant_help_patch : help_patch;
    std::string help = slurp(patch);
    std::vector<std::string> problems;
    const std::vector<pd_layout::Canvas> all = pd_layout::canvases(help, problems);
    const auto c = std::find_if(all.begin(), all.end(), [&](const pd_layout::Canvas &k) { return k.name == canvas; });
    EXPECT_NE(c, all.end()) << canvas;
    if (c == all.end()) return {};
    const auto &items = c->items;
    const auto box = std::find_if(items.begin(), items.end(), [&](const pd_layout::Item &i) {
        return i.kind == "obj" && i.text.starts_with(object + " ");
    });
    EXPECT_NE(box, items.end()) << canvas;
    if (box == items.end()) return {};
    const int lanepick = static_cast<int>(box - items.begin());
    int clicked = -1;
    int inputs[4] = {-1, -1, -1, -1};
    for (const pd_layout::Cord &cord : c->cords) {
        if (cord.to != lanepick || cord.inlet > 3) continue;
        if (cord.inlet == 0 && items[static_cast<size_t>(cord.from)].text == click) clicked = cord.from;
        if (cord.inlet > 0) inputs[cord.inlet] = cord.from;
    }
    if (variant && inputs[1] >= 0 && items[static_cast<size_t>(inputs[1])].text.starts_with("snake~ in")) {
        const int snake = inputs[1];
        inputs[1] = -1;
        for (const pd_layout::Cord &cord : c->cords)
            if (cord.to == snake && cord.inlet < 3) inputs[cord.inlet + 1] = cord.from;
    }
    EXPECT_TRUE(click.empty() || clicked >= 0) << "no message box " << click << " into " << box->text;

    const int n = static_cast<int>(items.size());
    const std::string length = std::to_string(frames);
    std::string added;
    std::string writes;
    for (int k = 0; k <= 3; ++k) {
        const std::string name = "rec_" + std::to_string(k);
        added += "#X obj 900 " + std::to_string(10 + 30 * k) + " table " + name + " " + length + ";\n";
        writes += (k == 0 ? "" : " \\, ") + std::string("write -bytes 4 ") + name + ".wav " + name;
    }
    for (int k = 0; k <= 3; ++k)
        added += "#X obj 900 " + std::to_string(130 + 30 * k) + " tabwrite~ rec_" + std::to_string(k) + ";\n";
    added += "#X obj 900 250 loadbang;\n"
             "#X obj 900 280 t b b b;\n"
             "#X msg 900 310 \\; pd dsp 1;\n"
             "#X obj 900 340 delay 1024 1 samp;\n"
             "#X obj 900 370 delay " +
             length +
             " 1 samp;\n"
             "#X obj 900 400 t b b;\n"
             "#X msg 900 430 " +
             writes +
             ";\n"
             "#X obj 900 460 soundfiler;\n"
             "#X msg 900 490 \\; pd quit;\n";
    auto connect = [&](int from, int outlet, int to, int inlet) {
        added += "#X connect " + std::to_string(from) + " " + std::to_string(outlet) + " " + std::to_string(to) + " " +
                 std::to_string(inlet) + ";\n";
    };
    const int recorders = n + 4, start = n + 9, clock = n + 11, end = n + 12, finish = n + 13;
    connect(lanepick, 0, recorders, 0);
    for (int k = 1; k <= 3; ++k)
        if (inputs[k] >= 0) connect(inputs[k], 0, recorders + k, 0);
    connect(n + 8, 0, start, 0);
    connect(start, 2, n + 10, 0);
    for (int k = 0; k <= 3; ++k) connect(start, 1, recorders + k, 0);
    connect(start, 0, clock, 0);
    connect(start, 0, end, 0);
    if (clicked >= 0) connect(clock, 0, clicked, 0);
    connect(end, 0, finish, 0);
    connect(finish, 1, n + 14, 0);
    connect(n + 14, 0, n + 15, 0);
    connect(finish, 0, n + 16, 0);
    if (canvas.empty()) {
        help += added;
    } else {
        const size_t restore = help.rfind("#X restore", help.find(" pd " + canvas + ";\n"));
        help.insert(restore, added);
    }

    const fs::path dir = case_dir("help_patch_plays_" + std::string(variant ? "variant_" : "") +
                                  (canvas.empty() ? std::string("main") : canvas));
    spit(dir / "help.pd", help);
    const char *program = LANEPICK_PD_PROGRAM;
    if (variant) program = *LANEPICK_PD055_PROGRAM != '\0' ? LANEPICK_PD055_PROGRAM : LANEPICK_PD64_PROGRAM;
    EXPECT_EQ(run_pd(dir, "-path " + shell_quoted(patch.parent_path()) + " help.pd", dir / "home", program), 0);
    // soundfiler reports the peak of every file it writes; nothing else may be said.
    const std::string console = slurp(dir / "console.txt");
    EXPECT_FALSE(says_failure(console)) << console;
    Recording r;
    r.out = read_wav(dir / "rec_0.wav");
    for (int k = 1; k <= 3; ++k) r.in[k] = read_wav(dir / ("rec_" + std::to_string(k) + ".wav"));
    return r;
}

// The main example of object's help patch: input 1 at first, then "next"
// crossfades to input 2, over by frame faded.
void main_example_plays(const std::string &object, size_t faded)
{
    const Recording r = play_example("", "next", 8192, object);
    ASSERT_EQ(r.out.size(), 8192u);
    ASSERT_EQ(r.in[1].size(), 8192u);
    ASSERT_EQ(r.in[2].size(), 8192u);
    for (size_t i = 0; i < 1024; ++i) ASSERT_EQ(r.out[i], r.in[1][i]) << "sample " << i;
    for (size_t i = faded; i < r.out.size(); ++i) ASSERT_EQ(r.out[i], r.in[2][i]) << "sample " << i;
    EXPECT_TRUE(std::any_of(r.out.begin(), r.out.end(), [](float v) { return v != 0.0f; }));
}

// The fade, of at most 100 ms, is over by 6000.
TEST(PdHelpPatch, MainExamplePlays)
{
    main_example_plays("lanepick~", 6000);
}

// The control signal rises from 0 to 4 in two seconds: none for the first
// half second, after a fade out of input 1 that DSP setup starts from, then
// input 1.
TEST(PdHelpPatch, SignalControlExamplePlays)
{
    const Recording r = play_example("signal-control", "", 44100);
    ASSERT_EQ(r.out.size(), 44100u);
    ASSERT_EQ(r.in[1].size(), 44100u);
    for (size_t i = 1000; i < 21000; ++i) ASSERT_EQ(r.out[i], 0.0f) << "sample " << i;
    for (size_t i = 23500; i < 43000; ++i) ASSERT_EQ(r.out[i], r.in[1][i]) << "sample " << i;
}

// The variant's first channel at first, then its second; the fade of 50 ms
// is over by 4000.
TEST(PdHelpPatch, VariantExamplePlays)
{
    if (*LANEPICK_PD055_PROGRAM == '\0' && *LANEPICK_PD64_PROGRAM == '\0')
        GTEST_SKIP() << "no Pd with multichannel signals in this build";
    main_example_plays("mcs.lanepick~", 4000);
}

TEST(PdHelpPatch, LaidOutWithoutOverlaps)
{
    const std::string help = slurp(help_patch);
    for (const std::string &finding : pd_layout::findings(help)) ADD_FAILURE() << finding;
    std::vector<std::string> problems;
    EXPECT_GE(pd_layout::canvases(help, problems).size(), 4u);
}

TEST(PdHelpPatch, VariantLaidOutWithoutOverlaps)
{
    const std::string help = slurp(variant_help_patch);
    for (const std::string &finding : pd_layout::findings(help)) ADD_FAILURE() << finding;
    std::vector<std::string> problems;
    EXPECT_GE(pd_layout::canvases(help, problems).size(), 2u);
}

// A comment planted on the title box of a copy, and one in the reference
// subpatch on its own title box, are each found.
TEST(PdHelpPatch, PlantedOverlapsAreFound)
{
    std::string help = slurp(help_patch);
    const size_t reference_end = help.find("#X restore");
    ASSERT_NE(reference_end, std::string::npos);
    help.insert(reference_end, "#X text 25 14 planted;\n");
    help += "#X text 35 17 planted;\n";
    const std::vector<std::string> found = pd_layout::findings(help);
    ASSERT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
    EXPECT_EQ(found[0], "the main window: [lanepick~] and comment \"planted\" overlap");
    EXPECT_EQ(found[1], "subpatch 'reference': [lanepick~] and comment \"planted\" overlap");
}

// ---- The layout checker itself ---------------------------------------------------------

struct LayoutCase {
    const char *name;
    std::string patch;
    std::vector<std::string> expected; // a part of each finding, in order
};

class PatchLayoutChecker : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PatchLayoutChecker, FindsWhatAUserWouldSee)
{
    const LayoutCase &c = GetParam();
    const std::vector<std::string> found = pd_layout::findings(c.patch);
    ASSERT_EQ(found.size(), c.expected.size()) << ::testing::PrintToString(found);
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NE(found[i].find(c.expected[i]), std::string::npos) << found[i] << "\nexpected: " << c.expected[i];
}

const std::string head = "#N canvas 0 0 600 400 12;\n";

const LayoutCase layout_cases[] = {
    // [osc~ 220] is 8 characters of 7 pixels and 4 of margins: 20 to 80.
    {"BoxesSideBySide", head + "#X obj 20 20 osc~ 220;\n#X obj 81 20 osc~ 330;\n", {}},
    {"BoxesTouching",
     head + "#X obj 20 20 osc~ 220;\n#X obj 80 20 osc~ 330;\n",
     {"the main window: [osc~ 220] and [osc~ 330] overlap"}},
    // One line is 16 pixels high and 4 of margins: 20 to 40.
    {"BoxAboveBox", head + "#X obj 20 20 osc~ 220;\n#X obj 20 41 osc~ 330;\n", {}},
    {"BoxOnBox", head + "#X obj 20 20 osc~ 220;\n#X obj 20 40 osc~ 330;\n", {"overlap"}},
    // Wrapped at 60 characters, the comment takes a second line, to 56.
    {"CommentWrappedAtSixtyRunsIntoTheBoxBelow",
     head + "#X text 20 20 aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm;\n"
            "#X obj 20 50 osc~ 220;\n",
     {"and [osc~ 220] overlap"}},
    {"CommentOnOneLineClearsTheBoxBelow",
     head + "#X text 20 20 aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk;\n#X obj 20 50 osc~ 220;\n",
     {}},
    // ", f 10" wraps after "aaaa bbbb" into four lines, to 88.
    {"CommentOfSetWidthRunsIntoTheBoxBelow",
     head + "#X text 20 20 aaaa bbbb cccc dddd eeee ffff gggg, f 10;\n#X obj 20 85 osc~ 220;\n",
     {"overlap"}},
    {"CommentOfSetWidthClearsTheBoxBeside",
     head + "#X text 20 20 aaaa bbbb cccc dddd eeee ffff gggg, f 10;\n#X obj 95 20 osc~ 220;\n",
     {}},
    // The text of "\; pd dsp 0" is two lines, ";" and "pd dsp 0".
    {"MessageWithASemicolonIsTwoLinesHigh",
     head + "#X msg 20 20 \\; pd dsp 0;\n#X obj 20 50 osc~ 220;\n",
     {"message [; pd dsp 0( and [osc~ 220] overlap"}},
    // A message's flag juts out by a quarter of its height, 5 pixels.
    {"MessageFlagRunsIntoTheBoxBeside",
     head + "#X msg 20 20 set 1 0 1;\n#X obj 90 20 osc~ 220;\n",
     {"message [set 1 0 1( and [osc~ 220] overlap"}},
    {"CommentPastTheWindowEdge",
     head + "#X text 500 20 a comment too long for this place;\n",
     {"reaches the edge of its 600x400 window"}},
    {"BoxBelowTheWindow", head + "#X obj 20 385 osc~ 220;\n", {"reaches the edge"}},
    {"CordCrossesAComment",
     head + "#X obj 20 20 osc~ 220;\n#X text 10 60 a comment across;\n#X obj 20 100 dac~;\n#X connect 0 0 2 0;\n",
     {"the cord from [osc~ 220] to [dac~] crosses comment \"a comment across\""}},
    {"CordToTheRightInletPassesTheComment",
     head + "#X obj 20 20 osc~ 220;\n#X text 10 60 across;\n#X obj 20 100 lanepick~ 3;\n#X connect 0 0 2 3;\n",
     {"crosses comment \"across\""}},
    {"CordBesideAComment",
     head + "#X obj 20 20 osc~ 220;\n#X text 40 60 beside;\n#X obj 20 100 dac~;\n#X connect 0 0 2 0;\n",
     {}},
    {"OverlapInASubpatch",
     head + "#X obj 20 20 osc~ 220;\n#N canvas 0 0 300 200 inner 0;\n#X obj 10 10 f;\n#X text 20 15 on it;\n"
            "#X restore 20 60 pd inner;\n",
     {"subpatch 'inner': [f] and comment \"on it\" overlap"}},
    {"SubpatchBoxCountsItsInlets",
     head + "#X obj 20 20 osc~ 220;\n#N canvas 0 0 300 200 inner 0;\n#X obj 10 10 inlet~;\n#X obj 60 10 inlet~;\n"
            "#X restore 20 60 pd inner;\n#X connect 0 0 1 1;\n",
     {}},
    {"CordToAMissingInlet",
     head + "#X obj 20 20 osc~ 220;\n#X obj 20 60 dac~ 1;\n#X connect 0 0 1 1;\n",
     {"uses an inlet or outlet that the box lacks"}},
    {"UnknownClassInACord",
     head + "#X obj 20 20 frobnicate~;\n#X obj 20 60 dac~;\n#X connect 0 0 1 0;\n",
     {"the inlets and outlets of [frobnicate~] are not worked out"}},
    {"GraphsAreNotUnderstood",
     head + "#N canvas 0 0 450 300 (subpatch) 0;\n#X array a 10 float 0;\n#X coords 0 1 10 -1 200 140 1;\n"
            "#X restore 20 20 graph;\n",
     {"not understood: #X array", "not understood: #X coords", "not understood: [graph]"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PatchLayoutChecker, ::testing::ValuesIn(layout_cases), case_name<LayoutCase>);

} // namespace

// The stand-in host's console: what it reports of a message or attribute
// setting, by class, method and type codes, for a class of its own that knows
// nothing of any module.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "standin/standin.h"

#include "tests/cases.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;

struct Probe {
    quor_object header;
    double level;
    int8_t mode;
    quor_int count;
    quor_symbol *label;
    quor_int last;
};

// Null until register_probe has run. probe_new allocates from it, so no probe can be created
// earlier.
quor_class *probe_class = nullptr;

// Only the attribute settings among the atoms are processed here; plain numbers in the creation
// text are stored nowhere.
void *probe_new(quor_symbol *, quor_int count, quor_atom *atoms)
{
    auto *x = static_cast<Probe *>(object_alloc(probe_class));
    if (x != nullptr) attr_args_process(x, count, atoms);
    return x;
}

void probe_int(Probe *x, quor_int n)
{
    x->last = n;
}
void probe_float(Probe *x, double f)
{
    // The cast drops the fraction and the 1000 marks the float method: 2.5 would leave 1002, where
    // probe_int leaves its argument unchanged.
    x->last = static_cast<quor_int>(f) + 1000;
}
void probe_bang(Probe *x)
{
    x->last = -1;
}
void probe_list(Probe *x, quor_symbol *, quor_int count, quor_atom *)
{
    x->last = count;
}

// The cast discards the signature, so the compiler cannot check a method against its type codes.
// The codes given to class_addmethod must match the function's parameters by hand.
template <class F>
quor_method method(F f)
{
    return reinterpret_cast<quor_method>(f);
}

void register_probe()
{
    // Every test calls this, in whatever order they run, but the class may be built only once per
    // process.
    if (probe_class != nullptr) return;
    quor_class *c = class_new("probe", method(probe_new), nullptr, sizeof(Probe), nullptr, QUOR_ARG_LIST, QUOR_ARG_END);
    class_addmethod(c, method(probe_int), "int", QUOR_ARG_INT, QUOR_ARG_END);
    class_addmethod(c, method(probe_float), "float", QUOR_ARG_FLOAT, QUOR_ARG_END);
    class_addmethod(c, method(probe_bang), "bang", QUOR_ARG_END);
    class_addmethod(c, method(probe_list), "list", QUOR_ARG_LIST, QUOR_ARG_END);
    // The type name and the offset must describe the same field: float64 for the double, char for
    // the int8_t, long for the quor_int, symbol for the pointer.
    class_addattr(c, attr_offset_new("level", gensym("float64"), 0, nullptr, nullptr, offsetof(Probe, level)));
    class_addattr(c, attr_offset_new("mode", gensym("char"), 0, nullptr, nullptr, offsetof(Probe, mode)));
    class_addattr(c, attr_offset_new("count", gensym("long"), 0, nullptr, nullptr, offsetof(Probe, count)));
    class_addattr(c, attr_offset_new("label", gensym("symbol"), 0, nullptr, nullptr, offsetof(Probe, label)));
    class_register(gensym("box"), c);
    probe_class = c;
}

struct MessageCase {
    const char *name;
    const char *message;
    const char *report; // "" when the box takes the message as it is
};

// An extra argument is named by its value, not its place: "int 2 3" reports 3, though it is the
// second. A lone number goes to the int method, so "2 3" gives the same line. A fraction passes
// for an int method but not for a char attribute.
const MessageCase message_cases[] = {
    {"int", "int 3", ""},
    {"number_alone", "3", ""},
    {"float_to_an_int_method", "int 2.5", ""},
    {"list_takes_anything", "list a 1 2.5", ""},
    {"bang", "bang", ""},
    {"attribute_by_name", "level 0.5", ""},
    {"no_method", "frobnicate 2", "probe: no method for \"frobnicate\""},
    {"symbol_for_an_int", "int two", "probe: int: expected an int for argument 1, found the symbol \"two\""},
    {"symbol_for_a_float", "float x", "probe: float: expected a float for argument 1, found the symbol \"x\""},
    {"missing_int", "int", "probe: int: missing argument 1 (an int)"},
    {"extra_int", "int 2 3", "probe: int: extra argument 3"},
    {"extra_after_a_number_alone", "2 3", "probe: int: extra argument 3"},
    {"argument_to_a_method_of_none", "bang 1", "probe: bang: extra argument 1"},
    {"int_past_64_bits", "int 1e30", "probe: int: argument 1, 1e+30, does not fit an int"},
    {"word_for_a_float_attribute", "level loud", "probe: level: expected a number, found the symbol \"loud\""},
    {"no_value", "level", "probe: level: missing value (a number)"},
    {"two_values", "level 1 2", "probe: level: extra value 2 after 1"},
    {"fraction_for_a_char", "mode 1.5", "probe: mode: expected a whole number, found 1.5"},
    {"char_out_of_range", "mode -129", "probe: mode: -129 does not fit a char (-128 to 127)"},
    {"long_past_64_bits", "count 1e19", "probe: count: 1e+19 does not fit a long"},
    {"number_for_a_symbol", "label 3", "probe: label: expected a symbol, found 3"},
};

class ConsoleMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ConsoleMessages, ReportWhatTheHostCannotDispatchAsTyped)
{
    register_probe();
    void *box = standin::box_new("probe");
    ASSERT_NE(box, nullptr);
    standin::clear_console();
    // Asked before the message is sent. The single line expected below also shows that asking
    // writes nothing to the console.
    EXPECT_EQ(standin::message_problem(box, GetParam().message), GetParam().report);
    standin::box_send(box, GetParam().message);
    std::vector<standin::ConsoleLine> lines = standin::console();
    if (std::string(GetParam().report).empty()) {
        EXPECT_TRUE(lines.empty());
    } else {
        // Must stop the test on failure, since lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].object, box);
        EXPECT_EQ(lines[0].text, GetParam().report);
    }
    standin::box_free(box);
    standin::clear_console();
}

INSTANTIATE_TEST_SUITE_P(Messages, ConsoleMessages, ::testing::ValuesIn(message_cases), case_name<MessageCase>);

TEST(Console, HostStillDispatchesWhatItCan)
{
    register_probe();
    auto *x = static_cast<Probe *>(standin::box_new("probe"));
    standin::box_send(x, "int two");
    EXPECT_EQ(x->last, 0);
    // The extra 8 is reported, yet probe_int still runs with 7.
    standin::box_send(x, "int 7 8");
    EXPECT_EQ(x->last, 7);
    standin::box_free(x);
    standin::clear_console();
}

TEST(Console, CreationTextSettingsAreCheckedByAttribute)
{
    register_probe();
    const std::vector<std::string> want{"probe: no attribute \"levle\"",
                                        "probe: mode: expected a whole number, found the symbol \"on\""};
    // The problems come in the order of the text, and the leading 1 and 2 raise none. The console
    // is cleared afterwards so that only what box_new reports is compared.
    EXPECT_EQ(standin::creation_problems("probe 1 2 @levle 3 @mode on @level 0.5"), want);
    standin::clear_console();
    void *box = standin::box_new("probe @levle 3 @mode on @level 0.5");
    ASSERT_NE(box, nullptr);
    std::vector<std::string> reported;
    for (const standin::ConsoleLine &l : standin::console()) reported.push_back(l.text);
    EXPECT_EQ(reported, want);
    // The two bad settings before it stop neither the creation of the box nor this last setting.
    EXPECT_EQ(static_cast<Probe *>(box)->level, 0.5);
    standin::box_free(box);
    standin::clear_console();
}

} // namespace

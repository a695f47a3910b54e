// Dictionaries as the log writes them, and the nesting a score may use:
// worked examples, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "standin/standin.h"
#include "tests/cases.h"
#include "tools/render/json.h"

namespace {

using lanepick_test::case_name;
using lanepick_test::PrintTo;

struct TextCase {
    const char *name;
    const char *given; // a setdictionary text
    const char *logged;
};

class DictionaryText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DictionaryText, IsWrittenOnOneLineInTheBoxsOrder)
{
    // Checked first and fatally, so that only a text without a problem is turned into a
    // dictionary.
    ASSERT_EQ(render::dictionary_json_problem(GetParam().given), "");
    quor_dictionary *d = render::dictionary_from_json(GetParam().given);
    // A mismatch here does not end the test, so the dictionary is still freed.
    EXPECT_EQ(render::dictionary_json(d), GetParam().logged);
    object_free(d);
}

// The raw strings leave backslashes to JSON, so \n in the escapes case is two characters. 1.0 must
// keep its point, or it would read back as the integer 1. Only true and false are logged otherwise
// than given.
const TextCase text_cases[] = {
    {"empty", "{}", "{}"},
    {"keys_keep_their_order", R"({"z": 1, "a": 2})", R"({"z": 1, "a": 2})"},
    {"floats_keep_a_decimal_point", R"({"g": 1.0, "h": 0.5, "i": -2})", R"({"g": 1.0, "h": 0.5, "i": -2})"},
    {"floats_round_trip", R"({"third": 0.3333333333333333})", R"({"third": 0.3333333333333333})"},
    {"non_finite_floats_as_strings", R"({"n": "nan", "p": "inf", "m": "-inf"})",
     R"({"n": "nan", "p": "inf", "m": "-inf"})"},
    {"several_atoms_an_array", R"({"a": [1, 2.5, "x"]})", R"({"a": [1, 2.5, "x"]})"},
    {"null_is_a_key_with_no_atoms", R"({"a": null})", R"({"a": null})"},
    {"true_and_false_are_1_and_0", R"({"t": true, "f": false})", R"({"t": 1, "f": 0})"},
    {"nested_dictionaries_in_arrays", R"({"connections": [{"in": 0, "out": 0, "gain": 1.0}, {"in": 1}]})",
     R"({"connections": [{"in": 0, "out": 0, "gain": 1.0}, {"in": 1}]})"},
    {"escapes", R"({"q\"\\": "tab\there\nline"})", R"({"q\"\\": "tab\there\nline"})"},
    {"separators_inside_strings_kept", R"({"a,b": "c: d, e"})", R"({"a,b": "c: d, e"})"},
};
INSTANTIATE_TEST_SUITE_P(Dictionaries, DictionaryText, ::testing::ValuesIn(text_cases), case_name<TextCase>);

// Objects and arrays take turns, a level each, so depth objects make 2 * depth - 1 levels:
// nested(2) is {"a": [{"b": 1}]}, three levels.
std::string nested(int depth)
{
    std::string text = "{\"a\": ";
    for (int i = 1; i < depth; ++i) text += "[{\"b\": ";
    text += "1";
    for (int i = 1; i < depth; ++i) text += "}]";
    return text + "}";
}

struct DepthCase {
    const char *name;
    int objects; // objects nested, each in an array but the first
    const char *problem;
};

class DictionaryDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DictionaryDepth, IsCountedWhileParsing)
{
    EXPECT_EQ(render::dictionary_json_problem(nested(GetParam().objects)), GetParam().problem);
}

// Seventeen objects and the sixteen arrays between them are 33 levels. The last text has 50000 +
// 49999 = 99999, and its message names that full depth, so the count has to go on past the limit.
const DepthCase depth_cases[] = {
    {"thirty_two_levels", 16, ""},
    {"thirty_three_levels", 17, "it nests objects and arrays 33 levels deep, more than the 32 a score may use"},
    {"a_hundred_thousand_levels", 50000,
     "it nests objects and arrays 99999 levels deep, more than the 32 a score may use"},
};
INSTANTIATE_TEST_SUITE_P(Texts, DictionaryDepth, ::testing::ValuesIn(depth_cases), case_name<DepthCase>);

TEST(JsonString, EscapesWhatJsonMust)
{
    EXPECT_EQ(render::json_string("say \"hi\"\\\x01"), "\"say \\\"hi\\\"\\\\\\u0001\"");
}

} // namespace

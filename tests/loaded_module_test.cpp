// The module as the host meets it: the module file opened at run time, its
// entry found by name, and everything after that through the host's calls.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "lanepick/lanepick.h"
#include "standin/standin.h"

namespace {

// Loads the built module once for the whole suite and checks what it registered, then drives boxes
// made from text as a patch would. The load result and its error text sit in static members,
// because the suite set-up runs before any fixture object exists. SetUp checks that result before
// each test and resets the host's signal state and notification counts. Some tests read the class
// description, while others create boxes, send messages and read the object's fields directly, so
// the layout of lanepick_object seen here must match the module's.
class LoadedModule : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        loaded = standin::load_module(LANEPICK_MODULE_FILE, &error);
        load_error = error;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the module, and each one reports the load error.
        ASSERT_TRUE(loaded) << load_error;
        standin::set_dsp_state(true);
        // The tests compare absolute counts, so notifications left by an earlier test must not
        // carry over.
        standin::clear_notifications();
    }
    void TearDown() override { standin::set_dsp_state(false); }

    // The caller owns the box and has to release it with box_free. The cast is unchecked, so the
    // text must name a lanepick~ box or its variant.
    static lanepick_object *box(const char *text) { return static_cast<lanepick_object *>(standin::box_new(text)); }

    static standin::ClassDescription described()
    {
        // A missing class is recorded as a failure, and the empty description returned in its
        // place lets the caller fail on its own comparisons instead of reading an empty optional.
        auto d = standin::describe_class("box", "lanepick~");
        EXPECT_TRUE(d.has_value());
        return d.value_or(standin::ClassDescription{});
    }

    static inline bool loaded = false;
    static inline std::string load_error;
};

TEST(ModuleFile, AFileWithoutTheEntryIsRefused)
{
    std::string error;
    EXPECT_FALSE(standin::load_module("no-such-module-file", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(LoadedModule, RegistersOneSignalClassInTheBoxNameSpace)
{
    const standin::ClassDescription d = described();
    EXPECT_EQ(d.name, "lanepick~");
    EXPECT_EQ(d.size, static_cast<quor_int>(sizeof(lanepick_object)));
    EXPECT_EQ(d.constructor_codes, std::vector<int>{QUOR_ARG_LIST});
    EXPECT_TRUE(d.signal);
    EXPECT_EQ(standin::find_class("box", "mcs.lanepick~"), nullptr) << "the variant is no class of its own";
}

TEST_F(LoadedModule, MethodsInTheirOrderWithTheirCodes)
{
    struct Row {
        const char *name;
        std::vector<int> codes;
    };
    const Row rows[] = {
        {"dsp64", {QUOR_ARG_DIRECT}},
        {"assist", {QUOR_ARG_DIRECT}},
        {"int", {QUOR_ARG_INT}},
        {"float", {QUOR_ARG_FLOAT}},
        {"bang", {}},
        {"next", {}},
        {"set", {QUOR_ARG_LIST}},
        {"getconnections", {QUOR_ARG_DIRECT}},
        {"setdictionary", {QUOR_ARG_DIRECT}},
        {"refpagename", {QUOR_ARG_DIRECT}},
        {"inputchanged", {QUOR_ARG_DIRECT}},
    };
    const standin::ClassDescription d = described();
    // Fatal on purpose: the loop below indexes d.methods by row, so a shorter list would be read
    // past its end.
    ASSERT_EQ(d.methods.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(d.methods[i].name, rows[i].name) << "method " << i;
        EXPECT_EQ(d.methods[i].codes, rows[i].codes) << rows[i].name;
    }
    // Indices 4 and 5 are the bang and next rows above, so reordering the table means changing
    // these too.
    EXPECT_EQ(d.methods[4].function, d.methods[5].function) << "bang and next are one method";
}

TEST_F(LoadedModule, SetAloneIsMarkedUndocumented)
{
    for (const standin::MethodDescription &m : described().methods) {
        if (m.name == "set") {
            ASSERT_EQ(m.attributes.size(), 1u);
            EXPECT_EQ(m.attributes[0].name, "undocumented");
            EXPECT_EQ(m.attributes[0].type, "long") << "the type the host keeps in common entry 797";
            EXPECT_EQ(m.attributes[0].value, "1");
        } else {
            EXPECT_TRUE(m.attributes.empty()) << m.name;
        }
    }
}

TEST_F(LoadedModule, AttributesWithTheirTypesFieldsLabelsDefaultsAndAlias)
{
    struct Row {
        const char *name;
        const char *type;
        size_t offset;
        std::vector<std::pair<std::string, std::string>> meta; // name, value
    };
    // ramp and ramptime share one offset, so setting either writes the same field; the alias entry
    // is the only difference in their metadata.
    const Row rows[] = {
        {"ramptime", "float64", offsetof(lanepick_object, ramptime), {{"label", "Ramp Time"}, {"default", "0"}}},
        {"ramp",
         "float64",
         offsetof(lanepick_object, ramptime),
         {{"label", "Ramp Time"}, {"default", "0"}, {"alias", "ramptime"}}},
        {"stepmode",
         "char",
         offsetof(lanepick_object, stepmode),
         {{"label", "Signal Change Increments Input"}, {"default", "0"}}},
        {"curve", "long", offsetof(lanepick_object, curve), {{"label", "Crossfade Curve"}, {"default", "0"}}},
    };
    const standin::ClassDescription d = described();
    ASSERT_EQ(d.attributes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const standin::AttributeDescription &a = d.attributes[i];
        const Row &row = rows[i];
        EXPECT_EQ(a.name, row.name);
        EXPECT_EQ(a.type, row.type) << row.name;
        // The host writes attribute values at this offset, so moving a field of lanepick_object
        // without registering its new place would corrupt another one.
        EXPECT_EQ(a.offset, static_cast<quor_int>(row.offset)) << row.name;
        EXPECT_EQ(a.flags, 0) << row.name;
        EXPECT_FALSE(a.has_getter) << row.name;
        EXPECT_FALSE(a.has_setter) << row.name;
        std::vector<std::pair<std::string, std::string>> meta;
        for (const standin::MetaAttribute &m : a.attributes) meta.emplace_back(m.name, m.value);
        EXPECT_EQ(meta, row.meta) << row.name;
    }
}

TEST_F(LoadedModule, BoxesTakeTheirSettingsAndMessagesByName)
{
    lanepick_object *x = box("lanepick~ 4 2 @ramptime 20");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->ramptime, 20.0);
    EXPECT_EQ(x->selected, 2);
    // Creating the box with input 2 selected has already notified once, so the later counts start
    // from 1.
    EXPECT_EQ(standin::notification_count(x, "connectionschanged"), 1u);

    ASSERT_TRUE(standin::box_send(x, "ramp 50"));
    EXPECT_EQ(x->ramptime, 50.0);
    // The message counts inputs from 0 while selected counts from 1, so 2 here selects input 3.
    ASSERT_TRUE(standin::box_send(x, "set 2 0 1.0"));
    EXPECT_EQ(x->selected, 3) << "set still works although undocumented";
    EXPECT_EQ(standin::notification_count(x, "connectionschanged"), 1u) << "set does not notify";
    ASSERT_TRUE(standin::box_send(x, "next"));
    EXPECT_EQ(x->selected, 4);
    EXPECT_EQ(standin::notification_count(x, "connectionschanged"), 2u);
    standin::box_free(x);

    lanepick_object *variant = box("mcs.lanepick~ 8");
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->is_multichannel, 1);
    // Masking first lets the variant carry other flags as well, while still requiring every bit of
    // the multichannel constant.
    EXPECT_EQ(standin::signal_flags(variant) & QUOR_SIGNAL_MULTICHANNEL_INLETS, QUOR_SIGNAL_MULTICHANNEL_INLETS);
    standin::box_free(variant);
}

TEST_F(LoadedModule, CrossfadesThroughTheDspChain)
{
    // A ramp of 0.1 ms at 40000 samples per second lasts 4 samples, half of the 8-sample block, so
    // the block shows both the fade and the settled output.
    lanepick_object *x = box("lanepick~ 2 1 @ramptime 0.1");
    ASSERT_NE(x, nullptr);
    {
        // The inner scope destroys the chain before box_free releases the box it refers to.
        standin::DspChain chain;
        chain.add(x, {0, 1, 1});
        chain.build(40000.0, 8);
        for (int i = 0; i < 8; ++i) {
            chain.input(x, 1)[i] = 1.0;
            chain.input(x, 2)[i] = 0.5;
        }
        // Sent before the tick, so the fade begins at the block's first sample, which still has
        // the old input's full value.
        ASSERT_TRUE(standin::box_send(x, "int 2"));
        chain.tick(8);
        // Going from 1.0 to 0.5 in 4 steps lowers the output by 0.125 a sample, reaching 0.5 at
        // sample 4. These values are exact in binary, which allows comparison without a tolerance.
        const double expected[] = {1.0, 0.875, 0.75, 0.625, 0.5, 0.5, 0.5, 0.5};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(chain.output(x)[i], expected[i]) << "sample " << i;
    }
    standin::box_free(x);
}

} // namespace

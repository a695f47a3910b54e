// The routing as a connection dictionary: what "getconnections" writes, what
// "setdictionary" makes of an entry, and that the two round-trip.
#include <cmath>
#include <limits>
#include <optional>

#include "support.h"

using lanepick_test::Box;
using lanepick_test::make_box;

namespace {

// A host dictionary that the test owns.
struct DictionaryDeleter {
    void operator()(quor_dictionary *d) const { object_free(d); }
};
using Dictionary = std::unique_ptr<quor_dictionary, DictionaryDeleter>;

// One connection entry; a missing key is left out.
struct Entry {
    // Counts inputs from 0, while the box's selected counts from 1 and keeps 0 for off: in 1
    // selects input 2. A quor_int, so that a row can hold a value beyond 32 bits.
    std::optional<quor_int> in;
    std::optional<quor_int> out;
    // Left out is not the same as 0: an entry without a gain routes, one with gain 0 turns the
    // output off.
    std::optional<double> gain;
};

// Puts the entries, in their order, under the one key "connections". An empty vector still makes
// the append call, with a count of 0, which is a different case from a dictionary that never got
// the key.
Dictionary with_connections(const std::vector<Entry> &entries)
{
    Dictionary d(dictionary_new());
    std::vector<quor_atom> atoms(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // A raw pointer, passed on in atoms[i]: a Dictionary here would free the entry at the end
        // of the pass, while the array still names it.
        quor_dictionary *e = dictionary_new();
        if (entries[i].in) dictionary_appendlong(e, gensym("in"), *entries[i].in);
        if (entries[i].out) dictionary_appendlong(e, gensym("out"), *entries[i].out);
        if (entries[i].gain) dictionary_appendfloat(e, gensym("gain"), *entries[i].gain);
        atom_setobj(&atoms[i], e);
    }
    dictionary_appendatoms(d.get(), gensym("connections"), static_cast<quor_int>(atoms.size()), atoms.data());
    return d;
}

std::string text_of(const std::vector<quor_atom> &atoms)
{
    // Opens one level: a lone object atom becomes "{in=2 out=0 gain=1}". A plain value such as
    // numins, or an array of several entries, goes to atoms_text as it is.
    if (atoms.size() == 1 && atoms[0].type == QUOR_ATOM_OBJECT) {
        std::string inner;
        const auto items = standin::dictionary_items(atom_getobj(&atoms[0]));
        if (!items) return "<not a dictionary>";
        for (const standin::DictionaryItem &item : *items)
            inner += (inner.empty() ? "" : " ") + item.key + "=" + standin::atoms_text(item.atoms);
        return "{" + inner + "}";
    }
    return standin::atoms_text(atoms);
}

// The dictionary as "key=value" lines, in order, entries inline.
std::vector<std::string> lines_of(quor_dictionary *d)
{
    std::vector<std::string> lines;
    const auto items = standin::dictionary_items(d);
    // The marker makes a comparison fail with readable text instead of dereferencing an empty
    // result.
    if (!items) return {"<not a dictionary>"};
    for (const standin::DictionaryItem &item : *items) lines.push_back(item.key + "=" + text_of(item.atoms));
    return lines;
}

class ConnectionDictionary : public lanepick_test::HostTest {
protected:
    size_t notified(lanepick_object *x) { return standin::notification_count(x, "connectionschanged"); }
    // Changes the box as well as looking at it: a new selection stays pending until
    // lanepick_take_pending moves it into the ramps, so without that call a fade just asked for
    // would go unseen. One slot with steps left, fading in or out, is enough.
    bool ramping(lanepick_object *x)
    {
        lanepick_take_pending(x, true);
        for (int k = 0; k < x->num_inputs; ++k)
            if (x->ramps[k].steps_left != 0) return true;
        return false;
    }
};

TEST_F(ConnectionDictionary, WriterGivesTheKeysInOrder)
{
    struct Row {
        const char *box;
        std::vector<std::string> lines;
    };
    // The lines are compared in order, so a moved key fails just as a wrong value does. Selected
    // input 3 is written as in=2, one less; with nothing selected the "connections" key is left
    // out.
    const Row rows[] = {
        {"lanepick~ 4 3 @ramptime 50",
         {"numins=4", "numouts=1", "exclusive=3", "version=1", "ramptime=50", "enablegain=0",
          "connections={in=2 out=0 gain=1}"}},
        {"lanepick~ 4 0 @ramptime 2.5",
         {"numins=4", "numouts=1", "exclusive=3", "version=1", "ramptime=2.5", "enablegain=0"}},
        {"mcs.lanepick~ 8 1",
         {"numins=8", "numouts=1", "exclusive=3", "version=1", "ramptime=0", "enablegain=0",
          "connections={in=0 out=0 gain=1}"}},
    };
    for (const Row &row : rows) {
        Box box = make_box(row.box);
        Dictionary d(dictionary_new());
        ASSERT_TRUE(standin::box_getconnections(box.get(), d.get()));
        EXPECT_EQ(lines_of(d.get()), row.lines) << row.box;
    }
}

TEST_F(ConnectionDictionary, WriterChangesNothing)
{
    Box box = make_box("lanepick~ 4 3 @ramptime 50");
    Dictionary d(dictionary_new());
    // Counted after creation, which notifies by itself, so that the comparison covers the writer
    // alone.
    const size_t before = notified(box.get());
    standin::box_getconnections(box.get(), d.get());
    EXPECT_EQ(box->selected, 3);
    EXPECT_FALSE(ramping(box.get()));
    EXPECT_EQ(notified(box.get()), before);
}

TEST_F(ConnectionDictionary, ReaderTakesTheFirstEntryOrIgnoresItWhole)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *name;
        std::optional<std::vector<Entry>> connections; // nothing: no "connections" key at all
        int32_t selected;                              // from input 3 of 4
    };
    // A bad out, or an in past the last input, outranks the gain: {4, 0, 0.0} keeps input 3
    // instead of turning off. A negative in does turn off. The low 32 bits of 2^32 + 1 are 1,
    // which would select input 2; compared whole, the value is past numins and ignored.
    const Row rows[] = {
        {"no connections key", std::nullopt, 0},
        {"an empty array", std::vector<Entry>{}, 0},
        {"in 1", std::vector<Entry>{{1, 0, 1.0}}, 2},
        {"in 0", std::vector<Entry>{{0, 0, 1.0}}, 1},
        {"out 1 is ignored", std::vector<Entry>{{1, 1, 1.0}}, 3},
        {"out 1 with gain 0 is ignored", std::vector<Entry>{{1, 1, 0.0}}, 3},
        {"in at numins is ignored", std::vector<Entry>{{4, 0, 1.0}}, 3},
        {"in at numins with gain 0 is ignored", std::vector<Entry>{{4, 0, 0.0}}, 3},
        {"in compared whole, not by 32 bits", std::vector<Entry>{{(quor_int{1} << 32) + 1, 0, 1.0}}, 3},
        {"in -1 turns off", std::vector<Entry>{{-1, 0, 1.0}}, 0},
        {"a very negative in turns off", std::vector<Entry>{{std::numeric_limits<quor_int>::min(), 0, 1.0}}, 0},
        {"a negative gain routes", std::vector<Entry>{{1, 0, -0.5}}, 2},
        {"gain 0 turns off, whatever in names", std::vector<Entry>{{1, 0, 0.0}}, 0},
        {"gain NaN turns off", std::vector<Entry>{{1, 0, nan}}, 0},
        {"no gain routes", std::vector<Entry>{{1, 0, std::nullopt}}, 2},
        {"only the first entry counts", std::vector<Entry>{{0, 0, 1.0}, {2, 0, 1.0}}, 1},
        {"no out is ignored", std::vector<Entry>{{1, std::nullopt, 1.0}}, 3},
        {"no in is ignored", std::vector<Entry>{{std::nullopt, 0, 1.0}}, 3},
    };
    for (const Row &row : rows) {
        // A new box for each row starts at input 3, so an ignored entry (still 3) can be told from
        // one that turns the output off (0).
        Box box = make_box("lanepick~ 4 3");
        Dictionary d = row.connections ? with_connections(*row.connections) : Dictionary(dictionary_new());
        const size_t before = notified(box.get());
        ASSERT_TRUE(standin::box_setdictionary(box.get(), d.get()));
        EXPECT_EQ(box->selected, row.selected) << row.name;
        EXPECT_EQ(notified(box.get()), before) << row.name << ": the reader never notifies";
    }
}

TEST_F(ConnectionDictionary, ReaderIgnoresAFirstAtomThatIsNoDictionary)
{
    Box box = make_box("lanepick~ 4 3");
    struct Row {
        const char *name;
        quor_atom atom;
    };
    quor_atom number{};
    number.type = QUOR_ATOM_INT;
    // 1 would be a valid in: a reader that took the bare integer for one would select input 2 and
    // fail the check for 3.
    number.w.i = 1;
    quor_atom nothing{};
    nothing.type = QUOR_ATOM_OBJECT;
    nothing.w.o = nullptr;
    for (const Row &row : {Row{"an integer", number}, Row{"a null object", nothing}}) {
        Dictionary d(dictionary_new());
        dictionary_appendatoms(d.get(), gensym("connections"), 1, &row.atom);
        standin::box_setdictionary(box.get(), d.get());
        EXPECT_EQ(box->selected, 3) << row.name;
    }
}

TEST_F(ConnectionDictionary, ReaderCrossfadesUnderTheSameConditionsAsMessages)
{
    struct Row {
        const char *name;
        bool dsp;
        const char *ramptime;
        std::optional<std::vector<Entry>> connections;
        bool fades;
    };
    const Row rows[] = {
        {"no connections fades the old input out", true, "ramptime 50", std::nullopt, true},
        {"a new input fades in", true, "ramptime 50", std::vector<Entry>{{0, 0, 1.0}}, true},
        {"the current selection starts nothing", true, "ramptime 50", std::vector<Entry>{{2, 0, 1.0}}, false},
        {"DSP off touches no slot", false, "ramptime 50", std::vector<Entry>{{0, 0, 1.0}}, false},
        {"ramptime 0 touches no slot", true, "ramptime 0", std::vector<Entry>{{0, 0, 1.0}}, false},
    };
    for (const Row &row : rows) {
        Box box = make_box("lanepick~ 4 3");
        lanepick_test::Rig rig(box.get(), 4, 48000.0, 64);
        // Has to precede the dictionary: the DSP state and ramp time in force when the selection
        // changes decide whether a fade starts.
        standin::set_dsp_state(row.dsp);
        standin::box_send(box.get(), row.ramptime);
        Dictionary d = row.connections ? with_connections(*row.connections) : Dictionary(dictionary_new());
        standin::box_setdictionary(box.get(), d.get());
        EXPECT_EQ(ramping(box.get()), row.fades) << row.name;
    }
}

TEST_F(ConnectionDictionary, WrittenAndReadBackTheSelectionStays)
{
    // Starts at 0 to cover the missing key: the writer leaves "connections" out, and the reader
    // takes that as off.
    for (int32_t s = 0; s <= 4; ++s) {
        Box box = make_box("lanepick~ 4 " + std::to_string(s));
        Dictionary d(dictionary_new());
        standin::box_getconnections(box.get(), d.get());
        // Moves the selection away first, or a reader that did nothing would pass. For s = 3, the
        // written in=2 has to bring the box back from input 2 to input 3.
        standin::box_send(box.get(), "int 2");
        standin::box_setdictionary(box.get(), d.get());
        EXPECT_EQ(box->selected, s);
    }
}

} // namespace

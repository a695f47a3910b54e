// The routing as a connection dictionary, written and read.
#include <algorithm>
#include <cmath>

#include "lanepick/message/message.h"
#include "lanepick/module.h"

namespace {

// The common symbol that keys the dictionary's format version.
constexpr int common_symbol_version_key = 955;

} // namespace

void lanepick_getconnections(lanepick_object *x, quor_dictionary *d)
{
    int32_t selected;
    int32_t inputs;
    {
        lanepick_producer_guard guard(&x->handover);
        selected = x->selected;
        inputs = x->num_inputs;
    }
    dictionary_appendlong(d, gensym("numins"), inputs);
    dictionary_appendlong(d, gensym("numouts"), 1);
    dictionary_appendlong(d, gensym("exclusive"), 3);
    dictionary_appendlong(d, common_symbols->entries[common_symbol_version_key], 1);
    dictionary_appendfloat(d, gensym("ramptime"), lanepick_ramptime(x));
    dictionary_appendlong(d, gensym("enablegain"), 0);
    if (selected == 0) return;

    quor_dictionary *entry = dictionary_new();
    dictionary_appendlong(entry, gensym("in"), selected - 1);
    dictionary_appendlong(entry, gensym("out"), 0);
    dictionary_appendfloat(entry, gensym("gain"), 1.0);
    quor_atom connection;
    atom_setobj(&connection, entry);
    dictionary_appendatoms(d, gensym("connections"), 1, &connection);
}

// Only the first connection entry counts. An entry that cannot be read
// whole (no "in" or "out", or not a dictionary at all) is ignored, as is
// one that names another output or an input the instance does not have.
void lanepick_setdictionary(lanepick_object *x, quor_dictionary *d)
{
    quor_int connection_count = 0;
    quor_atom *connections = nullptr;
    dictionary_getatoms(d, gensym("connections"), &connection_count, &connections);

    bool routed = false;
    quor_int in = 0;
    if (connection_count > 0 && connections != nullptr) {
        // A host may hand back a null object; the dictionary calls need not take one.
        auto *entry = static_cast<quor_dictionary *>(atom_getobj(&connections[0]));
        if (entry == nullptr) return;
        quor_int out = 0;
        if (dictionary_getlong(entry, gensym("out"), &out) != QUOR_ERR_NONE || out != 0) return;
        if (dictionary_getlong(entry, gensym("in"), &in) != QUOR_ERR_NONE) return;
        double gain = 1.0;
        dictionary_getfloat(entry, gensym("gain"), &gain);
        routed = gain != 0.0 && !std::isnan(gain);
    }

    lanepick_producer_guard guard(&x->handover);
    if (connection_count > 0 && connections != nullptr && in >= x->num_inputs) return;
    lanepick_select_locked(x, routed ? std::max<quor_int>(in + 1, 0) : 0, false);
}

// The bridge's host side: what it keeps beside the registry's records.
// Modules never see this header.
#pragma once

#include <string>
#include <vector>

#include "host/quor.h"
#include "hostbase/classes.h"
#include "pdhost/pd.h"

namespace pdhost {

// The registry's records, as both hosts keep them (hostbase/classes.h).
using hostbase::AttributeObject;
using hostbase::find_attribute;
using hostbase::find_method;
using hostbase::internal_class;
using hostbase::Kind;
using hostbase::MethodObject;

// The perform routine that takes Pd's own vectors.
using Perform = std::conditional_t<std::is_same_v<sample, float>, quor_perform32, quor_perform64>;

// What the bridge keeps beside every instance (quor_object::host).
struct ObjectSide {
    void *box;       // the Pd box that carries the record
    Perform perform; // added at the last DSP setup; null after z_dsp_free
    void *user;
    bool building; // inside the record's "dsp64"
    // While building, the channels of each of channel_inlets inlets, for
    // the chain's "getnuminputchannels".
    const int32_t *channels;
    int32_t channel_inlets;
    bool abandoned; // its constructor gave it up without releasing it
};

// The instance's bookkeeping, or null for anything that is no instance.
// [thread-safe]
ObjectSide *side(const void *x);

// Host atoms for Pd's arguments: numbers become floats, symbols stay.
// [message-thread]
std::vector<quor_atom> atoms_of(int argc, const Arg *argv);

// Sets the attribute of record x to value, converted to its type; a value
// that does not fit the type leaves it as it is and is reported in Pd's
// console, in the words of the stand-in host. [message-thread]
void set_attribute(void *x, const AttributeObject *a, const std::vector<quor_atom> &value);

// Says in Pd's console what of a new box's creation arguments, or of a
// message's arguments, the box ignores or reads as other than typed, for a
// class that pdhost::describe described. [message-thread]
void report_creation(void *record, const std::vector<quor_atom> &atoms);
void report_message(void *record, const quor_symbol *message, const std::vector<quor_atom> &atoms);

} // namespace pdhost

// The bridge's host side: the records behind the host boundary's handles.
// Modules never see this header.
#pragma once

#include <string>
#include <vector>

#include "host/quor.h"
#include "pdhost/pd.h"

namespace pdhost {

// Kinds of host object; every one starts with a quor_object whose class
// says its kind.
enum class Kind { instance, method, attribute, hashtab, chain };

struct MethodEntry {
    quor_object header;
    quor_symbol *name;
    quor_method function;
    std::vector<int> codes; // without the closing QUOR_ARG_END
};

struct Attribute {
    quor_object header;
    quor_symbol *name;
    quor_symbol *type; // "float64", "char", "long" or "symbol"
    quor_method getter;
    quor_method setter;
    quor_int offset; // bytes from the start of the instance record
};

// The method table of a class, as class_extra_lookup hands it out.
struct Hashtab {
    quor_object header;
    quor_class *owner;
};

// The perform routine that takes Pd's own vectors.
using Perform = std::conditional_t<std::is_same_v<sample, float>, quor_perform32, quor_perform64>;

// What the bridge keeps beside every instance (quor_object::host).
struct Side {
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

// The class of one of the bridge's own kinds of object. [thread-safe]
quor_class *internal_class(Kind kind);

// The instance's bookkeeping, or null for anything that is no instance.
// [thread-safe]
Side *side_of(const void *x);

// Host atoms for Pd's arguments: numbers become floats, symbols stay.
// [message-thread]
std::vector<quor_atom> atoms_of(int argc, const Arg *argv);

// The method or attribute of c by that name, or null. [message-thread]
MethodEntry *find_method(const quor_class *c, quor_symbol *name);
Attribute *find_attribute(const quor_class *c, quor_symbol *name);
// Sets the attribute of record x to value, converted to its type; a value
// that does not fit the type leaves it as it is and is reported in Pd's
// console, in the words of the stand-in host. [message-thread]
void set_attribute(void *x, const Attribute *a, const std::vector<quor_atom> &value);

// Makes a registered class's message known to Pd. [message-thread]
void publish_method(quor_class *c, const MethodEntry *m);

// Says in Pd's console what of a new box's creation arguments, or of a
// message's arguments, the box ignores or reads as other than typed, for a
// class that pdhost::describe described. [message-thread]
void report_creation(void *record, const std::vector<quor_atom> &atoms);
void report_message(void *record, const quor_symbol *message, const std::vector<quor_atom> &atoms);

} // namespace pdhost

struct quor_class {
    pdhost::Kind kind = pdhost::Kind::instance;
    std::string name;
    quor_method constructor = nullptr;
    quor_method destructor = nullptr;
    quor_int size = 0;
    std::vector<int> constructor_codes;
    std::vector<pdhost::MethodEntry *> methods; // in order of addition
    pdhost::Hashtab method_table{};
    std::vector<pdhost::Attribute *> attributes;
    bool dsp = false;
    void *pd_class = nullptr; // once registered
};

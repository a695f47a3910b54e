// The stand-in host's own structures, shared by its two libraries (the object
// library and the signal library) and by the host application side. Modules
// never see this header. Thread tags as in host/threads.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/quor.h"
#include "hostbase/atoms.h"
#include "hostbase/attributes.h"
#include "hostbase/classes.h"

namespace standin {

// What the host keeps beside every object (quor_object::host).
struct OwnAttribute {
    quor_symbol *name;
    quor_symbol *type;
    std::vector<quor_atom> value;
};

struct ObjectSide {
    std::vector<OwnAttribute> attributes; // attributes of the object itself, in order of addition
    std::vector<std::string> outlets;     // outlet types, in order of creation
};

// The registry's records, as both hosts keep them (hostbase/classes.h).
using hostbase::add_direct_method;
using hostbase::as;
using hostbase::AttributeObject;
using hostbase::direct_method;
using hostbase::find_attribute;
using hostbase::internal_class;
using hostbase::Kind;
using hostbase::MethodObject;
using hostbase::set_attribute_value;

struct DictionaryEntry {
    quor_symbol *key;
    std::vector<quor_atom> atoms;
};

struct Dictionary {
    quor_object header;
    std::vector<DictionaryEntry> entries; // insertion order
};

// One of the stand-in's own objects beside the registry's (a dictionary,
// the DSP chain), set up with its header and a side; free with
// object_free. [message-thread]
template <class T>
T *make_object(Kind kind)
{
    T *object = new T{};
    object->header.cls = internal_class(kind);
    object->header.host = new ObjectSide{};
    return object;
}

// What the host keeps beside object x; null for null and for a method or
// attribute that has no attributes of its own. [thread-safe]
ObjectSide *side(void *x);
// The same, made for x when it has none. [message-thread]
ObjectSide &own_side(void *x);

// Allocation accounting, shared by object_alloc and the sysmem calls. [thread-safe]
bool allocation_allowed();

// Atoms from text: integers, floats (also nan, inf, -inf) and symbols. [thread-safe]
std::vector<quor_atom> parse_atoms(std::string_view text);
// Atoms made and converted as both hosts do (hostbase/). [thread-safe]
using hostbase::coerce_atoms;
using hostbase::make_float;
using hostbase::make_int;
using hostbase::make_object_atom;
using hostbase::make_symbol;

// Releases a dictionary and the dictionaries it holds. [message-thread]
void free_dictionary(Dictionary *d);

// Adds a line to the console's record. [thread-safe]
void console_report(void *object, std::string text);
// What the console says of a value given to an attribute of c ("" when the
// value fits). [message-thread]
std::string attribute_value_problem(const quor_class *c, const AttributeObject *a, const std::vector<quor_atom> &value);

} // namespace standin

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

// Base of the host's own objects (methods, attributes, dictionaries, ...).
struct HostObject {
    quor_object header;
};

struct MethodObject : HostObject {
    quor_symbol *name;
    quor_method function;
    std::vector<int> codes; // without the closing QUOR_ARG_END
};

struct AttributeObject : HostObject {
    quor_symbol *name;
    quor_symbol *type; // "float64", "char", "long" or "symbol"
    quor_int flags;
    quor_method getter;
    quor_method setter;
    quor_int offset; // bytes from the start of the instance record
};

struct DictionaryEntry {
    quor_symbol *key;
    std::vector<quor_atom> atoms;
};

struct Dictionary : HostObject {
    std::vector<DictionaryEntry> entries; // insertion order
};

struct Hashtab : HostObject {
    std::map<quor_symbol *, quor_object *> entries;
};

// Internal kinds of host object; their classes are not registered anywhere.
enum class Kind { instance, method, attribute, dictionary, hashtab, dsp_chain };

} // namespace standin

struct quor_class {
    std::string name;
    standin::Kind kind = standin::Kind::instance;
    quor_method constructor = nullptr;
    quor_method destructor = nullptr;
    quor_int size = 0;
    std::vector<int> constructor_codes;
    std::vector<standin::MethodObject *> methods; // in order of addition
    standin::Hashtab *method_table = nullptr;     // the same, by name
    std::vector<standin::AttributeObject *> attributes;
    bool dsp = false;
    quor_symbol *name_space = nullptr;
};

namespace standin {

// The class of one of the host's own kinds of object. [thread-safe]
quor_class *internal_class(Kind kind);

// A method that object_method_imp calls with eight pointer-sized arguments.
using direct_method = void *(*)(void *x, void *a1, void *a2, void *a3, void *a4, void *a5, void *a6, void *a7,
                                void *a8);
// Gives c a method of the host's own, which object_method_imp reaches. [message-thread]
void add_direct_method(quor_class *c, const char *name, direct_method m);

// A host object of an internal kind, set up with its header; free with
// object_free. [message-thread]
template <class T>
T *make_object(Kind kind)
{
    T *object = new T{};
    object->header.cls = internal_class(kind);
    object->header.host = new ObjectSide{};
    return object;
}

// x as a host object of the kind, or null when it is none. [thread-safe]
template <class T>
T *as(const void *x, Kind kind)
{
    if (x == nullptr) return nullptr;
    auto *header = static_cast<const quor_object *>(x);
    if (header->cls == nullptr || header->cls->kind != kind) return nullptr;
    return static_cast<T *>(const_cast<HostObject *>(reinterpret_cast<const HostObject *>(header)));
}

// What the host keeps beside object x; null for null. [thread-safe]
ObjectSide *side(void *x);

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
// The attribute of c by that name, or null. [message-thread]
AttributeObject *find_attribute(const quor_class *c, quor_symbol *name);
// Sets an attribute whose value is already checked. [message-thread]
void attribute_set_checked(void *x, AttributeObject *a, const std::vector<quor_atom> &value);

// Reads and writes an attribute's backing field. [message-thread]
std::vector<quor_atom> attribute_read(const AttributeObject *a, const void *x);
void attribute_write(const AttributeObject *a, void *x, const std::vector<quor_atom> &value);

} // namespace standin

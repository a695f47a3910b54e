// The class registry as both hosts keep it: a module's classes with their
// methods and attributes, and the records behind the host's own kinds of
// object, each starting with a quor_object whose class says its kind.
// Modules never see this header. Where a host does more than keep the
// records (Pd makes a method a message of its Pd class), it does so in
// method_added and the two beside it, which each host defines.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

#include "host/quor.h"

namespace hostbase {

// The host names a class's multichannel variant this and the class name
// ("mcs.lanepick~"); its boxes are instances of the class.
inline constexpr std::string_view multichannel_prefix = "mcs.";

// The kinds of object; instances are a module's, the others the host's.
enum class Kind { instance, method, attribute, dictionary, hashtab, dsp_chain };

struct MethodObject {
    quor_object header;
    quor_symbol *name;
    quor_method function;
    std::vector<int> codes; // without the closing QUOR_ARG_END
};

struct AttributeObject {
    quor_object header;
    quor_symbol *name;
    quor_symbol *type; // "float64", "char", "long" or "symbol"
    quor_int flags;
    quor_method getter;
    quor_method setter;
    quor_int offset; // bytes from the start of the instance record
};

// A class's methods by name, as class_extra_lookup hands them out.
struct Hashtab {
    quor_object header;
    quor_class *owner;
};

// How the host calls an attribute's own getter and setter.
using attribute_getter = quor_error (*)(void *x, void *attribute, quor_int *count, quor_atom **atoms);
using attribute_setter = quor_error (*)(void *x, void *attribute, quor_int count, quor_atom *atoms);
// A method that object_method_imp calls with eight pointer-sized arguments.
using direct_method = void *(*)(void *x, void *a1, void *a2, void *a3, void *a4, void *a5, void *a6, void *a7,
                                void *a8);

// The class of one of the host's own kinds of object. The attribute class
// answers "gettype", "getname" and "setname". [thread-safe]
quor_class *internal_class(Kind kind);

// Gives c a method of the host's own, which object_method_imp reaches. [message-thread]
void add_direct_method(quor_class *c, const char *name, direct_method m);

// The method of c by that name, the last added of them, or null. [message-thread]
MethodObject *find_method(const quor_class *c, quor_symbol *name);
// The attribute of c by that name, or null. [message-thread]
AttributeObject *find_attribute(const quor_class *c, quor_symbol *name);

// Hands the value, already of the attribute's type, to its setter, or else
// writes it into its field of record x. [message-thread]
void set_attribute_value(void *x, const AttributeObject *a, std::vector<quor_atom> value);

// The argument-type codes first and those that codes holds after it, up to
// the closing QUOR_ARG_END, which is left out. [message-thread]
std::vector<int> type_codes(int first, va_list codes);

// Defined by each host: what it does besides keeping the record when a
// class gains a method, an attribute or DSP. [message-thread]
void method_added(quor_class *c, const MethodObject *m);
void attribute_added(quor_class *c, const AttributeObject *a);
void dsp_added(quor_class *c);

} // namespace hostbase

struct quor_class {
    hostbase::Kind kind = hostbase::Kind::instance;
    std::string name;
    quor_method constructor = nullptr;
    quor_method destructor = nullptr;
    quor_int size = 0;
    std::vector<int> constructor_codes;
    std::vector<hostbase::MethodObject *> methods; // in order of addition
    hostbase::Hashtab method_table{};              // the same, by name
    std::vector<hostbase::AttributeObject *> attributes;
    bool dsp = false;
    quor_symbol *name_space = nullptr; // once registered
    void *host = nullptr;              // what the host keeps beside a registered class: Pd's class
};

namespace hostbase {

// x as a record of the kind, or null when it is none. [thread-safe]
template <class T>
T *as(const void *x, Kind kind)
{
    if (x == nullptr) return nullptr;
    auto *header = static_cast<const quor_object *>(x);
    if (header->cls == nullptr || header->cls->kind != kind) return nullptr;
    return reinterpret_cast<T *>(const_cast<quor_object *>(header));
}

} // namespace hostbase

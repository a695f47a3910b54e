// Attribute values: what fits an attribute's type, the conversion to it, the
// field that holds it, and the settings ("@name value...") among creation
// arguments. The same in every host; each host says what it refuses in its
// own console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/atom.h"
#include "host/attribute.h"

namespace hostbase {

// What a host says of value given to attribute of type ("float64",
// "float32", "char", "long" or "symbol") on a box of class_name, naming the
// class, the attribute and the value, such as "lanepick~: stepmode: 256 does
// not fit a char (-128 to 127)"; "" when the value fits. [thread-safe]
std::string attribute_value_problem(std::string_view class_name, const quor_symbol *attribute, const quor_symbol *type,
                                    const std::vector<quor_atom> &value);

// Atoms converted to an attribute type: whole numbers for "long" and "char",
// floats for "float64" and "float32"; other types keep the atoms as they
// are. [thread-safe]
std::vector<quor_atom> coerce_atoms(const std::vector<quor_atom> &atoms, const quor_symbol *type);

// Writes the first atom into the field at offset bytes into record x as
// type; nothing for no atom or another type, or a symbol field given no
// symbol. Each field is stored whole, as a perform routine may read it
// meanwhile. [message-thread]
void write_field(void *x, quor_int offset, const quor_symbol *type, const std::vector<quor_atom> &value);
// The field's value as one atom; none for another type. [message-thread]
std::vector<quor_atom> read_field(const void *x, quor_int offset, const quor_symbol *type);

// An attribute setting's first word, "@name". [thread-safe]
bool is_setting(const quor_atom &a);

// Calls f(name, value) for every "@name value..." among atoms, in order,
// name without its "@". [message-thread]
template <class F>
void for_each_setting(quor_int count, const quor_atom *atoms, F f)
{
    quor_int i = attr_args_offset(count, atoms);
    while (i < count) {
        const char *name = atoms[i].w.s->name + 1;
        quor_int end = i + 1;
        while (end < count && !is_setting(atoms[end])) ++end;
        f(name, std::vector<quor_atom>(atoms + i + 1, atoms + end));
        i = end;
    }
}

} // namespace hostbase

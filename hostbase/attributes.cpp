// Attribute values and fields, and the settings among creation arguments.
#include "hostbase/attributes.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#include "hostbase/atoms.h"

namespace hostbase {

namespace {

// Symbols are labelled because a symbol can spell a number: the symbol "5" would otherwise look
// like the integer 5 in a message.
std::string quoted(const quor_atom &a)
{
    if (a.type == QUOR_ATOM_SYMBOL) return "the symbol \"" + atoms_text({a}) + "\"";
    return atoms_text({a});
}

// Compares the text of the type's name, not the pointer, so no symbol has to be interned for the
// test. A null type matches no name.
bool is(const quor_symbol *type, std::string_view name)
{
    return type != nullptr && name == type->name;
}

// The offset counts bytes, hence the step through a char pointer. T must be the field's real type
// and the address aligned for it, as std::atomic_ref requires. The const is cast away because the
// reference needs a non-const object even when read_field only loads.
template <class T>
std::atomic_ref<T> field(const void *x, quor_int offset)
{
    return std::atomic_ref<T>(*reinterpret_cast<T *>(const_cast<char *>(static_cast<const char *>(x)) + offset));
}

} // namespace

// Every attribute type the hosts know holds one value.
std::string attribute_value_problem(std::string_view class_name, const quor_symbol *attribute, const quor_symbol *type,
                                    const std::vector<quor_atom> &value)
{
    const std::string where = std::string(class_name) + ": " + attribute->name + ": ";
    // A null or unknown type leaves both flags false, so any single atom then fits.
    const std::string type_name = type != nullptr ? type->name : "";
    const bool number = type_name == "float64" || type_name == "float32";
    const bool whole = type_name == "long" || type_name == "char";
    const std::string wanted = number                  ? "a number"
                               : whole                 ? "a whole number"
                               : type_name == "symbol" ? "a symbol"
                                                       : "a value";
    if (value.empty()) return where + "missing value (" + wanted + ")";
    // Only the first surplus atom is named: for 1 2 3 the text says extra value 2 after 1.
    if (value.size() > 1) return where + "extra value " + quoted(value[1]) + " after " + quoted(value[0]);
    const quor_atom &v = value[0];
    if ((number || whole) && v.type != QUOR_ATOM_INT && v.type != QUOR_ATOM_FLOAT)
        return where + "expected " + wanted + ", found " + quoted(v);
    if (type_name == "symbol" && v.type != QUOR_ATOM_SYMBOL) return where + "expected a symbol, found " + quoted(v);
    if (whole && v.type == QUOR_ATOM_FLOAT) {
        // NaN equals nothing, not even itself, so it is refused here. Infinity equals its own
        // truncation and is left to the range test that follows.
        if (!(v.w.f == std::trunc(v.w.f))) return where + "expected a whole number, found " + quoted(v);
        if (!(v.w.f >= -9223372036854775808.0 && v.w.f < 9223372036854775808.0))
            return where + quoted(v) + " does not fit a " + type_name;
    }
    // Fractions and words are gone by now, so only the range is left to check. It matters because
    // write_field narrows to 8 bits, where 256 would be stored as 0.
    if (type_name == "char") {
        const double n = atom_getfloat(&v);
        if (n < -128.0 || n > 127.0) return where + quoted(v) + " does not fit a char (-128 to 127)";
    }
    return "";
}

// Converts without refusing anything: 2.7 becomes 2 for a long, and a word becomes 0. Values that
// must be refused have to go through attribute_value_problem first. A char is not narrowed here;
// 300 stays 300 until write_field stores it.
std::vector<quor_atom> coerce_atoms(const std::vector<quor_atom> &atoms, const quor_symbol *type)
{
    std::vector<quor_atom> out;
    for (const quor_atom &a : atoms) {
        if (is(type, "long") || is(type, "char"))
            out.push_back(make_int(atom_getlong(&a)));
        else if (is(type, "float64") || is(type, "float32"))
            out.push_back(make_float(atom_getfloat(&a)));
        else
            out.push_back(a);
    }
    return out;
}

// Relaxed order keeps each single store whole but orders nothing between fields: a reader may see
// the new value of one field beside the old value of another. Fields that must change together
// need more than two calls of this.
void write_field(void *x, quor_int offset, const quor_symbol *type, const std::vector<quor_atom> &value)
{
    if (value.empty()) return;
    const quor_atom &v = value.front();
    if (is(type, "float64"))
        field<double>(x, offset).store(atom_getfloat(&v), std::memory_order_relaxed);
    else if (is(type, "char"))
        field<int8_t>(x, offset).store(static_cast<int8_t>(atom_getlong(&v)), std::memory_order_relaxed);
    else if (is(type, "long"))
        field<quor_int>(x, offset).store(atom_getlong(&v), std::memory_order_relaxed);
    else if (is(type, "symbol") && v.type == QUOR_ATOM_SYMBOL)
        field<quor_symbol *>(x, offset).store(v.w.s, std::memory_order_relaxed);
}

std::vector<quor_atom> read_field(const void *x, quor_int offset, const quor_symbol *type)
{
    if (is(type, "float64")) return {make_float(field<double>(x, offset).load(std::memory_order_relaxed))};
    if (is(type, "char")) return {make_int(field<int8_t>(x, offset).load(std::memory_order_relaxed))};
    if (is(type, "long")) return {make_int(field<quor_int>(x, offset).load(std::memory_order_relaxed))};
    if (is(type, "symbol")) {
        quor_symbol *s = field<quor_symbol *>(x, offset).load(std::memory_order_relaxed);
        // A field that is still null is shown as an interned symbol, so whoever reads the atom can
        // use its name without a null test.
        return {make_symbol(s != nullptr ? s : gensym(""))};
    }
    return {};
}

// A lone "@" is not a setting, so for_each_setting never passes on a name without characters.
// Reading name[1] is within bounds because name[0] was found to be "@" and not the closing zero.
bool is_setting(const quor_atom &a)
{
    return a.type == QUOR_ATOM_SYMBOL && a.w.s->name[0] == '@' && a.w.s->name[1] != '\0';
}

} // namespace hostbase

// The index of the first setting is also the number of plain arguments: 4 1 @ramptime 20 gives 2.
// Without a setting it is count, which lets for_each_setting end at once.
extern "C" quor_int attr_args_offset(quor_int count, const quor_atom *atoms)
{
    for (quor_int i = 0; i < count; ++i)
        if (hostbase::is_setting(atoms[i])) return i;
    return count < 0 ? 0 : count;
}

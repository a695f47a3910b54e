// Attributes: their own attributes, their values set and read by name, and
// the settings among creation arguments. The attribute objects themselves
// are the registry's (hostbase/classes.cpp).
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "standin/internal.h"
#include "standin/standin.h"

namespace {

// Looks attributes up by name on a class and works on them at two levels. Values of an object go
// through attr_set, attr_get and attr_args_process, which take the class from the object and, when
// setting, report a bad value on the console before storing it. Attributes of an attribute are
// kept in its side record, where the two class_attr_addattr functions put them, from varargs or
// from text; a second value under the same name replaces the first.
void set_own_attribute(standin::AttributeObject *a, const char *meta_name, quor_symbol *type,
                       std::vector<quor_atom> value)
{
    standin::ObjectSide &s = standin::own_side(a);
    for (standin::OwnAttribute &own : s.attributes) {
        // Compares pointers, which works because gensym gives one symbol for equal text.
        if (own.name == gensym(meta_name)) {
            own.type = type;
            own.value = std::move(value);
            return;
        }
    }
    s.attributes.push_back({gensym(meta_name), type, std::move(value)});
}

} // namespace

namespace standin {

std::string attribute_value_problem(const quor_class *c, const AttributeObject *a, const std::vector<quor_atom> &value)
{
    return hostbase::attribute_value_problem(c->name, a->name, a->type, value);
}

bool attr_set(void *x, std::string_view name, const std::vector<quor_atom> &value)
{
    if (x == nullptr) return false;
    const quor_class *c = static_cast<quor_object *>(x)->cls;
    AttributeObject *a = find_attribute(c, gensym(std::string(name).c_str()));
    if (a == nullptr) return false;
    std::string problem = attribute_value_problem(c, a, value);
    // The problem is only reported: the value still goes to set_attribute_value, and true means
    // that the attribute exists, not that the value suited it.
    if (!problem.empty()) console_report(x, std::move(problem));
    set_attribute_value(x, a, value);
    return true;
}

std::optional<std::vector<quor_atom>> attr_get(void *x, std::string_view name)
{
    if (x == nullptr) return std::nullopt;
    AttributeObject *a = find_attribute(static_cast<quor_object *>(x)->cls, gensym(std::string(name).c_str()));
    if (a == nullptr) return std::nullopt;
    if (a->getter != nullptr) {
        quor_int count = 0;
        quor_atom *atoms = nullptr;
        reinterpret_cast<hostbase::attribute_getter>(a->getter)(x, a, &count, &atoms);
        // The getter hands over a block that is freed here, so the atoms are copied out first.
        std::vector<quor_atom> out(atoms, atoms + count);
        sysmem_freeptr(atoms);
        return out;
    }
    return hostbase::read_field(x, a->offset, a->type);
}

} // namespace standin

extern "C" quor_error class_attr_addattr_format(quor_class *c, const char *attr_name, const char *meta_name,
                                                quor_symbol *type, quor_int flags, const char *format, ...)
{
    (void)flags;
    standin::AttributeObject *a = standin::find_attribute(c, gensym(attr_name));
    if (a == nullptr || meta_name == nullptr || format == nullptr) return QUOR_ERR_INVALID_PTR;
    std::vector<quor_atom> value;
    va_list args;
    va_start(args, format);
    // Each s, l or d takes one argument, which must have exactly the type read for it; other
    // characters take none. "s l" with a symbol and 3 stores two atoms, and an empty format stores
    // an empty value.
    for (const char *f = format; *f != '\0'; ++f) {
        switch (*f) {
        case 's': value.push_back(standin::make_symbol(va_arg(args, quor_symbol *))); break;
        case 'l': value.push_back(standin::make_int(va_arg(args, quor_int))); break;
        case 'd': value.push_back(standin::make_float(va_arg(args, double))); break;
        default: break;
        }
    }
    va_end(args);
    set_own_attribute(a, meta_name, type, std::move(value));
    return QUOR_ERR_NONE;
}

extern "C" quor_error class_attr_addattr_parse(quor_class *c, const char *attr_name, const char *meta_name,
                                               quor_symbol *type, quor_int flags, const char *text)
{
    (void)flags;
    standin::AttributeObject *a = standin::find_attribute(c, gensym(attr_name));
    if (a == nullptr || meta_name == nullptr) return QUOR_ERR_INVALID_PTR;
    // Null text counts as empty text.
    set_own_attribute(a, meta_name, type, standin::coerce_atoms(standin::parse_atoms(text ? text : ""), type));
    return QUOR_ERR_NONE;
}

extern "C" void attr_args_process(void *x, quor_int count, const quor_atom *atoms)
{
    // Unlike attr_set, this reads the class without a null test, so x must be an object.
    const quor_class *c = static_cast<quor_object *>(x)->cls;
    hostbase::for_each_setting(count, atoms, [&](const char *name, const std::vector<quor_atom> &value) {
        standin::AttributeObject *a = standin::find_attribute(c, gensym(name));
        if (a == nullptr) {
            standin::console_report(x, c->name + ": no attribute \"" + name + "\"");
            // Leaves only the lambda, so the settings after an unknown one are still applied.
            return;
        }
        std::string problem = standin::attribute_value_problem(c, a, value);
        if (!problem.empty()) standin::console_report(x, std::move(problem));
        standin::set_attribute_value(x, a, standin::coerce_atoms(value, a->type));
    });
}

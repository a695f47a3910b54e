// Attributes: objects describing a field of the instance record, their own
// attributes, and the settings among creation arguments.
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "standin/internal.h"
#include "standin/standin.h"

namespace {

void set_own_attribute(standin::AttributeObject *a, const char *meta_name, quor_symbol *type,
                       std::vector<quor_atom> value)
{
    standin::ObjectSide *s = standin::side(a);
    for (standin::OwnAttribute &own : s->attributes) {
        if (own.name == gensym(meta_name)) {
            own.type = type;
            own.value = std::move(value);
            return;
        }
    }
    s->attributes.push_back({gensym(meta_name), type, std::move(value)});
}

// Setters take the instance, the attribute object and the value as a list.
using attribute_setter = quor_error (*)(void *x, void *attribute, quor_int count, quor_atom *atoms);
using attribute_getter = quor_error (*)(void *x, void *attribute, quor_int *count, quor_atom **atoms);

} // namespace

namespace standin {

AttributeObject *find_attribute(const quor_class *c, quor_symbol *name)
{
    if (c == nullptr) return nullptr;
    for (AttributeObject *a : c->attributes)
        if (a->name == name) return a;
    return nullptr;
}

std::string attribute_value_problem(const quor_class *c, const AttributeObject *a, const std::vector<quor_atom> &value)
{
    return hostbase::attribute_value_problem(c->name, a->name, a->type, value);
}

void attribute_set_checked(void *x, AttributeObject *a, const std::vector<quor_atom> &value)
{
    if (a->setter != nullptr) {
        std::vector<quor_atom> copy = value;
        reinterpret_cast<attribute_setter>(a->setter)(x, a, static_cast<quor_int>(copy.size()), copy.data());
    } else {
        attribute_write(a, x, value);
    }
}

std::vector<quor_atom> attribute_read(const AttributeObject *a, const void *x)
{
    return hostbase::read_field(x, a->offset, a->type);
}

void attribute_write(const AttributeObject *a, void *x, const std::vector<quor_atom> &value)
{
    hostbase::write_field(x, a->offset, a->type, value);
}

bool attr_set(void *x, std::string_view name, const std::vector<quor_atom> &value)
{
    if (x == nullptr) return false;
    const quor_class *c = static_cast<quor_object *>(x)->cls;
    AttributeObject *a = find_attribute(c, gensym(std::string(name).c_str()));
    if (a == nullptr) return false;
    std::string problem = attribute_value_problem(c, a, value);
    if (!problem.empty()) console_report(x, std::move(problem));
    attribute_set_checked(x, a, value);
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
        reinterpret_cast<attribute_getter>(a->getter)(x, a, &count, &atoms);
        std::vector<quor_atom> out(atoms, atoms + count);
        sysmem_freeptr(atoms);
        return out;
    }
    return attribute_read(a, x);
}

} // namespace standin

extern "C" void *attr_offset_new(const char *name, quor_symbol *type, quor_int flags, quor_method getter,
                                 quor_method setter, quor_int offset)
{
    auto *a = standin::make_object<standin::AttributeObject>(standin::Kind::attribute);
    a->name = gensym(name);
    a->type = type;
    a->flags = flags;
    a->getter = getter;
    a->setter = setter;
    a->offset = offset;
    return a;
}

extern "C" quor_error class_addattr(quor_class *c, void *attribute)
{
    auto *a = standin::as<standin::AttributeObject>(attribute, standin::Kind::attribute);
    if (c == nullptr || a == nullptr) return QUOR_ERR_INVALID_PTR;
    c->attributes.push_back(a);
    return QUOR_ERR_NONE;
}

extern "C" void *class_attr_get(quor_class *c, quor_symbol *name)
{
    return standin::find_attribute(c, name);
}

extern "C" quor_error class_attr_addattr_format(quor_class *c, const char *attr_name, const char *meta_name,
                                                quor_symbol *type, quor_int flags, const char *format, ...)
{
    (void)flags;
    standin::AttributeObject *a = standin::find_attribute(c, gensym(attr_name));
    if (a == nullptr || meta_name == nullptr || format == nullptr) return QUOR_ERR_INVALID_PTR;
    std::vector<quor_atom> value;
    va_list args;
    va_start(args, format);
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
    set_own_attribute(a, meta_name, type, standin::coerce_atoms(standin::parse_atoms(text ? text : ""), type));
    return QUOR_ERR_NONE;
}

extern "C" void attr_args_process(void *x, quor_int count, const quor_atom *atoms)
{
    const quor_class *c = static_cast<quor_object *>(x)->cls;
    hostbase::for_each_setting(count, atoms, [&](const char *name, const std::vector<quor_atom> &value) {
        standin::AttributeObject *a = standin::find_attribute(c, gensym(name));
        if (a == nullptr) {
            standin::console_report(x, c->name + ": no attribute \"" + name + "\"");
            return;
        }
        std::string problem = standin::attribute_value_problem(c, a, value);
        if (!problem.empty()) standin::console_report(x, std::move(problem));
        standin::attribute_set_checked(x, a, standin::coerce_atoms(value, a->type));
    });
}

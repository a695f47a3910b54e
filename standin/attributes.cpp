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

bool is_setting(const quor_atom &a)
{
    return a.type == QUOR_ATOM_SYMBOL && a.w.s->name[0] == '@' && a.w.s->name[1] != '\0';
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

namespace {

std::string quoted(const quor_atom &a)
{
    if (a.type == QUOR_ATOM_SYMBOL) return "the symbol \"" + atoms_text({a}) + "\"";
    return atoms_text({a});
}

} // namespace

// Every attribute type the host knows holds one value.
std::string attribute_value_problem(const quor_class *c, const AttributeObject *a, const std::vector<quor_atom> &value)
{
    const std::string where = c->name + ": " + a->name->name + ": ";
    const std::string type = a->type->name;
    const bool number = type == "float64" || type == "float32";
    const bool whole = type == "long" || type == "char";
    const std::string wanted = number             ? "a number"
                               : whole            ? "a whole number"
                               : type == "symbol" ? "a symbol"
                                                  : "a value";
    if (value.empty()) return where + "missing value (" + wanted + ")";
    if (value.size() > 1) return where + "extra value " + quoted(value[1]) + " after " + quoted(value[0]);
    const quor_atom &v = value[0];
    if ((number || whole) && v.type != QUOR_ATOM_INT && v.type != QUOR_ATOM_FLOAT)
        return where + "expected " + wanted + ", found " + quoted(v);
    if (type == "symbol" && v.type != QUOR_ATOM_SYMBOL) return where + "expected a symbol, found " + quoted(v);
    if (whole && v.type == QUOR_ATOM_FLOAT) {
        if (!(v.w.f == std::trunc(v.w.f))) return where + "expected a whole number, found " + quoted(v);
        if (!(v.w.f >= -9223372036854775808.0 && v.w.f < 9223372036854775808.0))
            return where + quoted(v) + " does not fit a " + type;
    }
    if (type == "char") {
        const double n = atom_getfloat(&v);
        if (n < -128.0 || n > 127.0) return where + quoted(v) + " does not fit a char (-128 to 127)";
    }
    return "";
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

// Attribute fields may be read by a perform routine while the host writes
// them, so the host stores and loads each field whole.
std::vector<quor_atom> attribute_read(const AttributeObject *a, const void *x)
{
    auto *field = static_cast<const char *>(x) + a->offset;
    auto *mut = const_cast<char *>(field);
    if (a->type == gensym("float64"))
        return {make_float(std::atomic_ref<double>(*reinterpret_cast<double *>(mut)).load(std::memory_order_relaxed))};
    if (a->type == gensym("char"))
        return {make_int(std::atomic_ref<int8_t>(*reinterpret_cast<int8_t *>(mut)).load(std::memory_order_relaxed))};
    if (a->type == gensym("long"))
        return {
            make_int(std::atomic_ref<quor_int>(*reinterpret_cast<quor_int *>(mut)).load(std::memory_order_relaxed))};
    if (a->type == gensym("symbol")) {
        quor_symbol *s =
            std::atomic_ref<quor_symbol *>(*reinterpret_cast<quor_symbol **>(mut)).load(std::memory_order_relaxed);
        return {make_symbol(s != nullptr ? s : gensym(""))};
    }
    return {};
}

void attribute_write(const AttributeObject *a, void *x, const std::vector<quor_atom> &value)
{
    if (value.empty()) return;
    char *field = static_cast<char *>(x) + a->offset;
    const quor_atom &v = value.front();
    if (a->type == gensym("float64")) {
        std::atomic_ref<double>(*reinterpret_cast<double *>(field)).store(atom_getfloat(&v), std::memory_order_relaxed);
    } else if (a->type == gensym("char")) {
        std::atomic_ref<int8_t>(*reinterpret_cast<int8_t *>(field))
            .store(static_cast<int8_t>(atom_getlong(&v)), std::memory_order_relaxed);
    } else if (a->type == gensym("long")) {
        std::atomic_ref<quor_int>(*reinterpret_cast<quor_int *>(field))
            .store(atom_getlong(&v), std::memory_order_relaxed);
    } else if (a->type == gensym("symbol") && v.type == QUOR_ATOM_SYMBOL) {
        std::atomic_ref<quor_symbol *>(*reinterpret_cast<quor_symbol **>(field))
            .store(v.w.s, std::memory_order_relaxed);
    }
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

extern "C" quor_int attr_args_offset(quor_int count, const quor_atom *atoms)
{
    for (quor_int i = 0; i < count; ++i)
        if (is_setting(atoms[i])) return i;
    return count < 0 ? 0 : count;
}

extern "C" void attr_args_process(void *x, quor_int count, const quor_atom *atoms)
{
    quor_int i = attr_args_offset(count, atoms);
    while (i < count) {
        quor_symbol *name = gensym(atoms[i].w.s->name + 1);
        quor_int end = i + 1;
        while (end < count && !is_setting(atoms[end])) ++end;
        std::vector<quor_atom> value(atoms + i + 1, atoms + end);
        const quor_class *c = static_cast<quor_object *>(x)->cls;
        standin::AttributeObject *a = standin::find_attribute(c, name);
        if (a == nullptr) {
            standin::console_report(x, c->name + ": no attribute \"" + name->name + "\"");
        } else {
            std::string problem = standin::attribute_value_problem(c, a, value);
            if (!problem.empty()) standin::console_report(x, std::move(problem));
            standin::attribute_set_checked(x, a, standin::coerce_atoms(value, a->type));
        }
        i = end;
    }
}

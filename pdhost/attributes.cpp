// Attributes: fields of the instance record that Pd sets by messages of
// their names ("ramptime 20") and by "@name value" among the creation
// arguments. Pd shows no attribute inspector, so the attributes' own
// attributes (label, default, ...) are accepted and not kept.
#include <atomic>
#include <cstdint>

#include "pdhost/internal.h"

namespace pdhost {

namespace {

bool is_setting(const quor_atom &a)
{
    return a.type == QUOR_ATOM_SYMBOL && a.w.s->name[0] == '@' && a.w.s->name[1] != '\0';
}

using attribute_setter = quor_error (*)(void *x, void *attribute, quor_int count, quor_atom *atoms);

} // namespace

Attribute *find_attribute(const quor_class *c, quor_symbol *name)
{
    if (c == nullptr) return nullptr;
    for (Attribute *a : c->attributes)
        if (a->name == name) return a;
    return nullptr;
}

bool set_attribute(void *x, const Attribute *a, quor_int count, quor_atom *atoms)
{
    if (a->setter != nullptr) {
        reinterpret_cast<attribute_setter>(a->setter)(x, const_cast<Attribute *>(a), count, atoms);
        return true;
    }
    if (count < 1) return false;
    const quor_atom &v = atoms[0];
    // A perform routine may read the field meanwhile: each is stored whole.
    char *field = static_cast<char *>(x) + a->offset;
    if (a->type == gensym("symbol")) {
        if (v.type != QUOR_ATOM_SYMBOL) return false;
        std::atomic_ref<quor_symbol *>(*reinterpret_cast<quor_symbol **>(field))
            .store(v.w.s, std::memory_order_relaxed);
        return true;
    }
    if (v.type != QUOR_ATOM_FLOAT && v.type != QUOR_ATOM_INT) return false;
    if (a->type == gensym("float64"))
        std::atomic_ref<double>(*reinterpret_cast<double *>(field)).store(atom_getfloat(&v), std::memory_order_relaxed);
    else if (a->type == gensym("char"))
        std::atomic_ref<int8_t>(*reinterpret_cast<int8_t *>(field))
            .store(static_cast<int8_t>(atom_getlong(&v)), std::memory_order_relaxed);
    else if (a->type == gensym("long"))
        std::atomic_ref<quor_int>(*reinterpret_cast<quor_int *>(field))
            .store(atom_getlong(&v), std::memory_order_relaxed);
    else
        return false;
    return true;
}

} // namespace pdhost

using pdhost::Kind;

extern "C" void *attr_offset_new(const char *name, quor_symbol *type, quor_int, quor_method getter, quor_method setter,
                                 quor_int offset)
{
    return new pdhost::Attribute{
        {pdhost::internal_class(Kind::attribute), nullptr}, gensym(name), type, getter, setter, offset};
}

extern "C" quor_error class_addattr(quor_class *c, void *attribute)
{
    auto *a = static_cast<pdhost::Attribute *>(attribute);
    if (c == nullptr || c->kind != Kind::instance || a == nullptr ||
        a->header.cls != pdhost::internal_class(Kind::attribute))
        return QUOR_ERR_INVALID_PTR;
    c->attributes.push_back(a);
    if (c->pd_class != nullptr) pdhost::pd::add_message(c->pd_class, a->name->name);
    return QUOR_ERR_NONE;
}

extern "C" void *class_attr_get(quor_class *c, quor_symbol *name)
{
    return pdhost::find_attribute(c, name);
}

extern "C" quor_error class_attr_addattr_format(quor_class *c, const char *attr_name, const char *meta_name,
                                                quor_symbol *, quor_int, const char *format, ...)
{
    if (pdhost::find_attribute(c, gensym(attr_name)) == nullptr || meta_name == nullptr || format == nullptr)
        return QUOR_ERR_INVALID_PTR;
    return QUOR_ERR_NONE;
}

extern "C" quor_error class_attr_addattr_parse(quor_class *c, const char *attr_name, const char *meta_name,
                                               quor_symbol *, quor_int, const char *)
{
    if (pdhost::find_attribute(c, gensym(attr_name)) == nullptr || meta_name == nullptr) return QUOR_ERR_INVALID_PTR;
    return QUOR_ERR_NONE;
}

extern "C" quor_int attr_args_offset(quor_int count, const quor_atom *atoms)
{
    for (quor_int i = 0; i < count; ++i)
        if (pdhost::is_setting(atoms[i])) return i;
    return count < 0 ? 0 : count;
}

extern "C" void attr_args_process(void *x, quor_int count, const quor_atom *atoms)
{
    pdhost::Side *side = pdhost::side_of(x);
    if (side == nullptr) return;
    quor_class *c = static_cast<quor_object *>(x)->cls;
    quor_int i = attr_args_offset(count, atoms);
    while (i < count) {
        const char *name = atoms[i].w.s->name + 1;
        quor_int end = i + 1;
        while (end < count && !pdhost::is_setting(atoms[end])) ++end;
        std::vector<quor_atom> value(atoms + i + 1, atoms + end);
        const pdhost::Attribute *a = pdhost::find_attribute(c, gensym(name));
        if (a == nullptr)
            pdhost::pd::error(side->box, "%s: no attribute '%s'", c->name.c_str(), name);
        else if (!pdhost::set_attribute(x, a, static_cast<quor_int>(value.size()), value.data()))
            pdhost::pd::error(side->box, "%s: bad value for @%s", c->name.c_str(), name);
        i = end;
    }
}

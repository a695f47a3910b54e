// Attributes: fields of the instance record that Pd sets by messages of
// their names ("ramptime 20") and by "@name value" among the creation
// arguments. Pd shows no attribute inspector, so the attributes' own
// attributes (label, default, ...) are accepted and not kept.
#include "hostbase/attributes.h"
#include "pdhost/internal.h"

namespace pdhost {

namespace {

using attribute_setter = quor_error (*)(void *x, void *attribute, quor_int count, quor_atom *atoms);

} // namespace

Attribute *find_attribute(const quor_class *c, quor_symbol *name)
{
    if (c == nullptr) return nullptr;
    for (Attribute *a : c->attributes)
        if (a->name == name) return a;
    return nullptr;
}

void set_attribute(void *x, const Attribute *a, const std::vector<quor_atom> &value)
{
    const quor_class *c = static_cast<quor_object *>(x)->cls;
    const std::string problem = hostbase::attribute_value_problem(c->name, a->name, a->type, value);
    if (!problem.empty()) {
        pd::error(side_of(x)->box, "%s", problem.c_str());
        return;
    }
    std::vector<quor_atom> converted = hostbase::coerce_atoms(value, a->type);
    if (a->setter != nullptr)
        reinterpret_cast<attribute_setter>(a->setter)(x, const_cast<Attribute *>(a),
                                                      static_cast<quor_int>(converted.size()), converted.data());
    else
        hostbase::write_field(x, a->offset, a->type, converted);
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

extern "C" void attr_args_process(void *x, quor_int count, const quor_atom *atoms)
{
    pdhost::Side *side = pdhost::side_of(x);
    if (side == nullptr) return;
    quor_class *c = static_cast<quor_object *>(x)->cls;
    hostbase::for_each_setting(count, atoms, [&](const char *name, const std::vector<quor_atom> &value) {
        if (const pdhost::Attribute *a = pdhost::find_attribute(c, gensym(name)))
            pdhost::set_attribute(x, a, value);
        else
            pdhost::pd::error(side->box, "%s: no attribute '%s'", c->name.c_str(), name);
    });
}

// Attributes: fields of the instance record that Pd sets by messages of
// their names ("ramptime 20") and by "@name value" among the creation
// arguments. Pd shows no attribute inspector, so the attributes' own
// attributes (label, default, ...) are accepted and not kept.
#include "hostbase/attributes.h"
#include "pdhost/internal.h"

namespace pdhost {

void set_attribute(void *x, const AttributeObject *a, const std::vector<quor_atom> &value)
{
    const quor_class *c = static_cast<quor_object *>(x)->cls;
    const std::string problem = hostbase::attribute_value_problem(c->name, a->name, a->type, value);
    if (!problem.empty()) {
        pd::error(side(x)->box, "%s", problem.c_str());
        return;
    }
    hostbase::set_attribute_value(x, a, hostbase::coerce_atoms(value, a->type));
}

} // namespace pdhost

extern "C" quor_error class_attr_addattr_format(quor_class *c, const char *attr_name, const char *meta_name,
                                                quor_symbol *, quor_int, const char *format, ...)
{
    if (hostbase::find_attribute(c, gensym(attr_name)) == nullptr || meta_name == nullptr || format == nullptr)
        return QUOR_ERR_INVALID_PTR;
    return QUOR_ERR_NONE;
}

extern "C" quor_error class_attr_addattr_parse(quor_class *c, const char *attr_name, const char *meta_name,
                                               quor_symbol *, quor_int, const char *)
{
    if (hostbase::find_attribute(c, gensym(attr_name)) == nullptr || meta_name == nullptr) return QUOR_ERR_INVALID_PTR;
    return QUOR_ERR_NONE;
}

extern "C" void attr_args_process(void *x, quor_int count, const quor_atom *atoms)
{
    pdhost::ObjectSide *side = pdhost::side(x);
    if (side == nullptr) return;
    quor_class *c = static_cast<quor_object *>(x)->cls;
    hostbase::for_each_setting(count, atoms, [&](const char *name, const std::vector<quor_atom> &value) {
        if (const hostbase::AttributeObject *a = hostbase::find_attribute(c, gensym(name)))
            pdhost::set_attribute(x, a, value);
        else
            pdhost::pd::error(side->box, "%s: no attribute '%s'", c->name.c_str(), name);
    });
}

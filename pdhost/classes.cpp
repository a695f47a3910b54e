// Classes: registration of a module's classes with Pd, and the messages Pd
// delivers to their boxes, dispatched by the methods' argument-type codes.
// The registry itself is both hosts' (hostbase/classes.cpp).
#include "hostbase/atoms.h"
#include "pdhost/internal.h"

namespace pdhost {

namespace {

// The messages Pd can deliver: no arguments, one number, or the whole list.
// "dsp64" and the other host calls (QUOR_ARG_DIRECT) are never messages.
bool deliverable(const std::vector<int> &codes)
{
    return codes.empty() || codes == std::vector<int>{QUOR_ARG_INT} || codes == std::vector<int>{QUOR_ARG_FLOAT} ||
           codes == std::vector<int>{QUOR_ARG_LIST};
}

// Makes a registered class's message known to Pd.
void publish_method(quor_class *c, const MethodObject *m)
{
    if (c->host != nullptr && deliverable(m->codes)) pd::add_message(c->host, m->name->name);
}

void bad_arguments(void *x, quor_symbol *message)
{
    pd::error(side(x)->box, "Bad arguments for message '%s' to object '%s'", message->name,
              static_cast<quor_object *>(x)->cls->name.c_str());
}

void call(void *x, const MethodObject *m, quor_symbol *message, std::vector<quor_atom> &atoms)
{
    if (m->codes.empty()) {
        reinterpret_cast<quor_none_method>(m->function)(x);
        return;
    }
    const int code = m->codes.front();
    if (code == QUOR_ARG_LIST) {
        reinterpret_cast<quor_list_method>(m->function)(x, message, static_cast<quor_int>(atoms.size()), atoms.data());
        return;
    }
    // One number, as Pd's typed methods take it: extra arguments are ignored.
    if (atoms.empty() || atoms.front().type != QUOR_ATOM_FLOAT) {
        bad_arguments(x, message);
        return;
    }
    if (code == QUOR_ARG_INT)
        reinterpret_cast<quor_int_method>(m->function)(x, hostbase::to_integer(atoms.front().w.f));
    else
        reinterpret_cast<quor_float_method>(m->function)(x, atoms.front().w.f);
}

} // namespace

namespace host {

void message(void *record, void *message_name, int argc, const Arg *argv)
{
    auto *x = static_cast<quor_object *>(record);
    quor_class *c = x->cls;
    auto *name = static_cast<quor_symbol *>(message_name);
    std::vector<quor_atom> atoms = atoms_of(argc, argv);

    const MethodObject *m = find_method(c, name);
    // Pd numbers are floats: they reach "float", or "int" when that is all
    // the class takes.
    if (m == nullptr && name == gensym("float")) m = find_method(c, gensym("int"));
    if (m != nullptr && deliverable(m->codes)) {
        report_message(record, name, atoms);
        call(record, m, name, atoms);
        return;
    }
    if (const AttributeObject *a = find_attribute(c, name)) {
        set_attribute(record, a, atoms);
        return;
    }
    pd::error(side(record)->box, "%s: no method for '%s'", c->name.c_str(), name->name);
}

} // namespace host

} // namespace pdhost

namespace hostbase {

// A class registered with Pd learns of what it gains later.
void method_added(quor_class *c, const MethodObject *m)
{
    pdhost::publish_method(c, m);
}

void attribute_added(quor_class *c, const AttributeObject *a)
{
    if (c->host != nullptr) pdhost::pd::add_message(c->host, a->name->name);
}

void dsp_added(quor_class *c)
{
    if (c->host != nullptr) pdhost::pd::add_dsp(c->host);
}

} // namespace hostbase

using hostbase::Kind;

// Pd has one name space, its object boxes: the host's "box".
extern "C" quor_error class_register(quor_symbol *name_space, quor_class *c)
{
    if (name_space == nullptr || c == nullptr || c->kind != Kind::instance) return QUOR_ERR_INVALID_PTR;
    if (name_space != gensym("box")) return QUOR_ERR_NOT_FOUND;
    if (c->host != nullptr) return QUOR_ERR_NONE;
    // The constructor takes the creation arguments as a list, or nothing.
    if (!c->constructor_codes.empty() && c->constructor_codes != std::vector<int>{QUOR_ARG_LIST})
        return QUOR_ERR_GENERIC;
    c->host = pdhost::pd::new_class(c->name.c_str(), c);
    if (c->host == nullptr) return QUOR_ERR_GENERIC;
    c->name_space = name_space;
    const std::string variant = std::string(hostbase::multichannel_prefix) + c->name;
    const std::string instead = "use " + c->name + " with one inlet per input";
    pdhost::pd::add_variant(c->host, variant.c_str(), instead.c_str());
    if (c->dsp) hostbase::dsp_added(c);
    for (const hostbase::MethodObject *m : c->methods) hostbase::method_added(c, m);
    for (const hostbase::AttributeObject *a : c->attributes) hostbase::attribute_added(c, a);
    return QUOR_ERR_NONE;
}

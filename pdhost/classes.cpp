// Classes: registration of a module's classes with Pd, and the messages Pd
// delivers to their boxes, dispatched by the methods' argument-type codes.
#include <cstdarg>
#include <cstring>

#include "hostbase/atoms.h"
#include "hostbase/classes.h"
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

void bad_arguments(void *x, quor_symbol *message)
{
    pd::error(side_of(x)->box, "Bad arguments for message '%s' to object '%s'", message->name,
              static_cast<quor_object *>(x)->cls->name.c_str());
}

void call(void *x, const MethodEntry *m, quor_symbol *message, std::vector<quor_atom> &atoms)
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

MethodEntry *find_method(const quor_class *c, quor_symbol *name)
{
    for (MethodEntry *m : c->methods)
        if (m->name == name) return m;
    return nullptr;
}

void publish_method(quor_class *c, const MethodEntry *m)
{
    if (c->pd_class != nullptr && deliverable(m->codes)) pd::add_message(c->pd_class, m->name->name);
}

quor_class *internal_class(Kind kind)
{
    static quor_class *classes = [] {
        static quor_class c[5];
        const char *names[] = {"instance", "method", "attribute", "hashtab", "dspchain"};
        for (int k = 0; k < 5; ++k) {
            c[k].kind = static_cast<Kind>(k);
            c[k].name = names[k];
        }
        return c;
    }();
    return &classes[static_cast<int>(kind)];
}

namespace host {

void message(void *record, void *message_name, int argc, const Arg *argv)
{
    auto *x = static_cast<quor_object *>(record);
    quor_class *c = x->cls;
    auto *name = static_cast<quor_symbol *>(message_name);
    std::vector<quor_atom> atoms = atoms_of(argc, argv);

    MethodEntry *m = find_method(c, name);
    // Pd numbers are floats: they reach "float", or "int" when that is all
    // the class takes.
    if (m == nullptr && name == gensym("float")) m = find_method(c, gensym("int"));
    if (m != nullptr && deliverable(m->codes)) {
        report_message(record, name, atoms);
        call(record, m, name, atoms);
        return;
    }
    if (const Attribute *a = find_attribute(c, name)) {
        set_attribute(record, a, atoms);
        return;
    }
    pd::error(side_of(record)->box, "%s: no method for '%s'", c->name.c_str(), name->name);
}

} // namespace host

} // namespace pdhost

using pdhost::Kind;

extern "C" quor_class *class_new(const char *name, quor_method constructor, quor_method destructor, quor_int size,
                                 quor_method, int first_code, ...)
{
    auto *c = new quor_class;
    c->name = name != nullptr ? name : "";
    c->constructor = constructor;
    c->destructor = destructor;
    c->size = size;
    c->method_table = {{pdhost::internal_class(Kind::hashtab), nullptr}, c};
    va_list codes;
    va_start(codes, first_code);
    c->constructor_codes = hostbase::type_codes(first_code, codes);
    va_end(codes);
    return c;
}

extern "C" quor_error class_addmethod(quor_class *c, quor_method method, const char *name, ...)
{
    if (c == nullptr || name == nullptr || c->kind != Kind::instance) return QUOR_ERR_INVALID_PTR;
    auto *m = new pdhost::MethodEntry{{pdhost::internal_class(Kind::method), nullptr}, gensym(name), method, {}};
    va_list codes;
    va_start(codes, name);
    const int first = va_arg(codes, int);
    m->codes = hostbase::type_codes(first, codes);
    va_end(codes);
    c->methods.push_back(m);
    pdhost::publish_method(c, m);
    return QUOR_ERR_NONE;
}

// Pd has one name space, its object boxes: the host's "box".
extern "C" quor_error class_register(quor_symbol *name_space, quor_class *c)
{
    if (name_space == nullptr || c == nullptr || c->kind != Kind::instance) return QUOR_ERR_INVALID_PTR;
    if (name_space != gensym("box")) return QUOR_ERR_NOT_FOUND;
    if (c->pd_class != nullptr) return QUOR_ERR_NONE;
    // The constructor takes the creation arguments as a list, or nothing.
    if (!c->constructor_codes.empty() && c->constructor_codes != std::vector<int>{QUOR_ARG_LIST})
        return QUOR_ERR_GENERIC;
    c->pd_class = pdhost::pd::new_class(c->name.c_str(), c);
    if (c->pd_class == nullptr) return QUOR_ERR_GENERIC;
    // The host names a class's multichannel variant "mcs." and the class name.
    const std::string variant = "mcs." + c->name;
    const std::string instead = "use " + c->name + " with one inlet per input";
    pdhost::pd::add_variant(c->pd_class, variant.c_str(), instead.c_str());
    if (c->dsp) pdhost::pd::add_dsp(c->pd_class);
    for (const pdhost::MethodEntry *m : c->methods) pdhost::publish_method(c, m);
    for (const pdhost::Attribute *a : c->attributes) pdhost::pd::add_message(c->pd_class, a->name->name);
    return QUOR_ERR_NONE;
}

extern "C" void class_dspinit(quor_class *c)
{
    if (c == nullptr || c->kind != Kind::instance || c->dsp) return;
    c->dsp = true;
    if (c->pd_class != nullptr) pdhost::pd::add_dsp(c->pd_class);
}

extern "C" void *class_extra_lookup(quor_class *c, quor_symbol *key)
{
    if (c == nullptr || c->kind != Kind::instance || key != gensym("methods")) return nullptr;
    return &c->method_table;
}

extern "C" void *hashtab_lookup(quor_hashtab *t, quor_symbol *key)
{
    auto *table = reinterpret_cast<pdhost::Hashtab *>(t);
    if (table == nullptr || table->header.cls != pdhost::internal_class(Kind::hashtab)) return nullptr;
    return pdhost::find_method(table->owner, key);
}

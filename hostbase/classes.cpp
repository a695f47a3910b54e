// The class registry: classes, their methods and attributes, the host's own
// kinds of object, and messages by name to any of them.
#include "hostbase/classes.h"

#include "hostbase/attributes.h"

namespace hostbase {

namespace {

// The eight unused parameters make up direct_method's signature, through which object_method_imp
// calls it. That call finds the method by way of x's class, so x is an attribute record here.
void *attribute_gettype(void *x, void *, void *, void *, void *, void *, void *, void *, void *)
{
    return as<AttributeObject>(x, Kind::attribute)->type;
}

void *attribute_getname(void *x, void *, void *, void *, void *, void *, void *, void *, void *)
{
    return as<AttributeObject>(x, Kind::attribute)->name;
}

// Changes the record itself, so find_attribute knows the attribute by the new name from then on
// and no longer by the old one. A null name leaves it as it is; the result is null either way.
void *attribute_setname(void *x, void *name, void *, void *, void *, void *, void *, void *, void *)
{
    if (name != nullptr) as<AttributeObject>(x, Kind::attribute)->name = static_cast<quor_symbol *>(name);
    return nullptr;
}

quor_class *new_internal_class(const char *name, Kind kind)
{
    auto *c = new quor_class;
    c->name = name;
    c->kind = kind;
    return c;
}

} // namespace

// C++ initialises each static once even when several threads arrive together, which keeps this
// callable from any thread. The classes are never freed, so object headers can point to them for
// good.
quor_class *internal_class(Kind kind)
{
    // Each built on first use. The attribute class makes method objects
    // while it is built, so each kind has a static of its own.
    switch (kind) {
    case Kind::method: {
        static quor_class *c = new_internal_class("method", Kind::method);
        return c;
    }
    case Kind::hashtab: {
        static quor_class *c = new_internal_class("hashtab", Kind::hashtab);
        return c;
    }
    case Kind::dictionary: {
        static quor_class *c = new_internal_class("dictionary", Kind::dictionary);
        return c;
    }
    case Kind::dsp_chain: {
        static quor_class *c = new_internal_class("dspchain", Kind::dsp_chain);
        return c;
    }
    case Kind::attribute: {
        // The lambda adds the three methods before the static is set, so no caller can get the
        // class with only some of them.
        static quor_class *c = [] {
            quor_class *attribute = new_internal_class("attribute", Kind::attribute);
            add_direct_method(attribute, "gettype", attribute_gettype);
            add_direct_method(attribute, "getname", attribute_getname);
            add_direct_method(attribute, "setname", attribute_setname);
            return attribute;
        }();
        return c;
    }
    case Kind::instance: break;
    }
    // Instances have no shared class: each class of a module is made by class_new.
    return nullptr;
}

// The single code QUOR_ARG_DIRECT is the mark that object_method_imp looks for. method_added is
// not called, so the host is not told of these methods.
void add_direct_method(quor_class *c, const char *name, direct_method m)
{
    c->methods.push_back(new MethodObject{
        {internal_class(Kind::method), nullptr}, gensym(name), reinterpret_cast<quor_method>(m), {QUOR_ARG_DIRECT}});
}

// Searching from the back lets a later method replace an earlier one of the same name while both
// stay in the list. Names are interned, so comparing pointers is enough.
MethodObject *find_method(const quor_class *c, quor_symbol *name)
{
    if (c == nullptr) return nullptr;
    for (auto m = c->methods.rbegin(); m != c->methods.rend(); ++m)
        if ((*m)->name == name) return *m;
    return nullptr;
}

// Searches from the front, so of two attributes with the same name the first one added wins, the
// reverse of find_method.
AttributeObject *find_attribute(const quor_class *c, quor_symbol *name)
{
    if (c == nullptr) return nullptr;
    for (AttributeObject *a : c->attributes)
        if (a->name == name) return a;
    return nullptr;
}

// The value is taken as a copy because the setter gets a pointer through which it may write. A
// setter replaces the field write altogether and must store the value itself. For an empty value
// the setter still runs, with count 0, while write_field does nothing.
void set_attribute_value(void *x, const AttributeObject *a, std::vector<quor_atom> value)
{
    if (a->setter != nullptr)
        reinterpret_cast<attribute_setter>(a->setter)(x, const_cast<AttributeObject *>(a),
                                                      static_cast<quor_int>(value.size()), value.data());
    else
        write_field(x, a->offset, a->type, value);
}

// Without a closing QUOR_ARG_END the loop would read past the arguments passed. When first is
// already the end code, nothing is read from codes and the list is empty. After the call the
// caller may only end its va_list, as its position is then indeterminate.
std::vector<int> type_codes(int first, va_list codes)
{
    std::vector<int> list;
    for (int code = first; code != QUOR_ARG_END; code = va_arg(codes, int)) list.push_back(code);
    return list;
}

} // namespace hostbase

using hostbase::Kind;

extern "C" quor_class *class_new(const char *name, quor_method constructor, quor_method destructor, quor_int size,
                                 quor_method, int first_code, ...)
{
    auto *c = new quor_class;
    c->name = name != nullptr ? name : "";
    c->constructor = constructor;
    c->destructor = destructor;
    c->size = size;
    // The table holds no copy of the methods, only its owner, so a lookup also finds methods added
    // later.
    c->method_table = {{hostbase::internal_class(Kind::hashtab), nullptr}, c};
    va_list codes;
    va_start(codes, first_code);
    c->constructor_codes = hostbase::type_codes(first_code, codes);
    va_end(codes);
    return c;
}

// Refuses the host's own kinds of class, whose methods come only from add_direct_method.
extern "C" quor_error class_addmethod(quor_class *c, quor_method method, const char *name, ...)
{
    if (c == nullptr || name == nullptr || c->kind != Kind::instance) return QUOR_ERR_INVALID_PTR;
    auto *m = new hostbase::MethodObject{{hostbase::internal_class(Kind::method), nullptr}, gensym(name), method, {}};
    va_list codes;
    va_start(codes, name);
    // The first code is itself a variadic argument here, unlike in class_new, so a caller has to
    // pass at least QUOR_ARG_END.
    const int first = va_arg(codes, int);
    m->codes = hostbase::type_codes(first, codes);
    va_end(codes);
    c->methods.push_back(m);
    // Comes last so that the host sees a record that has its codes and is already in the class.
    hostbase::method_added(c, m);
    return QUOR_ERR_NONE;
}

extern "C" void class_dspinit(quor_class *c)
{
    // The flag turns a second call into nothing, so dsp_added runs at most once for a class.
    if (c == nullptr || c->kind != Kind::instance || c->dsp) return;
    c->dsp = true;
    hostbase::dsp_added(c);
}

// "methods" is the only key known. The result points into the class record itself, so it is valid
// as long as the class is and is not the caller's to free.
extern "C" void *class_extra_lookup(quor_class *c, quor_symbol *key)
{
    if (c == nullptr || c->kind != Kind::instance || key != gensym("methods")) return nullptr;
    return &c->method_table;
}

extern "C" void *hashtab_lookup(quor_hashtab *t, quor_symbol *key)
{
    auto *table = hostbase::as<hostbase::Hashtab>(t, Kind::hashtab);
    if (table == nullptr) return nullptr;
    // The result is the MethodObject record, not the function in it.
    return hostbase::find_method(table->owner, key);
}

// The record belongs to no class until class_addattr is given it.
extern "C" void *attr_offset_new(const char *name, quor_symbol *type, quor_int flags, quor_method getter,
                                 quor_method setter, quor_int offset)
{
    return new hostbase::AttributeObject{
        {hostbase::internal_class(Kind::attribute), nullptr}, gensym(name), type, flags, getter, setter, offset};
}

extern "C" quor_error class_addattr(quor_class *c, void *attribute)
{
    auto *a = hostbase::as<hostbase::AttributeObject>(attribute, Kind::attribute);
    if (c == nullptr || c->kind != Kind::instance || a == nullptr) return QUOR_ERR_INVALID_PTR;
    // The pointer is kept, not a copy, so a later "setname" sent to the same object also renames
    // the class's attribute.
    c->attributes.push_back(a);
    hostbase::attribute_added(c, a);
    return QUOR_ERR_NONE;
}

extern "C" void *class_attr_get(quor_class *c, quor_symbol *name)
{
    return hostbase::find_attribute(c, name);
}

// A message by name to the host's own method of any object, instance or not.
extern "C" void *object_method_imp(void *x, quor_symbol *message, void *a1, void *a2, void *a3, void *a4, void *a5,
                                   void *a6, void *a7, void *a8)
{
    if (x == nullptr || message == nullptr) return nullptr;
    // Reads the class through the quor_object at the start of x, so x must point to a record that
    // begins with one.
    const hostbase::MethodObject *m = hostbase::find_method(static_cast<quor_object *>(x)->cls, message);
    // Only methods marked with exactly this one code have direct_method's signature. Calling
    // another one with nine pointers would be undefined, so it counts as not found. A null result
    // may thus mean no such method, or a method that returned null.
    if (m == nullptr || m->codes != std::vector<int>{QUOR_ARG_DIRECT}) return nullptr;
    return reinterpret_cast<hostbase::direct_method>(m->function)(x, a1, a2, a3, a4, a5, a6, a7, a8);
}

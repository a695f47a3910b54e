// Classes: registration by name space, and what the host keeps of a
// registration for its tests. The registry itself is both hosts'
// (hostbase/classes.cpp).
#include "standin/internal.h"
#include "standin/standin.h"

namespace {

// Stores registered classes in a map keyed by the pair of name space symbol and class name symbol,
// and reads them back for tests. class_register writes the map and find_class reads it, both under
// registry_lock. describe_class goes through find_class and then, with the lock released, copies
// the class's records into plain strings and vectors.
std::mutex registry_lock;
std::map<std::pair<quor_symbol *, quor_symbol *>, quor_class *> registry; // (name space, name)

} // namespace

namespace hostbase {

// The stand-in keeps the records and does nothing besides.
void method_added(quor_class *, const MethodObject *)
{
}
void attribute_added(quor_class *, const AttributeObject *)
{
}
void dsp_added(quor_class *)
{
}

} // namespace hostbase

namespace standin {

quor_class *find_class(std::string_view name_space, std::string_view name)
{
    std::lock_guard<std::mutex> guard(registry_lock);
    // The map compares symbol pointers, not text, so both strings must pass through gensym, as the
    // class name does in class_register. The std::string copies supply the closing zero that a
    // string_view need not have.
    auto it = registry.find({gensym(std::string(name_space).c_str()), gensym(std::string(name).c_str())});
    return it == registry.end() ? nullptr : it->second;
}

MethodObject *find_method(const quor_class *c, std::string_view name)
{
    return hostbase::find_method(c, gensym(std::string(name).c_str()));
}

namespace {

std::vector<MetaAttribute> meta_attributes(const void *x)
{
    std::vector<MetaAttribute> meta;
    // A record without a side yields an empty list.
    if (const ObjectSide *s = side(const_cast<void *>(x)))
        for (const OwnAttribute &a : s->attributes)
            meta.push_back({a.name->name, a.type != nullptr ? a.type->name : "", atoms_text(a.value)});
    return meta;
}

} // namespace

std::optional<ClassDescription> describe_class(std::string_view name_space, std::string_view name)
{
    const quor_class *c = find_class(name_space, name);
    if (c == nullptr) return std::nullopt;
    ClassDescription d{c->name, c->size, c->constructor_codes, c->dsp, {}, {}};
    for (const MethodObject *m : c->methods)
        d.methods.push_back({m->name->name, m->codes, m->function, meta_attributes(m)});
    for (const AttributeObject *a : c->attributes)
        d.attributes.push_back({a->name->name, a->type->name, a->flags, a->offset, a->getter != nullptr,
                                a->setter != nullptr, meta_attributes(a)});
    return d;
}

} // namespace standin

extern "C" quor_error class_register(quor_symbol *name_space, quor_class *c)
{
    if (name_space == nullptr || c == nullptr) return QUOR_ERR_INVALID_PTR;
    c->name_space = name_space;
    std::lock_guard<std::mutex> guard(registry_lock);
    // Registering another class under the same pair replaces the pointer; the earlier class is not
    // freed here.
    registry[{name_space, gensym(c->name.c_str())}] = c;
    return QUOR_ERR_NONE;
}

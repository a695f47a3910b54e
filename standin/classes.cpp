// Classes: creation, methods, registration by name space.
#include <cstdarg>

#include "hostbase/classes.h"
#include "standin/internal.h"
#include "standin/standin.h"

namespace {

std::mutex registry_lock;
std::map<std::pair<quor_symbol *, quor_symbol *>, quor_class *> registry; // (name space, name)

} // namespace

namespace standin {

quor_class *find_class(std::string_view name_space, std::string_view name)
{
    std::lock_guard<std::mutex> guard(registry_lock);
    auto it = registry.find({gensym(std::string(name_space).c_str()), gensym(std::string(name).c_str())});
    return it == registry.end() ? nullptr : it->second;
}

MethodObject *find_method(const quor_class *c, std::string_view name)
{
    if (c == nullptr || c->method_table == nullptr) return nullptr;
    auto it = c->method_table->entries.find(gensym(std::string(name).c_str()));
    if (it == c->method_table->entries.end()) return nullptr;
    return as<MethodObject>(it->second, Kind::method);
}

namespace {

std::vector<MetaAttribute> meta_attributes(const void *x)
{
    std::vector<MetaAttribute> meta;
    for (const OwnAttribute &a : side(const_cast<void *>(x))->attributes)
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

extern "C" quor_class *class_new(const char *name, quor_method constructor, quor_method destructor, quor_int size,
                                 quor_method reserved, int first_code, ...)
{
    (void)reserved;
    auto *c = new quor_class;
    c->name = name != nullptr ? name : "";
    c->constructor = constructor;
    c->destructor = destructor;
    c->size = size;
    c->method_table = standin::make_object<standin::Hashtab>(standin::Kind::hashtab);
    va_list codes;
    va_start(codes, first_code);
    c->constructor_codes = hostbase::type_codes(first_code, codes);
    va_end(codes);
    return c;
}

extern "C" quor_error class_addmethod(quor_class *c, quor_method method, const char *name, ...)
{
    if (c == nullptr || name == nullptr) return QUOR_ERR_INVALID_PTR;
    auto *entry = standin::make_object<standin::MethodObject>(standin::Kind::method);
    entry->name = gensym(name);
    entry->function = method;
    va_list codes;
    va_start(codes, name);
    const int first = va_arg(codes, int);
    entry->codes = hostbase::type_codes(first, codes);
    va_end(codes);
    c->methods.push_back(entry);
    c->method_table->entries[entry->name] = &entry->header;
    return QUOR_ERR_NONE;
}

extern "C" quor_error class_register(quor_symbol *name_space, quor_class *c)
{
    if (name_space == nullptr || c == nullptr) return QUOR_ERR_INVALID_PTR;
    c->name_space = name_space;
    std::lock_guard<std::mutex> guard(registry_lock);
    registry[{name_space, gensym(c->name.c_str())}] = c;
    return QUOR_ERR_NONE;
}

extern "C" void class_dspinit(quor_class *c)
{
    if (c != nullptr) c->dsp = true;
}

extern "C" void *class_extra_lookup(quor_class *c, quor_symbol *key)
{
    if (c == nullptr || key != gensym("methods")) return nullptr;
    return c->method_table;
}

extern "C" void *hashtab_lookup(quor_hashtab *t, quor_symbol *key)
{
    auto *table = standin::as<standin::Hashtab>(t, standin::Kind::hashtab);
    if (table == nullptr) return nullptr;
    auto it = table->entries.find(key);
    return it == table->entries.end() ? nullptr : it->second;
}

// Host objects: allocation, release, messages by name, clone, notification.
#include <cstdlib>

#include "standin/internal.h"
#include "standin/standin.h"

namespace standin {
void count_allocation(int delta);
}

namespace {

std::mutex notification_lock;
std::vector<standin::Notification> notification_log;
std::mutex console_lock;
std::vector<standin::ConsoleLine> console_log;

void *attribute_gettype(void *x, void *, void *, void *, void *, void *, void *, void *, void *)
{
    return standin::as<standin::AttributeObject>(x, standin::Kind::attribute)->type;
}

void *attribute_getname(void *x, void *, void *, void *, void *, void *, void *, void *, void *)
{
    return standin::as<standin::AttributeObject>(x, standin::Kind::attribute)->name;
}

void *attribute_setname(void *x, void *name, void *, void *, void *, void *, void *, void *, void *)
{
    if (name != nullptr)
        standin::as<standin::AttributeObject>(x, standin::Kind::attribute)->name = static_cast<quor_symbol *>(name);
    return nullptr;
}

quor_class *new_internal_class(const char *name, standin::Kind kind)
{
    auto *c = new quor_class;
    c->name = name;
    c->kind = kind;
    return c;
}

} // namespace

namespace standin {

void add_direct_method(quor_class *c, const char *name, direct_method m)
{
    if (c->method_table == nullptr) c->method_table = make_object<Hashtab>(Kind::hashtab);
    auto *entry = make_object<MethodObject>(Kind::method);
    entry->name = gensym(name);
    entry->function = reinterpret_cast<quor_method>(m);
    entry->codes = {QUOR_ARG_DIRECT};
    c->methods.push_back(entry);
    c->method_table->entries[entry->name] = &entry->header;
}

quor_class *internal_class(Kind kind)
{
    // Each built on first use. The attribute class makes method and hashtab
    // objects while it is built, so each kind has a static of its own.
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
    return nullptr;
}

ObjectSide *side(void *x)
{
    return x == nullptr ? nullptr : static_cast<ObjectSide *>(static_cast<quor_object *>(x)->host);
}

std::vector<Notification> notifications()
{
    std::lock_guard<std::mutex> guard(notification_lock);
    return notification_log;
}

size_t notification_count(const void *sender, std::string_view message)
{
    std::lock_guard<std::mutex> guard(notification_lock);
    size_t n = 0;
    for (const Notification &e : notification_log)
        if (e.sender == sender && e.message == message) ++n;
    return n;
}

void clear_notifications()
{
    std::lock_guard<std::mutex> guard(notification_lock);
    notification_log.clear();
}

void console_report(void *object, std::string text)
{
    std::lock_guard<std::mutex> guard(console_lock);
    console_log.push_back({object, std::move(text)});
}

std::vector<ConsoleLine> console()
{
    std::lock_guard<std::mutex> guard(console_lock);
    return console_log;
}

void clear_console()
{
    std::lock_guard<std::mutex> guard(console_lock);
    console_log.clear();
}

} // namespace standin

using standin::Kind;

extern "C" void *object_alloc(quor_class *c)
{
    if (c == nullptr || c->size < static_cast<quor_int>(sizeof(quor_object))) return nullptr;
    if (!standin::allocation_allowed()) return nullptr;
    void *x = std::calloc(1, static_cast<size_t>(c->size));
    if (x == nullptr) return nullptr;
    auto *header = static_cast<quor_object *>(x);
    header->cls = c;
    header->host = new standin::ObjectSide{};
    standin::count_allocation(1);
    return x;
}

extern "C" void object_free(void *x)
{
    if (x == nullptr) return;
    auto *header = static_cast<quor_object *>(x);
    quor_class *c = header->cls;
    switch (c->kind) {
    case Kind::instance:
        if (c->destructor != nullptr) reinterpret_cast<quor_destructor>(c->destructor)(x);
        delete standin::side(x);
        std::free(x);
        standin::count_allocation(-1);
        return;
    case Kind::dictionary: standin::free_dictionary(standin::as<standin::Dictionary>(x, Kind::dictionary)); return;
    case Kind::method:
        delete standin::side(x);
        delete standin::as<standin::MethodObject>(x, Kind::method);
        return;
    case Kind::attribute:
        delete standin::side(x);
        delete standin::as<standin::AttributeObject>(x, Kind::attribute);
        return;
    case Kind::hashtab:
        delete standin::side(x);
        delete standin::as<standin::Hashtab>(x, Kind::hashtab);
        return;
    case Kind::dsp_chain: return; // owned by its DspChain
    }
}

extern "C" void *outlet_new(void *x, const char *type)
{
    standin::ObjectSide *s = standin::side(x);
    if (s == nullptr) return nullptr;
    s->outlets.emplace_back(type != nullptr ? type : "");
    return &s->outlets.back();
}

extern "C" quor_error object_notify(void *x, quor_symbol *message, void *data)
{
    (void)data;
    if (x == nullptr || message == nullptr) return QUOR_ERR_INVALID_PTR;
    std::lock_guard<std::mutex> guard(notification_lock);
    notification_log.push_back({x, message->name});
    return QUOR_ERR_NONE;
}

extern "C" void *object_method_imp(void *x, quor_symbol *message, void *a1, void *a2, void *a3, void *a4, void *a5,
                                   void *a6, void *a7, void *a8)
{
    if (x == nullptr || message == nullptr) return nullptr;
    quor_class *c = static_cast<quor_object *>(x)->cls;
    if (c == nullptr || c->method_table == nullptr) return nullptr;
    auto it = c->method_table->entries.find(message);
    if (it == c->method_table->entries.end()) return nullptr;
    auto *m = standin::as<standin::MethodObject>(it->second, Kind::method);
    if (m->codes != std::vector<int>{QUOR_ARG_DIRECT}) return nullptr;
    return reinterpret_cast<standin::direct_method>(m->function)(x, a1, a2, a3, a4, a5, a6, a7, a8);
}

extern "C" void *object_clone(void *x)
{
    if (x == nullptr) return nullptr;
    standin::HostObject *copy = nullptr;
    switch (static_cast<quor_object *>(x)->cls->kind) {
    case Kind::attribute:
        copy = new standin::AttributeObject(*standin::as<standin::AttributeObject>(x, Kind::attribute));
        break;
    case Kind::method: copy = new standin::MethodObject(*standin::as<standin::MethodObject>(x, Kind::method)); break;
    default: return nullptr; // instances, dictionaries and chains are not cloned
    }
    copy->header.host = new standin::ObjectSide(*standin::side(x));
    return copy;
}

extern "C" quor_error object_addattr_parse(void *x, const char *name, quor_symbol *type, quor_int flags,
                                           const char *text)
{
    (void)flags;
    standin::ObjectSide *s = standin::side(x);
    if (s == nullptr || name == nullptr) return QUOR_ERR_INVALID_PTR;
    std::vector<quor_atom> value = standin::coerce_atoms(standin::parse_atoms(text ? text : ""), type);
    for (standin::OwnAttribute &a : s->attributes) {
        if (a.name == gensym(name)) {
            a.type = type;
            a.value = value;
            return QUOR_ERR_NONE;
        }
    }
    s->attributes.push_back({gensym(name), type, value});
    return QUOR_ERR_NONE;
}

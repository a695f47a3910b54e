// Host objects: allocation, release, clone, notification, the console.
#include <cstdlib>

#include "standin/internal.h"
#include "standin/standin.h"

namespace standin {
// Creates, copies and releases host objects, and records notifications and console lines for
// tests. Every object starts with a quor_object header whose host field leads to its side, where
// its own attributes and outlets are kept. object_free chooses the way to release an object by the
// kind of its class. The two logs are global, each behind its own mutex, and readers get copies.
void count_allocation(int delta);
}

namespace {

std::mutex notification_lock;
std::vector<standin::Notification> notification_log;
std::mutex console_lock;
std::vector<standin::ConsoleLine> console_log;

} // namespace

namespace standin {

ObjectSide *side(void *x)
{
    return x == nullptr ? nullptr : static_cast<ObjectSide *>(static_cast<quor_object *>(x)->host);
}

ObjectSide &own_side(void *x)
{
    auto *header = static_cast<quor_object *>(x);
    // Makes the side on first use, so that a method or attribute record carries one only once it
    // has attributes of its own.
    if (header->host == nullptr) header->host = new ObjectSide{};
    return *static_cast<ObjectSide *>(header->host);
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
    // Senders are compared by address and never dereferenced, so counting also works for a sender
    // that has been freed.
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
    // A class too small to hold the header is refused, because the header is written into the
    // record below.
    if (c == nullptr || c->size < static_cast<quor_int>(sizeof(quor_object))) return nullptr;
    if (!standin::allocation_allowed()) return nullptr;
    // The record starts as zeros. No constructor runs here; the caller fills in what follows the
    // header.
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
        // The destructor runs while the record and its side are still intact; the side goes next,
        // because its address is stored in the record.
        if (c->destructor != nullptr) reinterpret_cast<quor_destructor>(c->destructor)(x);
        delete standin::side(x);
        std::free(x);
        standin::count_allocation(-1);
        return;
    // free_dictionary deletes the side itself, so it must not be deleted here as well.
    case Kind::dictionary: standin::free_dictionary(standin::as<standin::Dictionary>(x, Kind::dictionary)); return;
    case Kind::method:
        delete standin::side(x);
        delete standin::as<standin::MethodObject>(x, Kind::method);
        return;
    case Kind::attribute:
        delete standin::side(x);
        delete standin::as<standin::AttributeObject>(x, Kind::attribute);
        return;
    case Kind::hashtab: return;   // owned by its class
    case Kind::dsp_chain: return; // owned by its DspChain
    }
}

extern "C" void *outlet_new(void *x, const char *type)
{
    standin::ObjectSide *s = standin::side(x);
    if (s == nullptr) return nullptr;
    // A null type is recorded as an empty string.
    s->outlets.emplace_back(type != nullptr ? type : "");
    return &s->outlets.back();
}

extern "C" quor_error object_notify(void *x, quor_symbol *message, void *data)
{
    (void)data;
    if (x == nullptr || message == nullptr) return QUOR_ERR_INVALID_PTR;
    std::lock_guard<std::mutex> guard(notification_lock);
    // The message text is copied into the log; data is ignored.
    notification_log.push_back({x, message->name});
    return QUOR_ERR_NONE;
}

extern "C" void *object_clone(void *x)
{
    quor_object *copy = nullptr;
    if (auto *a = standin::as<standin::AttributeObject>(x, Kind::attribute))
        copy = &(new standin::AttributeObject(*a))->header;
    else if (auto *m = standin::as<standin::MethodObject>(x, Kind::method))
        copy = &(new standin::MethodObject(*m))->header;
    else
        return nullptr; // instances, dictionaries and chains are not cloned
    // The copied header still points at the original's side. Giving the copy its own keeps
    // object_free from deleting one side twice, and lets attributes be added to either without
    // changing the other. Without a side, both stay null.
    if (const standin::ObjectSide *s = standin::side(x)) copy->host = new standin::ObjectSide(*s);
    return copy;
}

extern "C" quor_error object_addattr_parse(void *x, const char *name, quor_symbol *type, quor_int flags,
                                           const char *text)
{
    (void)flags;
    if (x == nullptr || name == nullptr) return QUOR_ERR_INVALID_PTR;
    standin::ObjectSide &s = standin::own_side(x);
    std::vector<quor_atom> value = standin::coerce_atoms(standin::parse_atoms(text ? text : ""), type);
    for (standin::OwnAttribute &a : s.attributes) {
        // Symbols are compared by pointer. Adding a name again replaces its type and value in
        // place, so the order of first addition holds and no name appears twice.
        if (a.name == gensym(name)) {
            a.type = type;
            a.value = value;
            return QUOR_ERR_NONE;
        }
    }
    s.attributes.push_back({gensym(name), type, value});
    return QUOR_ERR_NONE;
}

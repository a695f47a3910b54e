// Host objects: instances as Pd boxes, their creation and release, clones,
// notification.
#include <cstdint>
#include <new>

#include "pdhost/internal.h"

namespace pdhost {

namespace {

// The record being built: object_alloc sets it, so that a constructor that
// gives up without releasing its record still has its box freed.
void *constructing;

} // namespace

ObjectSide *side(const void *x)
{
    if (x == nullptr) return nullptr;
    auto *header = static_cast<const quor_object *>(x);
    if (header->cls == nullptr || header->cls->kind != Kind::instance) return nullptr;
    return static_cast<ObjectSide *>(header->host);
}

namespace host {

void *construct(void *host, void *name, int argc, const Arg *argv)
{
    auto *c = static_cast<quor_class *>(host);
    std::vector<quor_atom> atoms = atoms_of(argc, argv);
    constructing = nullptr;
    void *record = nullptr;
    if (c->constructor_codes.empty())
        record = reinterpret_cast<void *(*)()>(c->constructor)();
    else
        record = reinterpret_cast<quor_list_constructor>(c->constructor)(
            static_cast<quor_symbol *>(name), static_cast<quor_int>(atoms.size()), atoms.data());
    void *left = constructing;
    constructing = nullptr;
    if (record == nullptr) {
        if (ObjectSide *s = side(left)) {
            s->abandoned = true;
            pd::free_box(s->box);
        }
        return nullptr;
    }
    report_creation(record, atoms);
    return side(record)->box;
}

void destroy(void *record)
{
    auto *header = static_cast<quor_object *>(record);
    quor_class *c = header->cls;
    ObjectSide *s = side(record);
    if (!s->abandoned && c->destructor != nullptr) reinterpret_cast<quor_destructor>(c->destructor)(record);
    if (record == constructing) constructing = nullptr;
    pd::free_bytes(s, sizeof(ObjectSide));
    pd::free_bytes(record, static_cast<size_t>(c->size));
}

} // namespace host

} // namespace pdhost

using hostbase::Kind;

// The record comes from Pd's allocator and rides on a Pd box of its class;
// only registered classes have boxes.
extern "C" void *object_alloc(quor_class *c)
{
    if (c == nullptr || c->kind != Kind::instance || c->host == nullptr ||
        c->size < static_cast<quor_int>(sizeof(quor_object)))
        return nullptr;
    void *record = pdhost::pd::bytes(static_cast<size_t>(c->size));
    if (record == nullptr) return nullptr;
    void *side = pdhost::pd::bytes(sizeof(pdhost::ObjectSide));
    if (side == nullptr) {
        pdhost::pd::free_bytes(record, static_cast<size_t>(c->size));
        return nullptr;
    }
    auto *s = new (side) pdhost::ObjectSide{};
    auto *header = static_cast<quor_object *>(record);
    header->cls = c;
    header->host = s;
    s->box = pdhost::pd::new_box(c->host, record);
    pdhost::constructing = record;
    return record;
}

// Frees the box of a record under construction, which runs the destructor
// and releases the record. A box in a patch belongs to the patch, which
// frees it when the box is deleted: for such a box this does nothing.
extern "C" void object_free(void *x)
{
    pdhost::ObjectSide *side = pdhost::side(x);
    if (side != nullptr && x == pdhost::constructing) pdhost::pd::free_box(side->box);
}

extern "C" void *outlet_new(void *x, const char *type)
{
    pdhost::ObjectSide *side = pdhost::side(x);
    return side != nullptr ? pdhost::pd::add_outlet(side->box, type) : nullptr;
}

// Nothing in Pd listens to a box's notifications: there is no one to tell.
extern "C" quor_error object_notify(void *x, quor_symbol *message, void *)
{
    if (x == nullptr || message == nullptr) return QUOR_ERR_INVALID_PTR;
    return QUOR_ERR_NONE;
}

extern "C" void *object_clone(void *x)
{
    if (x == nullptr) return nullptr;
    if (auto *a = hostbase::as<hostbase::AttributeObject>(x, Kind::attribute)) return new hostbase::AttributeObject(*a);
    if (auto *m = hostbase::as<hostbase::MethodObject>(x, Kind::method)) return new hostbase::MethodObject(*m);
    return nullptr; // instances, tables and the chain are not cloned
}

// Pd has no use for an object's own attributes (such as "undocumented" on a
// method): they are accepted and not kept.
extern "C" quor_error object_addattr_parse(void *x, const char *name, quor_symbol *, quor_int, const char *)
{
    if (x == nullptr || name == nullptr) return QUOR_ERR_INVALID_PTR;
    return QUOR_ERR_NONE;
}

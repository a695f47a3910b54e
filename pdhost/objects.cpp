// Host objects: instances as Pd boxes, their creation and release, messages
// by name, clones, notification.
#include <cstdint>
#include <new>

#include "pdhost/internal.h"

namespace pdhost {

namespace {

// The record being built: object_alloc sets it, so that a constructor that
// gives up without releasing its record still has its box freed.
void *constructing;

using direct_method = void *(*)(void *x, void *a1, void *a2, void *a3, void *a4, void *a5, void *a6, void *a7,
                                void *a8);

} // namespace

Side *side_of(const void *x)
{
    if (x == nullptr) return nullptr;
    auto *header = static_cast<const quor_object *>(x);
    if (header->cls == nullptr || header->cls->kind != Kind::instance) return nullptr;
    return static_cast<Side *>(header->host);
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
        if (Side *side = side_of(left)) {
            side->abandoned = true;
            pd::free_box(side->box);
        }
        return nullptr;
    }
    report_creation(record, atoms);
    return side_of(record)->box;
}

void destroy(void *record)
{
    auto *header = static_cast<quor_object *>(record);
    quor_class *c = header->cls;
    Side *side = side_of(record);
    if (!side->abandoned && c->destructor != nullptr) reinterpret_cast<quor_destructor>(c->destructor)(record);
    if (record == constructing) constructing = nullptr;
    pd::free_bytes(side, sizeof(Side));
    pd::free_bytes(record, static_cast<size_t>(c->size));
}

} // namespace host

} // namespace pdhost

using pdhost::Kind;

// The record comes from Pd's allocator and rides on a Pd box of its class;
// only registered classes have boxes.
extern "C" void *object_alloc(quor_class *c)
{
    if (c == nullptr || c->kind != Kind::instance || c->pd_class == nullptr ||
        c->size < static_cast<quor_int>(sizeof(quor_object)))
        return nullptr;
    void *record = pdhost::pd::bytes(static_cast<size_t>(c->size));
    if (record == nullptr) return nullptr;
    void *side = pdhost::pd::bytes(sizeof(pdhost::Side));
    if (side == nullptr) {
        pdhost::pd::free_bytes(record, static_cast<size_t>(c->size));
        return nullptr;
    }
    auto *s = new (side) pdhost::Side{};
    auto *header = static_cast<quor_object *>(record);
    header->cls = c;
    header->host = s;
    s->box = pdhost::pd::new_box(c->pd_class, record);
    pdhost::constructing = record;
    return record;
}

// Frees the box of a record under construction, which runs the destructor
// and releases the record. A box in a patch belongs to the patch, which
// frees it when the box is deleted: for such a box this does nothing.
extern "C" void object_free(void *x)
{
    pdhost::Side *side = pdhost::side_of(x);
    if (side != nullptr && x == pdhost::constructing) pdhost::pd::free_box(side->box);
}

extern "C" void *outlet_new(void *x, const char *type)
{
    pdhost::Side *side = pdhost::side_of(x);
    return side != nullptr ? pdhost::pd::add_outlet(side->box, type) : nullptr;
}

// Nothing in Pd listens to a box's notifications: there is no one to tell.
extern "C" quor_error object_notify(void *x, quor_symbol *message, void *)
{
    if (x == nullptr || message == nullptr) return QUOR_ERR_INVALID_PTR;
    return QUOR_ERR_NONE;
}

extern "C" void *object_method_imp(void *x, quor_symbol *message, void *a1, void *a2, void *a3, void *a4, void *a5,
                                   void *a6, void *a7, void *a8)
{
    if (x == nullptr || message == nullptr) return nullptr;
    quor_class *c = static_cast<quor_object *>(x)->cls;
    if (c == nullptr) return nullptr;
    switch (c->kind) {
    case Kind::attribute: {
        auto *a = static_cast<pdhost::Attribute *>(x);
        if (message == gensym("gettype")) return a->type;
        if (message == gensym("getname")) return a->name;
        if (message == gensym("setname") && a1 != nullptr) a->name = static_cast<quor_symbol *>(a1);
        return nullptr;
    }
    case Kind::chain: {
        // The channels Pd gives the inlet in the chain being built: one
        // unless the inlet takes multichannel signals.
        if (message != gensym("getnuminputchannels")) return nullptr;
        const pdhost::Side *side = pdhost::side_of(a1);
        const auto inlet = reinterpret_cast<intptr_t>(a2);
        intptr_t channels = 1;
        if (side != nullptr && side->building && side->channels != nullptr && inlet >= 0 &&
            inlet < side->channel_inlets)
            channels = side->channels[inlet];
        return reinterpret_cast<void *>(channels);
    }
    case Kind::instance: {
        const pdhost::MethodEntry *m = pdhost::find_method(c, message);
        if (m == nullptr || m->codes != std::vector<int>{QUOR_ARG_DIRECT}) return nullptr;
        return reinterpret_cast<pdhost::direct_method>(m->function)(x, a1, a2, a3, a4, a5, a6, a7, a8);
    }
    case Kind::method:
    case Kind::hashtab: break;
    }
    return nullptr;
}

extern "C" void *object_clone(void *x)
{
    if (x == nullptr) return nullptr;
    quor_class *c = static_cast<quor_object *>(x)->cls;
    if (c == pdhost::internal_class(Kind::attribute))
        return new pdhost::Attribute(*static_cast<pdhost::Attribute *>(x));
    if (c == pdhost::internal_class(Kind::method))
        return new pdhost::MethodEntry(*static_cast<pdhost::MethodEntry *>(x));
    return nullptr; // instances, tables and the chain are not cloned
}

// Pd has no use for an object's own attributes (such as "undocumented" on a
// method): they are accepted and not kept.
extern "C" quor_error object_addattr_parse(void *x, const char *name, quor_symbol *, quor_int, const char *)
{
    if (x == nullptr || name == nullptr) return QUOR_ERR_INVALID_PTR;
    return QUOR_ERR_NONE;
}

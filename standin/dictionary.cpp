// Dictionaries that keep insertion order.
#include "standin/internal.h"
#include "standin/standin.h"

using standin::Dictionary;
using standin::Kind;

namespace {

// Keeps keyed atom lists in a vector, so that entries read back in the order their keys were first
// added. The append calls build an atom vector and hand it to append, which replaces or adds an
// entry; the get calls find the key by symbol pointer in a linear search. A stored object atom
// belongs to the dictionary, which frees it when its key is overwritten or the dictionary itself
// is released. Nothing here takes a lock.
const standin::DictionaryEntry *find(const Dictionary *d, quor_symbol *key)
{
    for (const standin::DictionaryEntry &e : d->entries)
        if (e.key == key) return &e;
    return nullptr;
}

quor_error append(quor_dictionary *d, quor_symbol *key, std::vector<quor_atom> atoms)
{
    Dictionary *dict = standin::as<Dictionary>(d, Kind::dictionary);
    if (dict == nullptr || key == nullptr) return QUOR_ERR_INVALID_PTR;
    for (standin::DictionaryEntry &e : dict->entries) {
        // A known key keeps its place: after writing a, b, a the entries are a, b, with a holding
        // the newer atoms. Objects among the old atoms are freed first, because the dictionary
        // loses track of them with the assignment.
        if (e.key == key) {
            for (quor_atom &old : e.atoms)
                if (old.type == QUOR_ATOM_OBJECT) object_free(old.w.o);
            e.atoms = std::move(atoms);
            return QUOR_ERR_NONE;
        }
    }
    dict->entries.push_back({key, std::move(atoms)});
    return QUOR_ERR_NONE;
}

} // namespace

namespace standin {

void free_dictionary(Dictionary *d)
{
    if (d == nullptr) return;
    // A nested dictionary is released through object_free, which calls back into this function.
    for (DictionaryEntry &e : d->entries)
        for (quor_atom &a : e.atoms)
            if (a.type == QUOR_ATOM_OBJECT) object_free(a.w.o);
    // The side must go first, since side reads its address from the header in d.
    delete side(d);
    delete d;
}

std::optional<std::vector<DictionaryItem>> dictionary_items(const void *d)
{
    const Dictionary *dict = as<Dictionary>(d, Kind::dictionary);
    if (dict == nullptr) return std::nullopt;
    std::vector<DictionaryItem> items;
    for (const DictionaryEntry &e : dict->entries) items.push_back({e.key->name, e.atoms});
    return items;
}

} // namespace standin

extern "C" quor_dictionary *dictionary_new(void)
{
    return reinterpret_cast<quor_dictionary *>(standin::make_object<Dictionary>(Kind::dictionary));
}

extern "C" quor_error dictionary_appendlong(quor_dictionary *d, quor_symbol *key, quor_int value)
{
    return append(d, key, {standin::make_int(value)});
}

extern "C" quor_error dictionary_appendfloat(quor_dictionary *d, quor_symbol *key, double value)
{
    return append(d, key, {standin::make_float(value)});
}

extern "C" quor_error dictionary_appendatoms(quor_dictionary *d, quor_symbol *key, quor_int count,
                                             const quor_atom *atoms)
{
    // A null pointer is accepted with a count of 0 and stores the key with no atoms.
    if (count < 0 || (count > 0 && atoms == nullptr)) return QUOR_ERR_INVALID_PTR;
    return append(d, key, std::vector<quor_atom>(atoms, atoms + count));
}

extern "C" quor_error dictionary_getatoms(const quor_dictionary *d, quor_symbol *key, quor_int *count,
                                          quor_atom **atoms)
{
    const Dictionary *dict = standin::as<Dictionary>(d, Kind::dictionary);
    if (dict == nullptr || count == nullptr || atoms == nullptr) return QUOR_ERR_INVALID_PTR;
    // The caller gets a pointer into the entry, not a copy. It holds until the same key is written
    // again or the dictionary is freed.
    const standin::DictionaryEntry *e = find(dict, key);
    if (e == nullptr) return QUOR_ERR_NOT_FOUND;
    *count = static_cast<quor_int>(e->atoms.size());
    *atoms = const_cast<quor_atom *>(e->atoms.data());
    return QUOR_ERR_NONE;
}

extern "C" quor_error dictionary_getlong(const quor_dictionary *d, quor_symbol *key, quor_int *value)
{
    const Dictionary *dict = standin::as<Dictionary>(d, Kind::dictionary);
    if (dict == nullptr || value == nullptr) return QUOR_ERR_INVALID_PTR;
    const standin::DictionaryEntry *e = find(dict, key);
    // Only the first atom is read. Unlike in dictionary_getatoms, a key stored without atoms
    // counts as not found, since front needs an element.
    if (e == nullptr || e->atoms.empty()) return QUOR_ERR_NOT_FOUND;
    *value = atom_getlong(&e->atoms.front());
    return QUOR_ERR_NONE;
}

extern "C" quor_error dictionary_getfloat(const quor_dictionary *d, quor_symbol *key, double *value)
{
    const Dictionary *dict = standin::as<Dictionary>(d, Kind::dictionary);
    if (dict == nullptr || value == nullptr) return QUOR_ERR_INVALID_PTR;
    const standin::DictionaryEntry *e = find(dict, key);
    if (e == nullptr || e->atoms.empty()) return QUOR_ERR_NOT_FOUND;
    *value = atom_getfloat(&e->atoms.front());
    return QUOR_ERR_NONE;
}

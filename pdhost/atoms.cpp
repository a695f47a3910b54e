// Atoms, and atoms from Pd's message arguments.
#include "pdhost/internal.h"

namespace pdhost {

quor_int to_integer(double value)
{
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
    return static_cast<quor_int>(value);
}

std::vector<quor_atom> atoms_of(int argc, const Arg *argv)
{
    std::vector<quor_atom> atoms(static_cast<size_t>(argc < 0 ? 0 : argc), quor_atom{});
    for (size_t i = 0; i < atoms.size(); ++i) {
        if (argv[i].type == Arg::number) {
            atoms[i].type = QUOR_ATOM_FLOAT;
            atoms[i].w.f = argv[i].f;
        } else if (argv[i].type == Arg::symbol) {
            atoms[i].type = QUOR_ATOM_SYMBOL;
            atoms[i].w.s = static_cast<quor_symbol *>(argv[i].s);
        }
    }
    return atoms;
}

} // namespace pdhost

extern "C" quor_int atom_getlong(const quor_atom *a)
{
    if (a == nullptr) return 0;
    switch (a->type) {
    case QUOR_ATOM_INT: return a->w.i;
    case QUOR_ATOM_FLOAT: return pdhost::to_integer(a->w.f);
    default: return 0;
    }
}

extern "C" double atom_getfloat(const quor_atom *a)
{
    if (a == nullptr) return 0.0;
    switch (a->type) {
    case QUOR_ATOM_INT: return static_cast<double>(a->w.i);
    case QUOR_ATOM_FLOAT: return a->w.f;
    default: return 0.0;
    }
}

extern "C" void *atom_getobj(const quor_atom *a)
{
    if (a == nullptr || a->type != QUOR_ATOM_OBJECT) return nullptr;
    return a->w.o;
}

extern "C" quor_error atom_setobj(quor_atom *a, void *o)
{
    if (a == nullptr) return QUOR_ERR_INVALID_PTR;
    a->type = QUOR_ATOM_OBJECT;
    a->w.o = o;
    return QUOR_ERR_NONE;
}

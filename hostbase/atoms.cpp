// Atoms: the boundary's atom operations and the atoms both hosts make.
#include "hostbase/atoms.h"

#include <cstdio>

namespace hostbase {

// Truncation drops the fraction on either side of zero: 2.9 gives 2 and -2.9 gives -2.
quor_int to_integer(double value)
{
    // The test comes before the cast because converting a double outside the integer's range is
    // undefined in C++. It is written as a negated "inside" test so that NaN, for which every
    // comparison is false, also ends in 0.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
    return static_cast<quor_int>(value);
}

quor_atom make_int(quor_int value)
{
    quor_atom a{};
    a.type = QUOR_ATOM_INT;
    a.w.i = value;
    return a;
}

quor_atom make_float(double value)
{
    quor_atom a{};
    a.type = QUOR_ATOM_FLOAT;
    a.w.f = value;
    return a;
}

quor_atom make_symbol(quor_symbol *value)
{
    quor_atom a{};
    a.type = QUOR_ATOM_SYMBOL;
    a.w.s = value;
    return a;
}

// Goes through atom_setobj so that type and pointer are set together in one place. Its result can
// be dropped, as the address of a local is never null.
quor_atom make_object_atom(void *value)
{
    quor_atom a{};
    atom_setobj(&a, value);
    return a;
}

std::string atoms_text(const std::vector<quor_atom> &atoms)
{
    std::string text;
    // Long enough for both formats: a 64-bit integer takes at most 20 characters and a double with
    // 17 digits at most 24, each plus the closing zero.
    char number[32];
    for (const quor_atom &a : atoms) {
        if (!text.empty()) text += ' ';
        switch (a.type) {
        case QUOR_ATOM_INT:
            std::snprintf(number, sizeof number, "%lld", static_cast<long long>(a.w.i));
            text += number;
            break;
        case QUOR_ATOM_FLOAT:
            // 17 significant digits tell any two doubles apart, at the price of texts such as
            // 0.10000000000000001 for 0.1. A float without fraction shows no point: 2.0 prints as
            // "2", just like the integer.
            std::snprintf(number, sizeof number, "%.17g", a.w.f);
            text += number;
            break;
        case QUOR_ATOM_SYMBOL: text += a.w.s != nullptr ? a.w.s->name : ""; break;
        default: text += "<object>"; break;
        }
    }
    return text;
}

} // namespace hostbase

// A symbol, an object and null all read as 0, so a caller that must tell them from a real 0 has to
// look at the type first.
extern "C" quor_int atom_getlong(const quor_atom *a)
{
    if (a == nullptr) return 0;
    switch (a->type) {
    case QUOR_ATOM_INT: return a->w.i;
    case QUOR_ATOM_FLOAT: return hostbase::to_integer(a->w.f);
    default: return 0;
    }
}

extern "C" double atom_getfloat(const quor_atom *a)
{
    if (a == nullptr) return 0.0;
    switch (a->type) {
    // Integers beyond 2^53 in size may be rounded here, as a double has 53 significant bits.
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

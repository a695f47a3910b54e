// Atoms from Pd's message arguments.
#include "hostbase/atoms.h"
#include "pdhost/internal.h"

namespace pdhost {

// A negative argc gives an empty vector. An argument that is neither number nor symbol keeps its
// value-initialized atom, so every atom stays at its argument's index.
std::vector<quor_atom> atoms_of(int argc, const Arg *argv)
{
    std::vector<quor_atom> atoms(static_cast<size_t>(argc < 0 ? 0 : argc), quor_atom{});
    for (size_t i = 0; i < atoms.size(); ++i) {
        if (argv[i].type == Arg::number)
            atoms[i] = hostbase::make_float(argv[i].f);
        else if (argv[i].type == Arg::symbol)
            atoms[i] = hostbase::make_symbol(static_cast<quor_symbol *>(argv[i].s));
    }
    return atoms;
}

} // namespace pdhost

// Atoms as both hosts make, convert and show them.
#pragma once

#include <string>
#include <vector>

#include "host/atom.h"

namespace hostbase {

// The number as a host integer: truncated toward zero, 0 for NaN and for
// what does not fit. [thread-safe]
quor_int to_integer(double value);

// One atom of each kind. [thread-safe]
quor_atom make_int(quor_int value);
quor_atom make_float(double value);
quor_atom make_symbol(quor_symbol *value);
quor_atom make_object_atom(void *value);

// Atoms as text: integers in decimal, floats with 17 significant digits,
// symbols by name, objects as "<object>", separated by blanks. [thread-safe]
std::string atoms_text(const std::vector<quor_atom> &atoms);

} // namespace hostbase

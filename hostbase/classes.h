// Classes: what the hosts read of a class's registration calls.
#pragma once

#include <cstdarg>
#include <vector>

namespace hostbase {

// The argument-type codes first and those that codes holds after it, up to
// the closing QUOR_ARG_END, which is left out. [message-thread]
std::vector<int> type_codes(int first, va_list codes);

} // namespace hostbase

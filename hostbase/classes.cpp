// Classes: the argument-type codes of constructors and methods.
#include "hostbase/classes.h"

#include "host/class.h"

namespace hostbase {

std::vector<int> type_codes(int first, va_list codes)
{
    std::vector<int> list;
    for (int code = first; code != QUOR_ARG_END; code = va_arg(codes, int)) list.push_back(code);
    return list;
}

} // namespace hostbase

// Loading a module into Pd.
#include "pdhost/pdhost.h"

#include "pdhost/pd.h"

namespace pdhost {

void load(void (*entry)(void *reserved))
{
    if (pd::resolve()) entry(nullptr);
}

} // namespace pdhost

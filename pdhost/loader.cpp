// Loading a module into Pd.
#include "pdhost/pdhost.h"

#include "pdhost/pd.h"

namespace pdhost {

// An external may have several setup routines (one per name Pd can load it
// by): the module's entry runs once.
void load_module(void (*entry)(void *reserved))
{
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    if (pd::resolve()) entry(nullptr);
}

} // namespace pdhost

// lanepick~ as a Pure Data external: Pd's setup routines for the file names
// lanepick~ and mcs.lanepick~ (Pd's names for the setup of "lanepick~" and of
// "mcs.lanepick~") run the module's entry on the Pd bridge, which registers
// both, and tell the bridge what numbers a box reads. Pd loads one file: once
// either name is known, so is the other.
#include "pd/forms.h"
#include "pdhost/pdhost.h"

extern "C" void ext_main(void *reserved);

namespace {

void setup()
{
    pdhost::load_module(ext_main);
    pdhost::describe("lanepick~", lanepick_forms::creation, {lanepick_forms::set});
}

} // namespace

extern "C" PDHOST_SETUP void lanepick_tilde_setup(void)
{
    setup();
}

extern "C" PDHOST_SETUP void setup_mcs0x2elanepick_tilde(void)
{
    setup();
}

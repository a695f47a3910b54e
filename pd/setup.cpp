// lanepick~ as a Pure Data external: Pd's setup routine for lanepick~
// (Pd's name for the setup of "lanepick~") runs the module's entry on the
// Pd bridge, and tells the bridge what numbers a box reads.
#include "pd/forms.h"
#include "pdhost/pdhost.h"

extern "C" void ext_main(void *reserved);

extern "C" PDHOST_SETUP void lanepick_tilde_setup(void)
{
    pdhost::load(ext_main);
    pdhost::describe("lanepick~", lanepick_forms::creation, {lanepick_forms::set});
}

// lanepick~ as a Pure Data external: Pd's setup routines for the file names
// lanepick~ and mcs.lanepick~ (Pd's names for the setup of "lanepick~" and of
// "mcs.lanepick~") run the module's entry on the Pd bridge, which registers
// both. Pd loads one file: once either name is known, so is the other.
#include "pdhost/pdhost.h"

extern "C" void ext_main(void *reserved);

extern "C" __attribute__((visibility("default"))) void lanepick_tilde_setup(void)
{
    pdhost::load(ext_main);
}

extern "C" __attribute__((visibility("default"))) void setup_mcs0x2elanepick_tilde(void)
{
    pdhost::load(ext_main);
}

// The Pd bridge as a Pd external's setup routine uses it: an implementation
// of the host boundary on Pd's API, for a module that knows only the boundary.
#pragma once

namespace pdhost {

// Runs the module's entry, which registers its classes with Pd through the
// host boundary. Called from the external's Pd setup routines; the entry
// runs at the first call only.
// [message-thread]
void load(void (*entry)(void *reserved));

} // namespace pdhost

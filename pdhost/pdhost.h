// The Pd bridge as a Pd external's setup routine uses it: an implementation
// of the host boundary on Pd's API, for a module that knows only the boundary.
#pragma once

#include <vector>

#include "hostbase/arguments.h"

// Marks an external's Pd setup routine, the one name it exports: on Windows
// a DLL that exports anything by name exports only what is marked.
#if defined(_WIN32)
#define PDHOST_SETUP __declspec(dllexport)
#else
#define PDHOST_SETUP __attribute__((visibility("default")))
#endif

namespace pdhost {

// Runs the module's entry, which registers its classes with Pd through the
// host boundary. Called from the external's Pd setup routines; the entry
// runs at the first call only.
// [message-thread]
void load_module(void (*entry)(void *reserved));

// The numbers that the registered class class_name reads from its creation
// arguments and from the list messages named in messages, so that Pd's
// console says, for each box, what of them it ignored or read as other than
// typed. The forms are kept, their texts not copied: those must last as long
// as the external.
// [message-thread]
void describe(const char *class_name, const hostbase::NumberList &creation,
              const std::vector<hostbase::NumberList> &messages);

} // namespace pdhost

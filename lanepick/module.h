// The module entry and the instance lifecycle: what the host calls to load
// the module and to create and destroy boxes, and the globals set on load.
#pragma once

#include "lanepick/lanepick.h"

#if defined(_WIN32)
#define LANEPICK_EXPORT __declspec(dllexport)
#else
#define LANEPICK_EXPORT __attribute__((visibility("default")))
#endif

// Set by ext_main, read-only afterwards. [thread-safe]
extern quor_common_symbols *common_symbols;
extern quor_class *lanepick_class;
extern quor_symbol *sym_connectionschanged;
extern quor_symbol *sym_mcs_variant;

// Registers the class with its methods and attributes; called once, before
// any instance exists. [message-thread]
extern "C" LANEPICK_EXPORT void ext_main(void *reserved);

// The constructor, as the host calls it with the box's name and creation
// arguments; null when memory runs out. [message-thread]
void *lanepick_new(quor_symbol *name, quor_int count, quor_atom *atoms);

// Takes the instance out of the DSP chain, then frees its slots.
// [message-thread]
void lanepick_free(lanepick_object *x);

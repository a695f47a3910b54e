// The module entry, which the host calls to load the module, and the globals
// it sets.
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

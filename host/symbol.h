/* Interned symbols and the host's table of common symbols. */
#ifndef QUOR_HOST_SYMBOL_H
#define QUOR_HOST_SYMBOL_H

#include "values.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Symbols are interned: the same text always gives the same pointer, so two
 * symbols are equal exactly when their pointers are. */
typedef struct quor_symbol {
    const char *name; /* zero-terminated, owned by the host, never freed */
} quor_symbol;

enum { QUOR_COMMON_SYMBOL_COUNT = 1024 };

/* Symbols the host interned at start-up, by fixed position. */
typedef struct quor_common_symbols {
    quor_symbol *entries[QUOR_COMMON_SYMBOL_COUNT];
} quor_common_symbols;

/* The interned symbol for text. [thread-safe] */
QUOR_API quor_symbol *gensym(const char *text);

/* The interned symbol for text as translated for the user's language. [thread-safe] */
QUOR_API quor_symbol *gensym_tr(const char *text);

/* The host's common-symbol table; it lives as long as the host. [message-thread] */
QUOR_API quor_common_symbols *common_symbols_gettable(void);

#ifdef __cplusplus
}
#endif

#endif

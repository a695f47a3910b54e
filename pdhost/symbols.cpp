// Symbols: Pd's own symbol table.
#include "pdhost/internal.h"

extern "C" quor_symbol *gensym(const char *text)
{
    return static_cast<quor_symbol *>(pdhost::pd::symbol(text));
}

// Dictionaries: Pd has none, and never hands a box one. Each operation
// fails as it does for something that is no dictionary, and touches nothing.
#include "pdhost/internal.h"

extern "C" quor_dictionary *dictionary_new(void)
{
    return nullptr;
}

extern "C" quor_error dictionary_appendlong(quor_dictionary *, quor_symbol *, quor_int)
{
    return QUOR_ERR_INVALID_PTR;
}

extern "C" quor_error dictionary_appendfloat(quor_dictionary *, quor_symbol *, double)
{
    return QUOR_ERR_INVALID_PTR;
}

extern "C" quor_error dictionary_appendatoms(quor_dictionary *, quor_symbol *, quor_int, const quor_atom *)
{
    return QUOR_ERR_INVALID_PTR;
}

extern "C" quor_error dictionary_getatoms(const quor_dictionary *, quor_symbol *, quor_int *, quor_atom **)
{
    return QUOR_ERR_INVALID_PTR;
}

extern "C" quor_error dictionary_getlong(const quor_dictionary *, quor_symbol *, quor_int *)
{
    return QUOR_ERR_INVALID_PTR;
}

extern "C" quor_error dictionary_getfloat(const quor_dictionary *, quor_symbol *, double *)
{
    return QUOR_ERR_INVALID_PTR;
}

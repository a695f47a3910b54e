/* Dictionaries: host objects mapping symbols to atoms, in insertion order.
 *
 * Every call takes a dictionary for d, never null: a host need not check,
 * and may crash on null. */
#ifndef QUOR_HOST_DICTIONARY_H
#define QUOR_HOST_DICTIONARY_H

#include "atom.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct quor_dictionary quor_dictionary;

/* A new empty dictionary, owned by the caller until it is placed in another. [message-thread] */
QUOR_API quor_dictionary *dictionary_new(void);

/* Appends key = one integer. [message-thread] */
QUOR_API quor_error dictionary_appendlong(quor_dictionary *d, quor_symbol *key, quor_int value);

/* Appends key = one float. [message-thread] */
QUOR_API quor_error dictionary_appendfloat(quor_dictionary *d, quor_symbol *key, double value);

/* Appends key = a copy of count atoms; objects among them now belong to d. [message-thread] */
QUOR_API quor_error dictionary_appendatoms(quor_dictionary *d, quor_symbol *key, quor_int count,
                                           const quor_atom *atoms);

/* The atoms stored under key, owned by d. On error *count and *atoms are left
 * as they were: not found, or d is no dictionary. [message-thread] */
QUOR_API quor_error dictionary_getatoms(const quor_dictionary *d, quor_symbol *key, quor_int *count, quor_atom **atoms);

/* The first value under key as an integer; *value is untouched on error. [message-thread] */
QUOR_API quor_error dictionary_getlong(const quor_dictionary *d, quor_symbol *key, quor_int *value);

/* The first value under key as a float; *value is untouched on error. [message-thread] */
QUOR_API quor_error dictionary_getfloat(const quor_dictionary *d, quor_symbol *key, double *value);

#ifdef __cplusplus
}
#endif

#endif

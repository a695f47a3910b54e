/* Atoms: one host value of a tagged type. */
#ifndef QUOR_HOST_ATOM_H
#define QUOR_HOST_ATOM_H

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

enum quor_atom_type {
    QUOR_ATOM_NOTHING = 0,
    QUOR_ATOM_INT = 1,   /* 64-bit signed integer */
    QUOR_ATOM_FLOAT = 2, /* 64-bit IEEE-754 double */
    QUOR_ATOM_SYMBOL = 3,
    QUOR_ATOM_OBJECT = 4 /* any host object, a dictionary among them */
};

typedef union quor_atom_word {
    quor_int i;
    double f;
    quor_symbol *s;
    void *o;
} quor_atom_word;

typedef struct quor_atom {
    int16_t type; /* a quor_atom_type */
    quor_atom_word w;
} quor_atom;

/* The atom as an integer: a float is truncated toward zero, anything else is 0. [thread-safe] */
QUOR_API quor_int atom_getlong(const quor_atom *a);

/* The atom as a float: an integer is converted, anything else is 0.0. [thread-safe] */
QUOR_API double atom_getfloat(const quor_atom *a);

/* The object an object atom holds, which may itself be null, or null for any other atom. [thread-safe] */
QUOR_API void *atom_getobj(const quor_atom *a);

/* Makes a an object atom holding o. [thread-safe] */
QUOR_API quor_error atom_setobj(quor_atom *a, void *o);

#ifdef __cplusplus
}
#endif

#endif

/* Classes: registration of a module's class and its methods. */
#ifndef QUOR_HOST_CLASS_H
#define QUOR_HOST_CLASS_H

#include "atom.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Argument-type codes: how the host passes a message's arguments. */
enum quor_arg_code {
    QUOR_ARG_END = 0,   /* ends a code list; a list of END alone takes no arguments */
    QUOR_ARG_INT = 1,   /* one quor_int */
    QUOR_ARG_FLOAT = 2, /* one double */
    QUOR_ARG_LIST = 8,  /* (message symbol, quor_int count, quor_atom *atoms) */
    QUOR_ARG_DIRECT = 9 /* the host's own arguments, passed as they are */
};

/* The signatures the host casts a quor_method back to, by its codes. */
typedef void *(*quor_list_constructor)(quor_symbol *name, quor_int count, quor_atom *atoms); /* LIST */
typedef void (*quor_destructor)(void *x);
typedef void (*quor_none_method)(void *x);                                                         /* END alone */
typedef void (*quor_int_method)(void *x, quor_int value);                                          /* INT */
typedef void (*quor_float_method)(void *x, double value);                                          /* FLOAT */
typedef void (*quor_list_method)(void *x, quor_symbol *message, quor_int count, quor_atom *atoms); /* LIST */

typedef struct quor_hashtab quor_hashtab;

/* A new class. The constructor is called with the codes given after
 * reserved (ending with QUOR_ARG_END); size is the size of an instance in
 * bytes; reserved must be null. [message-thread] */
QUOR_API quor_class *class_new(const char *name, quor_method constructor, quor_method destructor, quor_int size,
                               quor_method reserved, int first_code, ...);

/* Adds a method called by message name, with its codes ending in QUOR_ARG_END. [message-thread] */
QUOR_API quor_error class_addmethod(quor_class *c, quor_method method, const char *name, ...);

/* Makes c available under its name in the name space ("box"). [message-thread] */
QUOR_API quor_error class_register(quor_symbol *name_space, quor_class *c);

/* Makes c a signal class: instances start with a quor_signal_object. [message-thread] */
QUOR_API void class_dspinit(quor_class *c);

/* Extra tables of the class by key ("methods": a quor_hashtab of method
 * objects by message name), or null. [message-thread] */
QUOR_API void *class_extra_lookup(quor_class *c, quor_symbol *key);

/* The object stored under key in t, or null. [message-thread] */
QUOR_API void *hashtab_lookup(quor_hashtab *t, quor_symbol *key);

#ifdef __cplusplus
}
#endif

#endif

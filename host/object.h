/* Host objects: the header every object starts with, allocation, messages
 * by name, and notification. */
#ifndef QUOR_HOST_OBJECT_H
#define QUOR_HOST_OBJECT_H

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct quor_class quor_class;

/* First in every host object. */
typedef struct quor_object {
    quor_class *cls; /* the object's class */
    void *host;      /* the host's own bookkeeping; never touched by modules */
} quor_object;

/* A new instance of c: header set up, every other byte zero. Null when memory
 * runs out. [message-thread] */
QUOR_API void *object_alloc(quor_class *c);

/* Calls the class's destructor, then releases the object. Null is ignored. [message-thread] */
QUOR_API void object_free(void *x);

/* A new outlet of the given type ("signal", ...) on x; the host owns it. [message-thread] */
QUOR_API void *outlet_new(void *x, const char *type);

/* Tells whoever listens to x that message happened; data may be null. [thread-safe] */
QUOR_API quor_error object_notify(void *x, quor_symbol *message, void *data);

/* Sends x the message by name with eight pointer-sized arguments (spare ones
 * 0) and gives the method's answer; null when x has no such method. [message-thread] */
QUOR_API void *object_method_imp(void *x, quor_symbol *message, void *a1, void *a2, void *a3, void *a4, void *a5,
                                 void *a6, void *a7, void *a8);

/* A copy of x, of the same class, with its own attributes copied. [message-thread] */
QUOR_API void *object_clone(void *x);

/* Gives x an attribute of its own, its value parsed from text as type. [message-thread] */
QUOR_API quor_error object_addattr_parse(void *x, const char *name, quor_symbol *type, quor_int flags,
                                         const char *text);

#ifdef __cplusplus
}
#endif

#endif

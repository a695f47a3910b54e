/* Attributes: named values backed by a field of the instance record, set
 * and read by the host for the user. */
#ifndef QUOR_HOST_ATTRIBUTE_H
#define QUOR_HOST_ATTRIBUTE_H

#include "atom.h"
#include "class.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new attribute object for a field at offset (bytes from the start of the
 * record) of type "float64", "char", "long" or "symbol". Null getter and
 * setter make the host read and write the field itself. [message-thread] */
QUOR_API void *attr_offset_new(const char *name, quor_symbol *type, quor_int flags, quor_method getter,
                               quor_method setter, quor_int offset);

/* Adds an attribute object to c; c owns it from now on. [message-thread] */
QUOR_API quor_error class_addattr(quor_class *c, void *attribute);

/* The attribute object named name of c, or null. [message-thread] */
QUOR_API void *class_attr_get(quor_class *c, quor_symbol *name);

/* Gives attribute attr_name of c an attribute of its own (meta_name), its
 * value built from a format: 's' takes a quor_symbol *, 'l' a quor_int,
 * 'd' a double. [message-thread] */
QUOR_API quor_error class_attr_addattr_format(quor_class *c, const char *attr_name, const char *meta_name,
                                              quor_symbol *type, quor_int flags, const char *format, ...);

/* The same, its value parsed from text as type. [message-thread] */
QUOR_API quor_error class_attr_addattr_parse(quor_class *c, const char *attr_name, const char *meta_name,
                                             quor_symbol *type, quor_int flags, const char *text);

/* How many of the atoms come before the first attribute setting ("@name"). [message-thread] */
QUOR_API quor_int attr_args_offset(quor_int count, const quor_atom *atoms);

/* Applies every "@name value..." among the atoms to x's attributes. [message-thread] */
QUOR_API void attr_args_process(void *x, quor_int count, const quor_atom *atoms);

#ifdef __cplusplus
}
#endif

#endif

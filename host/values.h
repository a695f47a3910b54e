/* The host's basic values: integers, errors and method pointers. */
#ifndef QUOR_HOST_VALUES_H
#define QUOR_HOST_VALUES_H

#include <stdint.h>

#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int64_t quor_int;   /* the host's integer: always 64 bits */
typedef int64_t quor_error; /* 0 on success, one of quor_error_code otherwise */

enum quor_error_code {
    QUOR_ERR_NONE = 0,
    QUOR_ERR_GENERIC = -1,
    QUOR_ERR_INVALID_PTR = -2, /* null, or an object of the wrong kind */
    QUOR_ERR_OUT_OF_MEM = -3,
    QUOR_ERR_NOT_FOUND = -4
};

/* Any function the host calls by message name. The host casts it back to the
 * signature that its argument-type codes describe. */
typedef void (*quor_method)(void);

#ifdef __cplusplus
}
#endif

#endif

/* Memory blocks from the host. */
#ifndef QUOR_HOST_MEMORY_H
#define QUOR_HOST_MEMORY_H

#include "values.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new block of size bytes, all zero; null when memory runs out. [message-thread] */
QUOR_API void *sysmem_newptrclear(quor_int size);

/* p resized to size bytes, possibly moved: the old content is kept and added
 * bytes are zero. Null when memory runs out, and p is then left as it was. [message-thread] */
QUOR_API void *sysmem_resizeptrclear(void *p, quor_int size);

/* Releases a block from the calls above. Null is ignored. [message-thread] */
QUOR_API void sysmem_freeptr(void *p);

#ifdef __cplusplus
}
#endif

#endif

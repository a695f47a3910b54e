/* Preloaded into Pd: calloc fails for the one size given in
 * LANEPICK_FAILING_CALLOC_SIZE, so that Pd's allocator (getbytes) runs out of
 * memory for that block alone. */
#include <stddef.h>
#include <stdlib.h>

extern void *__libc_calloc(size_t count, size_t size);

void *calloc(size_t count, size_t size)
{
    static long failing = -2;
    if (failing == -2) {
        const char *text = getenv("LANEPICK_FAILING_CALLOC_SIZE");
        failing = text != NULL ? atol(text) : -1;
    }
    if (failing >= 0 && count * size == (size_t)failing) return NULL;
    return __libc_calloc(count, size);
}

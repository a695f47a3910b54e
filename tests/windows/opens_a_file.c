/* A kernel call that is neither the module's nor the run-time start-up's. */
#include <windows.h>

void *lanepick_open(const char *path)
{
    return CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
}

/* Formatting with mingw-w64's own formatter, linked into the file, instead of
   the C run-time's. */
#define __USE_MINGW_ANSI_STDIO 1
#include <stdio.h>

int lanepick_format(char *text, size_t size, double value)
{
    return snprintf(text, size, "%g", value);
}

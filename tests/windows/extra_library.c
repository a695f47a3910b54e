/* A call into a system DLL that the module has no business with. */
#include <windows.h>

void lanepick_beep(void)
{
    MessageBeep(MB_OK);
}

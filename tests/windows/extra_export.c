/* A second export beside ext_main. */
__declspec(dllexport) int lanepick_version(void)
{
    return 1;
}

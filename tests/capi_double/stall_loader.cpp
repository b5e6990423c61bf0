// A DLL whose attach takes KESTIN_STALL_MILLISECONDS (the system's loader is held all that time), as a
// transport DLL that waits for its device or network would.
#include <windows.h>

#include <stdlib.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        char text[16];
        const DWORD length = GetEnvironmentVariableA("KESTIN_STALL_MILLISECONDS", text, sizeof text);
        Sleep(length > 0 && length < sizeof text ? strtoul(text, NULL, 10) : 0);
    }
    return TRUE;
}

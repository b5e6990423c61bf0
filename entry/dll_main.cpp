// The module's attach handling.
#include <windows.h>

#include "resources/module_handle.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
        ModuleHandle = instance;
    return TRUE;
}

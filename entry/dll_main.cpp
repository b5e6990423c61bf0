// The module's attach handling.
#include <windows.h>

#include "resources/module_handle.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
        ModuleHandle = instance;
    return TRUE;
}

// The runtime's start code calls this to patch the references to data imported from other DLLs. This
// module imports functions only (its link refuses to import data: --disable-auto-import), so
// there is nothing to patch, and the runtime's patcher, with its error reporting through stdio, stays
// out of the DLL.
extern "C" void _pei386_runtime_relocator(void)
{
}

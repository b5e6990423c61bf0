// The module's attach handling: DllMain keeps the module handle. The rest of the attach work runs
// before it, in the static constructors of entry/properties_dialog.cpp: the module's CAPI binding
// (which loads CAPI2032.DLL and, when that fails, shows the load error box, under the loader lock) and
// the mutex that makes calls one at a time.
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

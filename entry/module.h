// The module's own instance handle, recorded at process attach; its resources are loaded from it.
#ifndef KESTINWANPE_ENTRY_MODULE_H
#define KESTINWANPE_ENTRY_MODULE_H

#include <windows.h>

extern HINSTANCE ModuleHandle;

#endif

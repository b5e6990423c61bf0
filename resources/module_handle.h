// The module's own instance handle, recorded at process attach: the dialog template and the logo are
// loaded from it.
#ifndef KESTINWANPE_RESOURCES_MODULE_HANDLE_H
#define KESTINWANPE_RESOURCES_MODULE_HANDLE_H

#include <windows.h>

extern HINSTANCE ModuleHandle;

#endif

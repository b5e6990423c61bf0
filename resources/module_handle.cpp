// The module's own instance handle.
#include "resources/module_handle.h"

HINSTANCE ModuleHandle = NULL;

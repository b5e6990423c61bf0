// The module's own instance handle.
#include "entry/module.h"

HINSTANCE ModuleHandle = NULL;

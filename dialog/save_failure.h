// The notice that settings confirmed in the dialog could not be saved.
#ifndef KESTINWANPE_DIALOG_SAVE_FAILURE_H
#define KESTINWANPE_DIALOG_SAVE_FAILURE_H

#include <windows.h>

// Tells the administrator, in a message box captioned like the dialog, that the parameters key
// `keyPath` (under HKEY_LOCAL_MACHINE) could not be opened for writing, with the system's text for
// `error`.
void ShowSaveFailure(const char* keyPath, LONG error);

#endif

// The library's export: the driver's setup calls it to let the administrator review the adapter's
// ISDN settings.
#ifndef KESTINWANPE_ENTRY_PROPERTIES_DIALOG_H
#define KESTINWANPE_ENTRY_PROPERTIES_DIALOG_H

#include <windows.h>

// argv[0] is the adapter's parameters key path under HKEY_LOCAL_MACHINE; exactly one argument. On TRUE,
// *result is "" (confirmed or skipped, and saved) or "CANCEL" (nothing saved: cancelled, the dialog
// failed to open, or the parameters key could not be opened for writing).
// FALSE for a wrong argument count, with nothing else done.
extern "C" BOOL WINAPI PropertiesDialog(DWORD argc, LPSTR argv[], LPSTR* result);

typedef BOOL(WINAPI* PropertiesDialogEntry)(DWORD argc, LPSTR argv[], LPSTR* result);

#endif

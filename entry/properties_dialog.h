// The library's export: the driver's setup calls it to let the administrator review the adapter's
// ISDN settings.
#ifndef KESTINWANPE_ENTRY_PROPERTIES_DIALOG_H
#define KESTINWANPE_ENTRY_PROPERTIES_DIALOG_H

#include <windows.h>

// argv[0] is the adapter's parameters key path under HKEY_LOCAL_MACHINE; exactly one argument. On TRUE,
// *result is "" (confirmed or skipped, and saved, all of it) or "CANCEL" (nothing saved): the dialog
// cancelled or not shown, the stored settings unreadable, the CAPI library not answering what the
// dialog would show, a save that could not be made (and was undone), a lone controller no longer
// primary rate at the skip path's save, or a call made from inside a running call.
// FALSE for a wrong argument count, with nothing else done.
extern "C" BOOL WINAPI PropertiesDialog(DWORD argc, LPSTR argv[], LPSTR* result);

typedef BOOL(WINAPI* PropertiesDialogEntry)(DWORD argc, LPSTR argv[], LPSTR* result);

#endif

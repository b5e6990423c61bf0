// The modal MSN properties dialog (template IDD_MSN_PROPERTIES): the controller list, the four MSN
// fields with their enabling rules, the hint area and the logo. It works on AdapterSettings only.
#ifndef KESTINWANPE_DIALOG_MSN_DIALOG_H
#define KESTINWANPE_DIALOG_MSN_DIALOG_H

#include <windows.h>

// The dialog's caption; the notice of a save that failed after it carries it too.
extern const char MsnDialogCaption[];

// Ends the dialog with IDOK (settings taken from the fields) or IDCANCEL (nothing changed); or, before
// it is shown, with MsnDialogCapiSilent when the CAPI library does not tell the B channels of the
// stored controller, so that the dialog cannot show what it would save.
INT_PTR CALLBACK MsnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
const INT_PTR MsnDialogCapiSilent = IDABORT;

// Paints bitmap `bitmapId` of `module`, stretched, into the client area of `controlWindow`.
BOOL PaintLogo(HINSTANCE module, HWND controlWindow, int bitmapId);

// Enables or disables the four MSN edits.
void SetMsnFieldsEnabled(HWND dialog, BOOL enable);

// Shows `text` in the hint area.
void ShowHint(HWND dialog, const char* text);

#endif

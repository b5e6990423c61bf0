// The modal MSN properties dialog (template IDD_MSN_PROPERTIES): the controller list, the four MSN
// fields with their enabling rules, the hint area and the logo. It works on AdapterSettings and the
// counts it is opened with, and asks the CAPI library for the B channels of a controller chosen in it
// and, at OK, of the one confirmed.
#ifndef KESTINWANPE_DIALOG_MSN_DIALOG_H
#define KESTINWANPE_DIALOG_MSN_DIALOG_H

#include <stdint.h>
#include <windows.h>

// What the dialog's parameter points to. The caller learns the B channels of the stored controller
// before the dialog is made, when StoredControllerInList (so that no dialog is shown in vain when the
// CAPI library does not tell them); OK writes those of the controller it was confirmed with.
struct MsnDialogCounts {
    uint32_t storedBChannels;
    uint32_t confirmedBChannels;
};

// True when the list offers the stored controller: several controllers, the stored one among them.
bool StoredControllerInList();

// Ends the dialog with IDOK (settings taken from the fields, the count in confirmedBChannels) or
// IDCANCEL (nothing changed). The parameter is a MsnDialogCounts*.
INT_PTR CALLBACK MsnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Paints bitmap `bitmapId` of `module`, stretched, into the client area of `controlWindow`.
BOOL PaintLogo(HINSTANCE module, HWND controlWindow, int bitmapId);

// Enables or disables the four MSN edits.
void SetMsnFieldsEnabled(HWND dialog, BOOL enable);

// Shows `text` in the hint area.
void ShowHint(HWND dialog, const char* text);

#endif

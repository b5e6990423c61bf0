// Runs the MSN dialog modally on the test's thread while a second thread drives it with SendMessage,
// the way a user's focus changes, typing and clicks reach it.
#ifndef KESTINWANPE_TESTS_WIN32_DIALOG_DRIVER_H
#define KESTINWANPE_TESTS_WIN32_DIALOG_DRIVER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

extern const char DialogCaption[];

// Points ModuleHandle at the built kestinwanpe.dll (loaded as data), whose template and logo are used.
HINSTANCE LoadDialogResources();

// Runs the dialog; `drive` gets its window once it is shown and must end it. Returns DialogBoxParamA's
// value; a dialog the driver left open is cancelled and `leftOpen` says so.
INT_PTR RunMsnDialog(const std::function<void(HWND)>& drive, bool* leftOpen = nullptr);

// Driver-side helpers, for the second thread.
std::string ControlText(HWND dialog, int id);
bool ControlEnabled(HWND dialog, int id);
bool ControlVisible(HWND dialog, int id);
int FocusedControl(HWND dialog);  // the control ID of the focus window, 0 when it is none of the dialog's
void MoveFocus(HWND dialog, int id);
void SelectController(HWND dialog, int index);  // as a user's choice in the list: selection, then CBN_SELCHANGE
int ControllerSelection(HWND dialog);
std::vector<std::string> ControllerEntries(HWND dialog);
void TypeText(HWND dialog, int id, const std::string& text);
void Click(HWND dialog, int id);

#endif

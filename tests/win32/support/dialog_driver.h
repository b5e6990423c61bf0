// Runs the MSN dialog modally on the test's thread while a second thread drives it.
#ifndef KESTINWANPE_TESTS_WIN32_DIALOG_DRIVER_H
#define KESTINWANPE_TESTS_WIN32_DIALOG_DRIVER_H

#include <windows.h>

#include <functional>

#include "dialog_controls.h"

// Points ModuleHandle at the built kestinwanpe.dll (loaded as data), whose template and logo are used.
HINSTANCE LoadDialogResources();

// Runs the dialog, opened with the stored controller's count as the entry opens it; `drive` gets its
// window once it is shown and idle. Returns DialogBoxParamA's value (-1 without a dialog when that count
// is not known); a dialog the driver left open is cancelled.
INT_PTR RunMsnDialog(const std::function<void(HWND)>& drive);

#endif

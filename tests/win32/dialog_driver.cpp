// Running and driving the MSN dialog from a second thread.
#include "dialog_driver.h"

#include <thread>

#include "dialog/msn_dialog.h"
#include "resources/module_handle.h"
#include "resources/resource_ids.h"
#include "test_support.h"

HINSTANCE LoadDialogResources()
{
    static HINSTANCE resources =
        LoadLibraryExA((ExecutableDirectory() + "\\kestinwanpe.dll").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ModuleHandle = resources;
    return resources;
}

namespace {

HWND WaitForDialog(DWORD threadId)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (HWND dialog = FindMsnDialog(threadId))
            return dialog;
        Sleep(10);
    }
    return NULL;
}

}  // namespace

INT_PTR RunMsnDialog(const std::function<void(HWND)>& drive, bool* leftOpen)
{
    const DWORD threadId = GetCurrentThreadId();
    bool open = false;
    std::thread driver([&]() {
        HWND dialog = WaitForDialog(threadId);
        if (dialog == NULL)
            return;
        WaitUntilDialogIdle(dialog);
        drive(dialog);
        if (IsWindow(dialog)) {
            open = true;
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    });
    const INT_PTR result =
        DialogBoxParamA(ModuleHandle, MAKEINTRESOURCEA(IDD_MSN_PROPERTIES), NULL, MsnDialogProc, 0);
    driver.join();
    if (leftOpen)
        *leftOpen = open;
    return result;
}

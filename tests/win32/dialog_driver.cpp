// Running and driving the MSN dialog from a second thread.
#include "dialog_driver.h"

#include "dialog/msn_dialog.h"
#include "resources/module_handle.h"
#include "resources/resource_ids.h"
#include "test_support.h"

HINSTANCE LoadDialogResources()
{
    // Static, so the file is loaded as data once per process; later calls return the same handle,
    // NULL included.
    static HINSTANCE resources =
        LoadLibraryExA((ExecutableDirectory() + "\\kestinwanpe.dll").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    // RunMsnDialog takes the template from ModuleHandle, so this call must come first.
    ModuleHandle = resources;
    return resources;
}

INT_PTR RunMsnDialog(const std::function<void(HWND)>& drive)
{
    // The driver lives for the whole modal call and is given this thread's ID.
    DialogDriver driver(GetCurrentThreadId(), drive);
    return DialogBoxParamA(ModuleHandle, MAKEINTRESOURCEA(IDD_MSN_PROPERTIES), NULL, MsnDialogProc, 0);
}

// Running and driving the MSN dialog from a second thread.
#include "dialog_driver.h"

#include "capi/capi_library.h"
#include "dialog/msn_dialog.h"
#include "resources/module_handle.h"
#include "resources/resource_ids.h"
#include "settings/adapter_settings.h"
#include "test_support.h"

HINSTANCE LoadDialogResources()
{
    static HINSTANCE resources =
        LoadLibraryExA((ExecutableDirectory() + "\\kestinwanpe.dll").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ModuleHandle = resources;
    return resources;
}

INT_PTR RunMsnDialog(const std::function<void(HWND)>& drive)
{
    // As the entry opens it: with the stored controller's count, when the list offers it.
    MsnDialogCounts counts = {0, 0};
    if (StoredControllerInList() && !KnownBChannelCount(AdapterSettings.ControllerNumber, &counts.storedBChannels))
        return -1;
    DialogDriver driver(GetCurrentThreadId(), drive);
    return DialogBoxParamA(ModuleHandle, MAKEINTRESOURCEA(IDD_MSN_PROPERTIES), NULL, MsnDialogProc,
                           reinterpret_cast<LPARAM>(&counts));
}

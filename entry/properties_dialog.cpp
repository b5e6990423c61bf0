// The export and the run flow: load, learn the controllers, show the dialog unless it has nothing to
// offer, save on confirmation, report.
#include "entry/properties_dialog.h"

#include <type_traits>

#include "capi/bounded_question.h"
#include "capi/capi_library.h"
#include "dialog/msn_dialog.h"
#include "dialog/save_failure.h"
#include "entry/module.h"
#include "resources/resource_ids.h"
#include "settings/adapter_settings.h"
#include "settings/parameters_key.h"

namespace {

char ConfirmedResult[] = "";
char CancelledResult[] = "CANCEL";

// One binding for the life of the module: made by the runtime's static initialisation before DllMain
// sees the attach, destroyed by the exit list after the detach.
CapiLibrary ModuleCapiBinding;

// A lone primary-rate controller has no MSNs to edit. The B-channel query runs only when the first two
// tests hold.
bool OnlyControllerIsPrimaryRate()
{
    return AdapterSettings.ControllerCount == 1 && AdapterSettings.ControllerNumber <= 1 && GetBChannelCount(1) > 2;
}

// Saves the settings; false when the parameters key could not be opened for writing, so that nothing
// was saved. Only an administrator who confirmed the dialog is told so; the skip path has no one to tell.
bool Save(const char* keyPath, bool confirmedInDialog)
{
    LONG keyError;
    SaveParameters(keyPath, &keyError);
    if (keyError == ERROR_SUCCESS)
        return true;
    if (confirmedInDialog)
        ShowSaveFailure(keyPath, keyError);
    return false;
}

}  // namespace

// Kept in the module's data for whoever looks at the file; no code reads it.
extern const char* const VersionMarker;
__attribute__((used)) const char* const VersionMarker = "[NdisWanNT4PropertiesVersion=$ProjectRevision: 1.20 $]";

// Callers take the export through this pointer type.
static_assert(std::is_same<decltype(&PropertiesDialog), PropertiesDialogEntry>::value, "entry type");

extern "C" BOOL WINAPI PropertiesDialog(DWORD argc, LPSTR argv[], LPSTR* result)
{
    if (argc != 1)
        return FALSE;
    const char* keyPath = argv[0];
    *result = ConfirmedResult;

    ClearMsnSlots(&AdapterSettings);
    LoadParameters(keyPath);

    CapiLibrary binding;
    uint32_t count;
    if (GetControllerCount(&count))
        AdapterSettings.ControllerCount = count;

    // "CANCEL" means nothing was saved: a dialog cancelled or not shown, or a key that could not be written.
    bool saved;
    if (OnlyControllerIsPrimaryRate())
        saved = Save(keyPath, false);
    else if (DialogBoxParamA(ModuleHandle, MAKEINTRESOURCEA(IDD_MSN_PROPERTIES), NULL, MsnDialogProc, 0) == IDOK)
        saved = Save(keyPath, true);
    else
        saved = false;
    if (!saved)
        *result = CancelledResult;
    EndCapiQuestions();
    return TRUE;
}

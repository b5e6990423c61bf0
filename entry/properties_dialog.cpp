// The export and the run flow: load, learn the controllers, show the dialog unless it has nothing to
// offer, save on confirmation, report.
#include "entry/properties_dialog.h"

#include <type_traits>

#include "capi/capi_library.h"
#include "common/owner.h"
#include "dialog/failure_notice.h"
#include "dialog/msn_dialog.h"
#include "language/texts.h"
#include "resources/module_handle.h"
#include "resources/resource_ids.h"
#include "settings/adapter_settings.h"
#include "settings/parameters_key.h"

namespace {

char ConfirmedResult[] = "";
char CancelledResult[] = "CANCEL";

// One binding for the life of the module: made by the runtime's static initialisation before DllMain
// sees the attach, destroyed by the exit list after the detach.
CapiLibrary ModuleCapiBinding;

void CloseMutex(HANDLE mutex)
{
    CloseHandle(mutex);
}

// Calls are made one at a time: the settings record, the CAPI worker and what a call has learned are
// the module's, not the call's. The mutex lives as long as the module.
const Owner<HANDLE, CloseMutex> OneCallAtATime(CreateMutexA(NULL, FALSE, NULL));

// Set while a call runs. While it is set, only the thread inside that call gets past the turn's wait:
// a call that finds it set was made from inside the running call, by a window procedure, timer or hook
// that the dialog's message loop (or a message box's) runs on the caller's thread.
bool CallRunning = false;

// A call's turn: waits until no other thread is inside a call. A turn left by a thread that ended
// inside a call is taken too; each call starts its own state afresh. A call made from inside a call
// gets no turn of its own.
class CallTurn {
public:
    CallTurn() : held_(false), taken_(false)
    {
        if (OneCallAtATime.Get() == NULL)
            return;
        const DWORD waited = WaitForSingleObject(OneCallAtATime.Get(), INFINITE);
        if (waited == WAIT_ABANDONED)
            CallRunning = false;
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        taken_ = held_ && !CallRunning;
        if (taken_)
            CallRunning = true;
    }
    ~CallTurn()
    {
        if (taken_)
            CallRunning = false;
        if (held_)
            ReleaseMutex(OneCallAtATime.Get());
    }
    bool Taken() const { return taken_; }

private:
    CallTurn(const CallTurn&);
    CallTurn& operator=(const CallTurn&);
    bool held_;
    bool taken_;
};

// Saves the settings, all or nothing, with the end points of a controller of `bChannels` B channels;
// false when nothing was saved. Only an administrator who confirmed the dialog is told why; the skip
// path has no one to tell.
bool Save(const char* keyPath, uint32_t bChannels, bool confirmedInDialog)
{
    SaveReport report;
    if (SaveParameters(keyPath, bChannels, &report))
        return true;
    if (confirmedInDialog)
        ShowSaveFailure(keyPath, report);
    return false;
}

// Learns the controllers, shows the dialog unless it has nothing to offer, and saves on confirmation;
// false when nothing was saved. What the dialog first shows (or the skip decision) is learned within
// one wait for the CAPI library; when the library does not answer, the administrator is told at once,
// rather than filling in a dialog whose settings could not be saved.
bool OfferAndSave(const char* keyPath)
{
    CapiLibrary binding;
    if (!KnownControllerCount(&AdapterSettings.ControllerCount)) {
        ShowCapiSilent();
        return false;
    }
    // A lone primary-rate controller has no MSNs to edit. The B-channel query runs only when the first
    // two tests hold.
    if (AdapterSettings.ControllerCount == 1 && AdapterSettings.ControllerNumber <= 1) {
        uint32_t channels;
        if (!KnownBChannelCount(1, &channels)) {
            ShowCapiSilent();
            return false;
        }
        if (channels > 2) {
            // Asked once more as the save begins, in a wait of its own: a controller that turned out not
            // to be a primary-rate one after all is not saved as one, nor as what nobody saw.
            BeginCapiStretch();
            return KnownBChannelCount(1, &channels) && channels > 2 && Save(keyPath, channels, false);
        }
    }
    // The stored controller's fields are filled only when its B channels are known.
    MsnDialogCounts counts = {0, 0};
    if (StoredControllerInList() && !KnownBChannelCount(AdapterSettings.ControllerNumber, &counts.storedBChannels)) {
        ShowCapiSilent();
        return false;
    }
    const INT_PTR ended = DialogBoxParamA(ModuleHandle, MAKEINTRESOURCEA(IDD_MSN_PROPERTIES), NULL, MsnDialogProc,
                                          reinterpret_cast<LPARAM>(&counts));
    return ended == IDOK && Save(keyPath, counts.confirmedBChannels, true);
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

    // "CANCEL" means nothing was saved: a dialog cancelled or not shown, settings that could not be read,
    // a save that could not be made (and was undone), or a call made from inside a call, which would
    // otherwise clear the settings and the counts the running call works on.
    const CallTurn turn;
    if (!turn.Taken()) {
        *result = CancelledResult;
        return TRUE;
    }
    // The dialog and every notice of the call speak the user's language.
    ChooseLanguage(GetUserDefaultLangID(), GetACP());
    ClearMsnSlots(&AdapterSettings);
    SettingsFailure loadFailure;
    LoadParameters(keyPath, &loadFailure);
    if (loadFailure.step != NothingFailed) {
        // Fields filled from what could be read would be saved over values nobody saw.
        ShowLoadFailure(keyPath, loadFailure);
        *result = CancelledResult;
        return TRUE;
    }

    PrepareNotices();
    BeginCapiCall();
    const bool saved = OfferAndSave(keyPath);
    EndCapiCall();
    if (!saved)
        *result = CancelledResult;
    return TRUE;
}

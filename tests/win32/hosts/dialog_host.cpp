// Shows the MSN dialog for a person or a script to use, and reports what happens:
//   kestin_dialog_host.exe <controller count> <controller number> <out1> <in1> <out2> <in2>
// B-channel counts come from the CAPI2032.DLL beside it; the texts are in the user's language. Once the
// dialog is up it prints whether its caption is drawn active, then "ready" after the screen rectangles
// of the dialog and its controls; then every change of focus and hint, and of the state ("state
// ok=<0|1> msn=<0|1> selection=<index or -1> focus=<control ID>"), and "list open" or "list closed" as
// the controller list drops down or closes; at the end the dialog's result and AdapterSettings.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>

#include "capi/capi_library.h"
#include "dialog/msn_dialog.h"
#include "dialog_driver.h"
#include "language/texts.h"
#include "resources/module_handle.h"
#include "resources/resource_ids.h"
#include "settings/adapter_settings.h"

namespace {

const int ReportedControls[] = {IDC_OUTGOING_MSN1, IDC_INCOMING_MSN1, IDC_OUTGOING_MSN2, IDC_INCOMING_MSN2,
                                IDC_CONTROLLER_LIST, IDOK, IDCANCEL, IDC_HINT_TEXT, IDC_LOGO};

std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    return escaped;
}

void PrintRectangle(const char* what, int id, HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    printf("%s %d %ld %ld %ld %ld\n", what, id, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void Watch(DWORD threadId, volatile bool* done)
{
    HWND dialog = NULL;
    while (!*done && (dialog = FindMsnDialog(threadId)) == NULL)
        Sleep(10);
    if (dialog == NULL)
        return;
    WaitUntilDialogIdle(dialog);
    printf("caption %s\n", CaptionDrawnActive(dialog) ? "active" : "inactive");
    PrintRectangle("dialog", 0, dialog);
    for (int id : ReportedControls)
        PrintRectangle("control", id, GetDlgItem(dialog, id));
    printf("ready\n");
    int focus = -1;
    std::string hint = "\x01", state;
    bool listOpen = false;
    while (!*done && IsWindow(dialog)) {
        // The hint follows the focus: read it first, so that a new hint is never printed before the
        // focus change that brought it.
        const std::string nowHint = ControlText(dialog, IDC_HINT_TEXT);
        const int nowFocus = FocusedControl(dialog);
        char nowState[96];
        snprintf(nowState, sizeof nowState, "state ok=%d msn=%d selection=%d focus=%d", ControlEnabled(dialog, IDOK),
                 ControlEnabled(dialog, IDC_OUTGOING_MSN1), ControllerSelection(dialog), nowFocus);
        const bool nowListOpen = SendDlgItemMessageA(dialog, IDC_CONTROLLER_LIST, CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (nowListOpen != listOpen)
            printf("list %s\n", (listOpen = nowListOpen) ? "open" : "closed");
        if (nowFocus != focus)
            printf("focus %d\n", focus = nowFocus);
        if (nowHint != hint)
            printf("hint %s\n", Escaped(hint = nowHint).c_str());
        // A dialog that is ending hides first; its controls' state is no longer the administrator's.
        if (state != nowState && IsWindowVisible(dialog))
            printf("%s\n", (state = nowState).c_str());
        Sleep(20);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc != 7) {
        fprintf(stderr, "usage: kestin_dialog_host <count> <number> <out1> <in1> <out2> <in2>\n");
        return 2;
    }
    ModuleHandle = LoadDialogResources();
    if (ModuleHandle == NULL) {
        fprintf(stderr, "kestinwanpe.dll not found beside the host\n");
        return 2;
    }
    // In the user's language, as the entry shows it.
    ChooseLanguage(GetUserDefaultLangID(), GetACP());
    AdapterSettings.ControllerCount = static_cast<uint32_t>(strtoul(argv[1], NULL, 10));
    AdapterSettings.ControllerNumber = static_cast<uint32_t>(strtoul(argv[2], NULL, 10));
    for (size_t slot = 0; slot < MsnSlotCount; ++slot) {
        strncpy(AdapterSettings.MsnSlots[slot], argv[3 + slot], MsnSlotMaxLength);
        AdapterSettings.MsnSlots[slot][MsnSlotMaxLength] = '\0';
    }

    // Opened as the entry opens it: with the stored controller's count, when the list offers it.
    MsnDialogCounts counts = {0, 0};
    if (StoredControllerInList() && !KnownBChannelCount(AdapterSettings.ControllerNumber, &counts.storedBChannels)) {
        fprintf(stderr, "the CAPI library did not tell the stored controller's B channels\n");
        return 2;
    }
    volatile bool done = false;
    std::thread watcher(Watch, GetCurrentThreadId(), &done);
    const INT_PTR result = DialogBoxParamA(ModuleHandle, MAKEINTRESOURCEA(IDD_MSN_PROPERTIES), NULL, MsnDialogProc,
                                           reinterpret_cast<LPARAM>(&counts));
    done = true;
    watcher.join();

    printf("result %d\n", static_cast<int>(result));
    printf("controller %lu\n", static_cast<unsigned long>(AdapterSettings.ControllerNumber));
    for (size_t slot = 0; slot < MsnSlotCount; ++slot)
        printf("slot %u '%s'\n", static_cast<unsigned>(slot), AdapterSettings.MsnSlots[slot]);
    return 0;
}

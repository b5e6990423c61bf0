// The MSN properties dialog procedure: initialisation, painting, and the commands of its controls.
#include "dialog/msn_dialog.h"

#include <stdarg.h>
#include <stdio.h>

#include "capi/capi_library.h"
#include "dialog/failure_notice.h"
#include "language/texts.h"
#include "resources/module_handle.h"
#include "resources/resource_ids.h"
#include "resources/version.h"
#include "settings/adapter_settings.h"

namespace {

const char BuildVersion[] = KESTIN_BUILD_TEXT;

// Posted when the controller list closes: by then the list holds the selection that stands.
const UINT SelectionStandsMessage = WM_APP + 1;

// What the fields show of the controller whose rules the dialog applies; set only by ShowState.
//   NothingChosen: the list holds no selection; OK waits for one, the MSN fields stay usable.
//   CountNotKnown: the CAPI library did not tell its B channels; no MSN fields, and OK does not take it.
//   BasicRate, PrimaryRate: its B channels, 2 or fewer, or more; only a basic-rate one has MSN fields.
enum ShownState { NothingChosen, CountNotKnown, BasicRate, PrimaryRate };
ShownState Shown = BasicRate;
// The list entry whose state is shown (CB_ERR: none).
int ShownSelection = CB_ERR;

// The counts the dialog was opened with, and where OK hands back the one it was confirmed with.
MsnDialogCounts* Counts = NULL;

// The MSN edits in the order they are enabled or disabled.
const int MsnFieldsEnableOrder[] = {IDC_OUTGOING_MSN1, IDC_OUTGOING_MSN2, IDC_INCOMING_MSN1, IDC_INCOMING_MSN2};
// The MSN edit of each slot, in slot order.
const int MsnFieldOfSlot[MsnSlotCount] = {IDC_OUTGOING_MSN1, IDC_INCOMING_MSN1, IDC_OUTGOING_MSN2,
                                          IDC_INCOMING_MSN2};

// printf-style formatting cut to `size` bytes, always NUL-terminated.
void FormatBounded(char* out, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    _vsnprintf(out, size - 1, format, arguments);
    va_end(arguments);
    out[size - 1] = '\0';
}

}  // namespace

bool StoredControllerInList()
{
    return AdapterSettings.ControllerCount > 1 && AdapterSettings.ControllerNumber <= AdapterSettings.ControllerCount;
}

namespace {

bool ControllerListInUse()
{
    return AdapterSettings.ControllerCount > 1 || AdapterSettings.ControllerNumber > AdapterSettings.ControllerCount;
}

// The selected entry of the controller list, or CB_ERR (-1) when none is selected.
int SelectedController(HWND dialog)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_CONTROLLER_LIST, CB_GETCURSEL, 0, 0));
}

void FillControllerList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_CONTROLLER_LIST);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    // Entry by entry, the list would grow its storage and redraw itself for each one, which takes
    // seconds for tens of thousands of controllers: the storage is reserved at once (a count comes from
    // a 16-bit profile word, so an entry is at most "65535") and the list drawn once, at the end.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    const uint32_t count = AdapterSettings.ControllerCount;
    SendMessageA(list, CB_INITSTORAGE, count, count * sizeof "65535");
    for (uint32_t controller = 1; controller <= count; ++controller) {
        char entry[16];
        FormatBounded(entry, sizeof entry, "%d", static_cast<int>(controller));
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, NULL, TRUE);
}

void SetControlTexts(HWND dialog)
{
    SetDlgItemTextA(dialog, IDC_CHANNEL1_LABEL, CallTexts->channel1Label);
    SetDlgItemTextA(dialog, IDC_CHANNEL2_LABEL, CallTexts->channel2Label);
    char build[64];
    FormatBounded(build, sizeof build, CallTexts->buildFormat, BuildVersion);
    SetDlgItemTextA(dialog, IDC_BUILD_TEXT, build);
    SetDlgItemTextA(dialog, IDC_MSN_GROUP, CallTexts->msnGroup);
    SetDlgItemTextA(dialog, IDC_OUTGOING_HEADER, CallTexts->outgoingHeader);
    SetDlgItemTextA(dialog, IDC_INCOMING_HEADER, CallTexts->incomingHeader);
    SetDlgItemTextA(dialog, IDC_CONTROLLER_LABEL, CallTexts->controllerLabel);
    SetWindowTextA(dialog, CallTexts->caption);
    SetDlgItemTextA(dialog, IDOK, CallTexts->okButton);
    SetDlgItemTextA(dialog, IDCANCEL, CallTexts->cancelButton);
}

// Moves the MSN slots into their fields, in slot order.
void FillMsnFields(HWND dialog)
{
    for (size_t slot = 0; slot < MsnSlotCount; ++slot)
        SetDlgItemTextA(dialog, MsnFieldOfSlot[slot], AdapterSettings.MsnSlots[slot]);
}

// Moves the fields back into their slots, as typed and cut to a slot's 99 characters.
void ReadMsnFields(HWND dialog)
{
    for (size_t slot = 0; slot < MsnSlotCount; ++slot)
        GetWindowTextA(GetDlgItem(dialog, MsnFieldOfSlot[slot]), AdapterSettings.MsnSlots[slot], MsnSlotSize);
}

ShownState StateOfCount(bool known, uint32_t channels)
{
    if (!known)
        return CountNotKnown;
    return channels > 2 ? PrimaryRate : BasicRate;
}

// Where the focus goes when the field that has it is disabled, and where OK sends it when it does not
// end the dialog.
HWND FocusHome(HWND dialog)
{
    return GetDlgItem(dialog, ControllerListInUse() ? IDC_CONTROLLER_LIST : IDOK);
}

// Applies the enabling rules of `state`: OK needs a controller, and the MSN fields are usable without
// one (as when the dialog opens without one) and for a basic-rate one. The focus never stays on a field
// that is disabled.
void ShowState(HWND dialog, ShownState state)
{
    Shown = state;
    EnableWindow(GetDlgItem(dialog, IDOK), state != NothingChosen);
    const HWND focus = GetFocus();
    SetMsnFieldsEnabled(dialog, state == NothingChosen || state == BasicRate);
    if (focus != NULL && !IsWindowEnabled(focus))
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(FocusHome(dialog)), TRUE);
}

BOOL OnInitDialog(HWND dialog, LPARAM counts)
{
    BOOL result = TRUE;
    Counts = reinterpret_cast<MsnDialogCounts*>(counts);
    ShownSelection = CB_ERR;
    // Without the list, the lone controller is a basic-rate one: a primary-rate one skips the dialog.
    Shown = BasicRate;
    if (ControllerListInUse()) {
        ShowWindow(GetDlgItem(dialog, IDC_CONTROLLER_LIST), SW_SHOW);
        ShowWindow(GetDlgItem(dialog, IDC_CONTROLLER_LABEL), SW_SHOW);
        FillControllerList(dialog);
        if (AdapterSettings.ControllerNumber > AdapterSettings.ControllerCount) {
            // The stored controller does not exist: ask for one before OK can be pressed. The list takes
            // the focus below, and returning FALSE keeps the dialog manager from moving it.
            ShowState(dialog, NothingChosen);
            result = FALSE;
        } else {
            ShownSelection = static_cast<int>(AdapterSettings.ControllerNumber - 1);
            SendDlgItemMessageA(dialog, IDC_CONTROLLER_LIST, CB_SETCURSEL, ShownSelection, 0);
            ShowState(dialog, StateOfCount(true, Counts->storedBChannels));
        }
    }
    SetControlTexts(dialog);
    FillMsnFields(dialog);
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Only once the dialog is shown: focus given to a dialog still hidden activates it unseen, and it
    // then keeps an inactive caption. Taking the focus shows the list hint.
    if (!result)
        SetFocus(GetDlgItem(dialog, IDC_CONTROLLER_LIST));
    return result;
}

BOOL OnPaint(HWND dialog)
{
    PAINTSTRUCT paint;
    BeginPaint(dialog, &paint);
    PaintLogo(ModuleHandle, GetDlgItem(dialog, IDC_LOGO), IDB_LOGO);
    EndPaint(dialog, &paint);
    return TRUE;
}

void ShowControllerListHint(HWND dialog)
{
    const char* const hints[] = {CallTexts->controllerMissingHint, CallTexts->countNotKnownHint,
                                 CallTexts->controllerHint, CallTexts->primaryRateControllerHint};
    ShowHint(dialog, hints[Shown]);
}

void ShowMsnHint(HWND dialog, int channel, bool outgoing)
{
    char suffix[100] = "";
    if (AdapterSettings.ControllerCount > 1) {
        const int selected = SelectedController(dialog);
        if (selected != CB_ERR)
            FormatBounded(suffix, sizeof suffix, CallTexts->controllerSuffixFormat, selected + 1);
        else if (outgoing)
            FormatBounded(suffix, sizeof suffix, "%s", CallTexts->noSelectionOutgoingSuffix);
    }
    const char* const format = outgoing ? CallTexts->outgoingMsnHintFormat : CallTexts->incomingMsnHintFormat;
    char hint[512];
    FormatBounded(hint, sizeof hint, format, channel, suffix);
    ShowHint(dialog, hint);
}

// The B channels of `controller`, asked in a wait of its own, as the state the fields would show.
ShownState AskState(uint32_t controller, uint32_t* channels)
{
    BeginCapiStretch();
    const bool known = KnownBChannelCount(controller, channels);
    return StateOfCount(known, *channels);
}

// Shows the state of the selection the list holds, and its hint. Each choice waits for the library on
// its own.
void OnControllerSelected(HWND dialog)
{
    const int selected = SelectedController(dialog);
    ShownSelection = selected;
    uint32_t channels = 0;
    ShowState(dialog, selected == CB_ERR ? NothingChosen : AskState(static_cast<uint32_t>(selected) + 1, &channels));
    ShowControllerListHint(dialog);
}

// OK takes what the dialog shows, and only that. A controller the list does not offer is never saved:
// OK waits for a choice, as its state says. Its B channels are asked once more (a controller renumbered,
// a server reconfigured since it was chosen): when they are not known, or put it in the other class than
// shown, the dialog shows what it learned and stays open, so that the next OK takes only what the
// administrator saw. The focus goes to the list, whose hint says why.
BOOL OnAccept(HWND dialog)
{
    const int selected = ControllerListInUse() ? SelectedController(dialog) : 0;
    if (selected == CB_ERR) {
        ShownSelection = CB_ERR;
        ShowState(dialog, NothingChosen);
    } else {
        const uint32_t controller =
            ControllerListInUse() ? static_cast<uint32_t>(selected) + 1 : AdapterSettings.ControllerNumber;
        uint32_t channels = 0;
        const ShownState asked = AskState(controller, &channels);
        if (asked != CountNotKnown && asked == Shown) {
            AdapterSettings.ControllerNumber = controller;
            Counts->confirmedBChannels = channels;
            ReadMsnFields(dialog);
            return EndDialog(dialog, IDOK);
        }
        const ShownState before = Shown;
        ShowState(dialog, asked);
        if (asked == CountNotKnown)
            ShowCountNotKnown(dialog, controller);
        else if (before != CountNotKnown)
            ShowBChannelsChanged(dialog, controller, channels);
    }
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(FocusHome(dialog)), TRUE);
    ShowControllerListHint(dialog);
    return TRUE;
}

// The list closed, however it closed: a list closed without a choice goes back to its selection
// without telling, and the state of an entry only browsed to must not stay behind.
BOOL OnSelectionStands(HWND dialog)
{
    if (SelectedController(dialog) != ShownSelection)
        OnControllerSelected(dialog);
    return TRUE;
}

BOOL OnCommand(HWND dialog, int control, int notification)
{
    switch (control) {
    case IDOK:
        if (notification == BN_CLICKED)
            return OnAccept(dialog);
        if (notification == BN_SETFOCUS)
            ShowHint(dialog, "");
        return FALSE;
    case IDCANCEL:
        if (notification == BN_CLICKED)
            return EndDialog(dialog, IDCANCEL);
        if (notification == BN_SETFOCUS)
            ShowHint(dialog, "");
        return FALSE;
    case IDC_OUTGOING_MSN1:
    case IDC_OUTGOING_MSN2:
        if (notification == EN_SETFOCUS)
            ShowMsnHint(dialog, control - 999, true);
        return FALSE;
    case IDC_INCOMING_MSN1:
    case IDC_INCOMING_MSN2:
        if (notification == EN_SETFOCUS)
            ShowMsnHint(dialog, control - 1029, false);
        return FALSE;
    case IDC_CONTROLLER_LIST:
        if (notification == CBN_SELCHANGE)
            OnControllerSelected(dialog);
        else if (notification == CBN_CLOSEUP)
            PostMessageA(dialog, SelectionStandsMessage, 0, 0);
        else if (notification == CBN_SETFOCUS)
            ShowControllerListHint(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

void SetMsnFieldsEnabled(HWND dialog, BOOL enable)
{
    for (size_t i = 0; i < sizeof MsnFieldsEnableOrder / sizeof MsnFieldsEnableOrder[0]; ++i)
        EnableWindow(GetDlgItem(dialog, MsnFieldsEnableOrder[i]), enable);
}

void ShowHint(HWND dialog, const char* text)
{
    SetDlgItemTextA(dialog, IDC_HINT_TEXT, text);
}

INT_PTR CALLBACK MsnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, lParam);
    case WM_PAINT:
        return OnPaint(dialog);
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case SelectionStandsMessage:
        return OnSelectionStands(dialog);
    default:
        return FALSE;
    }
}

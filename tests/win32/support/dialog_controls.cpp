// Window helpers for a thread that drives a dialog of another thread.
#include "dialog_controls.h"

#include <stdlib.h>

#include <atomic>
#include <set>

#include "resources/resource_ids.h"

// The English and German captions of the MSN dialog; the lookup below tries them in this order.
const char DialogCaption[] = "Kestin NDIS WAN CAPI Driver Properties";
const char GermanDialogCaption[] = "Eigenschaften des Kestin NDIS WAN CAPI-Treibers";
const std::vector<std::string> DialogCaptions = {DialogCaption, GermanDialogCaption};

// Searches the top-level dialog-class windows of either caption and returns the first that is
// visible and has the outgoing MSN field, or NULL; a threadId or processId of zero matches any
// thread or process.
HWND FindMsnDialog(DWORD threadId, DWORD processId)
{
    // Other test programs may show the same dialog at the same time: look past theirs. A message box of
    // the same caption has no MSN fields.
    for (const std::string& caption : DialogCaptions) {
        for (HWND dialog = FindWindowExA(NULL, NULL, "#32770", caption.c_str()); dialog != NULL;
             dialog = FindWindowExA(NULL, dialog, "#32770", caption.c_str())) {
            DWORD process = 0;
            const DWORD thread = GetWindowThreadProcessId(dialog, &process);
            if (IsWindowVisible(dialog) && GetDlgItem(dialog, IDC_OUTGOING_MSN1) != NULL &&
                (threadId == 0 || thread == threadId) && (processId == 0 || process == processId))
                return dialog;
        }
    }
    return NULL;
}

namespace {

// A message posted to the dialog is taken from its queue only by its modal loop, after the dialog
// manager has finished showing it. A hook on that thread's message retrieval sees it taken.
const WPARAM IdleMarker = 0x4B57;
// Shared between the waiting thread and the hook, which runs on the dialog's thread.
std::atomic<HWND> markedDialog(NULL);
std::atomic<bool> markerTaken(false);

// Called on the dialog's thread for each message it retrieves; only a PM_REMOVE retrieval counts,
// so a peek that leaves the marker queued does not end the wait.
LRESULT CALLBACK WatchForMarker(int code, WPARAM removal, LPARAM message)
{
    const MSG* taken = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && taken->message == WM_NULL && taken->wParam == IdleMarker &&
        taken->hwnd == markedDialog)
        markerTaken = true;
    return CallNextHookEx(NULL, code, removal, message);
}

}  // namespace

// Returns true once the dialog's thread has removed the marker. It returns false if the hook
// cannot be set, the dialog is destroyed, or 500 polls of 10 ms (about five seconds) pass. The
// flags are reset before the post so that a marker from an earlier wait cannot count.
bool WaitUntilDialogIdle(HWND dialog)
{
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, WatchForMarker, NULL, GetWindowThreadProcessId(dialog, NULL));
    if (hook == NULL)
        return false;
    markerTaken = false;
    markedDialog = dialog;
    PostMessageA(dialog, WM_NULL, IdleMarker, 0);
    for (int attempt = 0; attempt < 500 && !markerTaken && IsWindow(dialog); ++attempt)
        Sleep(10);
    UnhookWindowsHookEx(hook);
    markedDialog = NULL;
    return markerTaken;
}

// The thread polls every 10 ms for the caller's MSN dialog until Stop is called. It drives only
// the first dialog it finds, then posts a Cancel click so the modal loop ends even when drive left
// the dialog open.
DialogDriver::DialogDriver(DWORD caller, const std::function<void(HWND)>& drive) : returned_(false), shown_(false)
{
    thread_ = std::thread([this, caller, drive]() {
        while (!returned_) {
            HWND dialog = FindMsnDialog(caller);
            if (dialog == NULL) {
                Sleep(10);
                continue;
            }
            shown_ = true;
            WaitUntilDialogIdle(dialog);
            if (drive)
                drive(dialog);
            if (IsWindow(dialog))
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
    });
}

DialogDriver::~DialogDriver()
{
    Stop();
}

// Joining waits for a drive that is still running. A second call, as from the destructor, only
// returns shown_.
bool DialogDriver::Stop()
{
    returned_ = true;
    if (thread_.joinable())
        thread_.join();
    return shown_;
}

// Reads at most 1023 characters; a missing control or an error gives an empty string.
std::string ControlText(HWND dialog, int id)
{
    char text[1024];
    const int length = GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
    return std::string(text, length > 0 ? length : 0);
}

bool ControlEnabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Tests the control's own WS_VISIBLE bit, so a control hidden only through its parent still counts
// as visible.
bool ControlVisible(HWND dialog, int id)
{
    return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// Each attempt repaints and counts the distinct pixel colours of the client area afresh. It stops
// at three colours or after 40 attempts 50 ms apart, and returns the last count.
size_t ColoursShown(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    std::set<COLORREF> colours;
    for (int attempt = 0; attempt < 40 && colours.size() < 3; ++attempt) {
        if (attempt > 0)
            Sleep(50);
        UpdateWindow(dialog);
        UpdateWindow(control);
        RECT client;
        GetClientRect(control, &client);
        HDC dc = GetDC(control);
        colours.clear();
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x)
                colours.insert(GetPixel(dc, x, y));
        }
        ReleaseDC(control, dc);
    }
    return colours.size();
}

namespace {

// Sum of channel differences, e.g. (10,20,30) against (20,20,0) gives 10+0+30 = 40.
int Distance(COLORREF a, COLORREF b)
{
    return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) + abs(GetBValue(a) - GetBValue(b));
}

// Integer midpoint per channel, e.g. red 255 and 0 give 127.
COLORREF Between(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

}  // namespace

// Retries up to 40 times, 50 ms apart, since the frame may be repainted after the dialog shows;
// false if it never looks nearer the active colour.
bool CaptionDrawnActive(HWND dialog)
{
    // The caption's middle, just below the frame: its gradient is half-way between its two colours there.
    const COLORREF active = Between(GetSysColor(COLOR_ACTIVECAPTION), GetSysColor(COLOR_GRADIENTACTIVECAPTION));
    const COLORREF inactive = Between(GetSysColor(COLOR_INACTIVECAPTION), GetSysColor(COLOR_GRADIENTINACTIVECAPTION));
    RECT frame;
    GetWindowRect(dialog, &frame);
    const int x = (frame.right - frame.left) / 2;
    const int y = GetSystemMetrics(SM_CYFIXEDFRAME) + 2;
    bool drawnActive = false;
    for (int attempt = 0; attempt < 40 && !drawnActive; ++attempt) {
        if (attempt > 0)
            Sleep(50);
        HDC dc = GetWindowDC(dialog);
        const COLORREF shown = GetPixel(dc, x, y);
        ReleaseDC(dialog, dc);
        drawnActive = Distance(shown, active) < Distance(shown, inactive);
    }
    return drawnActive;
}

// Returns 0 when the thread has no focus or the focus is not a direct child of the dialog, such as
// a window inside a control.
int FocusedControl(HWND dialog)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, NULL), &info) || info.hwndFocus == NULL)
        return 0;
    return GetParent(info.hwndFocus) == dialog ? GetDlgCtrlID(info.hwndFocus) : 0;
}

// With lParam TRUE the dialog manager takes wParam as the window to focus and updates the default
// button as for a Tab move.
void MoveFocus(HWND dialog, int id)
{
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand for the dialog
// procedure to react as to a user's choice.
void SelectController(HWND dialog, int index)
{
    HWND list = GetDlgItem(dialog, IDC_CONTROLLER_LIST);
    SendMessageA(list, CB_SETCURSEL, index, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONTROLLER_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// CB_ERR (-1) when nothing is selected.
int ControllerSelection(HWND dialog)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_CONTROLLER_LIST, CB_GETCURSEL, 0, 0));
}

std::vector<std::string> ControllerEntries(HWND dialog)
{
    std::vector<std::string> entries;
    const int count = static_cast<int>(SendDlgItemMessageA(dialog, IDC_CONTROLLER_LIST, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char entry[64] = "";
        SendDlgItemMessageA(dialog, IDC_CONTROLLER_LIST, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
        entries.push_back(entry);
    }
    return entries;
}

// The edit control reports EN_CHANGE for WM_SETTEXT, so the dialog sees this as an edit of that
// field.
void TypeText(HWND dialog, int id, const std::string& text)
{
    SendDlgItemMessageA(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// SendMessageA returns only after the button has processed the click on the dialog's thread.
void Click(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

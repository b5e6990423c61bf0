// Running and driving the MSN dialog from a second thread.
#include "dialog_driver.h"

#include <thread>

#include "dialog/msn_dialog.h"
#include "entry/module.h"
#include "resources/resource_ids.h"
#include "test_support.h"

const char DialogCaption[] = "Kestin NDIS WAN CAPI Driver Properties";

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
        HWND dialog = FindWindowA("#32770", DialogCaption);
        if (dialog != NULL && IsWindowVisible(dialog) && GetWindowThreadProcessId(dialog, NULL) == threadId)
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

bool ControlVisible(HWND dialog, int id)
{
    return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

int FocusedControl(HWND dialog)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, NULL), &info) || info.hwndFocus == NULL)
        return 0;
    return GetParent(info.hwndFocus) == dialog ? GetDlgCtrlID(info.hwndFocus) : 0;
}

void MoveFocus(HWND dialog, int id)
{
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

void SelectController(HWND dialog, int index)
{
    HWND list = GetDlgItem(dialog, IDC_CONTROLLER_LIST);
    SendMessageA(list, CB_SETCURSEL, index, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONTROLLER_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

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

void TypeText(HWND dialog, int id, const std::string& text)
{
    SendDlgItemMessageA(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Click(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

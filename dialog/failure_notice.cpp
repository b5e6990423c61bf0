// The notices of settings that could not be read or saved, and of a CAPI library that does not answer
// or has changed its answer.
#include "dialog/failure_notice.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "capi/capi_library.h"
#include "language/texts.h"
#include "settings/tapi_key.h"

namespace {

// A text put together on the heap (key paths have no length limit of their own). Once memory runs out
// it stays as it was.
class NoticeText {
public:
    NoticeText() : text_(NULL), length_(0), failed_(false) {}
    ~NoticeText() { free(text_); }
    void Append(const char* part)
    {
        const size_t length = strlen(part);
        char* grown = failed_ ? NULL : static_cast<char*>(realloc(text_, length_ + length + 1));
        if (grown == NULL) {
            failed_ = true;
            return;
        }
        memcpy(grown + length_, part, length + 1);
        text_ = grown;
        length_ += length;
    }
    const char* Get() const { return text_ != NULL && !failed_ ? text_ : NULL; }

private:
    NoticeText(const NoticeText&);
    NoticeText& operator=(const NoticeText&);
    char* text_;
    size_t length_;
    bool failed_;
};

// The system's text for a registry error, without the line end it comes with, in a buffer of `size`.
void ReasonText(LONG error, char* reason, size_t size)
{
    char* text = NULL;
    // The system texts of some errors carry inserts; without IGNORE_INSERTS those give no text at all.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                   static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text),
                   0, NULL);
    if (text != NULL) {
        size_t length = strlen(text);
        while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
            --length;
        if (length >= size)
            length = size - 1;
        memcpy(reason, text, length);
        reason[length] = '\0';
        LocalFree(text);
    }
    if (text == NULL || reason[0] == '\0') {
        _snprintf(reason, size - 1, CallTexts->unknownReasonFormat, static_cast<long>(error));
        reason[size - 1] = '\0';
    }
}

// "HKEY_LOCAL_MACHINE\<path of the key>".
void AppendKey(NoticeText* notice, const char* keyPath, SettingsKey key)
{
    notice->Append("HKEY_LOCAL_MACHINE\\");
    if (key == InParametersKey) {
        notice->Append(keyPath);
    } else if (key == InTapiDeviceList) {
        notice->Append(TapiDevicesKeyPath);
    } else {
        ByteString device;
        if (!DeriveTapiDeviceKey(keyPath, &device) || device.bytes == NULL) {
            notice->Append(TapiDevicesKeyPrefix);
            return;
        }
        notice->Append(device.bytes);
        FreeByteString(&device);
    }
}

// "The registry key\n<key>" or "The value "<name>" of the registry key\n<key>".
void AppendPlace(NoticeText* notice, const char* keyPath, const SettingsPlace& place)
{
    if (place.value != NULL) {
        notice->Append(CallTexts->valueOfKeyBefore);
        notice->Append(place.value);
        notice->Append(CallTexts->valueOfKeyAfter);
    } else {
        notice->Append(CallTexts->registryKeyPlace);
    }
    AppendKey(notice, keyPath, place.key);
}

static_assert(SettingsStepCount == CreatingKey + 1, "a verb for each step");

// What failed where, and why.
void AppendFailure(NoticeText* notice, const char* keyPath, const SettingsFailure& failure)
{
    AppendPlace(notice, keyPath, failure.place);
    notice->Append(CallTexts->cannotBeBefore);
    notice->Append(CallTexts->couldNotBe[failure.step]);
    notice->Append(CallTexts->cannotBeAfter);
    char reason[512];
    ReasonText(failure.error, reason, sizeof reason);
    notice->Append(reason);
}

// A window icon loaded before any question was asked (see PrepareNotices).
HICON WindowIcon = NULL;

LRESULT CALLBACK GiveWindowIcon(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && WindowIcon != NULL &&
        (reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs->style & WS_CHILD) == 0)
        SendMessageA(reinterpret_cast<HWND>(wParam), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(WindowIcon));
    return CallNextHookEx(NULL, code, wParam, lParam);
}

// A message box with `icon`. A library that holds a question while it loads a DLL of its own holds the
// system's loader too, and some systems (Wine among them) ask the loader for any icon they load, a new
// window's default icon included: while the CAPI library holds a question, the box goes without `icon`
// (its text says it all) and gets the window icon loaded before, so that it comes at once.
void ShowBox(HWND owner, const char* text, UINT style, UINT icon)
{
    if (!CapiHoldsAQuestion()) {
        MessageBoxA(owner, text, CallTexts->caption, style | icon);
        return;
    }
    const HHOOK hook = SetWindowsHookExA(WH_CBT, GiveWindowIcon, NULL, GetCurrentThreadId());
    MessageBoxA(owner, text, CallTexts->caption, style);
    if (hook != NULL)
        UnhookWindowsHookEx(hook);
}

void Show(const char* text)
{
    // Topmost like the dialog it follows, so that it is not left behind other windows. Some systems
    // (Wine among them) give a box that style only for MB_SYSTEMMODAL, which asks for it as well.
    ShowBox(NULL, text, MB_OK | MB_SETFOREGROUND | MB_TOPMOST | MB_SYSTEMMODAL, MB_ICONERROR);
}

// The dialog's own box: the dialog waits for it, and stays open.
void ShowFromDialog(HWND dialog, const char* text)
{
    ShowBox(dialog, text, MB_OK, MB_ICONWARNING);
}

void Show(const NoticeText& notice)
{
    Show(notice.Get() != NULL ? notice.Get() : CallTexts->saveHeadline);
}

}  // namespace

void PrepareNotices()
{
    // A shared system icon: loaded once, never destroyed.
    if (WindowIcon == NULL)
        WindowIcon = LoadIconA(NULL, IDI_WARNING);
}

void ShowLoadFailure(const char* keyPath, const SettingsFailure& failure)
{
    NoticeText notice;
    notice.Append(CallTexts->loadHeadline);
    AppendFailure(&notice, keyPath, failure);
    Show(notice);
}

void ShowSaveFailure(const char* keyPath, const SaveReport& report)
{
    NoticeText notice;
    notice.Append(CallTexts->saveHeadline);
    AppendFailure(&notice, keyPath, report.failure);
    if (report.unrestoredCount > 0)
        notice.Append(CallTexts->unrestoredHeadline);
    for (size_t i = 0; i < report.unrestoredCount; ++i) {
        notice.Append("\n");
        AppendPlace(&notice, keyPath, report.unrestored[i]);
    }
    Show(notice);
}

void ShowCapiSilent()
{
    Show(CallTexts->capiSilent);
}

void ShowCountNotKnown(HWND dialog, uint32_t controller)
{
    char text[512];
    _snprintf(text, sizeof text - 1, CallTexts->countNotKnownFormat, static_cast<unsigned long>(controller));
    text[sizeof text - 1] = '\0';
    ShowFromDialog(dialog, text);
}

void ShowBChannelsChanged(HWND dialog, uint32_t controller, uint32_t bChannels)
{
    char text[512];
    _snprintf(text, sizeof text - 1, CallTexts->bChannelsChangedFormat, static_cast<unsigned long>(bChannels),
              static_cast<unsigned long>(controller));
    text[sizeof text - 1] = '\0';
    ShowFromDialog(dialog, text);
}

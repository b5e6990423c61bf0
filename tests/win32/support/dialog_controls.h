// Window helpers for a thread that drives the MSN dialog of another thread with SendMessage, the way a
// user's focus changes, typing and clicks reach it.
#ifndef KESTINWANPE_TESTS_WIN32_DIALOG_CONTROLS_H
#define KESTINWANPE_TESTS_WIN32_DIALOG_CONTROLS_H

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The dialog's caption, which its notices carry too, in English and in German; both, for whatever
// finds the dialog or its notices in either language.
extern const char DialogCaption[];
extern const char GermanDialogCaption[];
extern const std::vector<std::string> DialogCaptions;

// The shown MSN dialog of thread `threadId`, or of process `processId` when the thread is 0; or NULL.
HWND FindMsnDialog(DWORD threadId, DWORD processId = 0);

// Waits, at most 5 s, until the dialog's thread has finished what it was doing when the dialog showed
// (initialisation, the dialog manager's first focus) and takes messages in its modal loop. Only for a
// dialog of this process. False when it did not come to that.
bool WaitUntilDialogIdle(HWND dialog);

// For as long as it lives, a second thread waits for the MSN dialog of thread `caller`; once the dialog
// is shown and idle, `drive` gets it, and a dialog it leaves open is cancelled. Stop when the call that
// shows the dialog has returned.
class DialogDriver {
public:
    DialogDriver(DWORD caller, const std::function<void(HWND)>& drive);
    ~DialogDriver();
    bool Stop();  // whether the dialog came up

private:
    DialogDriver(const DialogDriver&);
    DialogDriver& operator=(const DialogDriver&);
    std::atomic<bool> returned_;
    bool shown_;
    std::thread thread_;
};

std::string ControlText(HWND dialog, int id);
bool ControlEnabled(HWND dialog, int id);
bool ControlVisible(HWND dialog, int id);
// How many colours the control shows once it has painted (waiting for that at most 2 s): a control that
// never draws itself shows only the dialog's background under it.
size_t ColoursShown(HWND dialog, int id);
// Whether the caption is drawn in the colours of an active window (waiting for that at most 2 s).
bool CaptionDrawnActive(HWND dialog);
int FocusedControl(HWND dialog);  // the control ID of the focus window, 0 when it is none of the dialog's
void MoveFocus(HWND dialog, int id);
void SelectController(HWND dialog, int index);  // as a user's choice in the list: selection, then CBN_SELCHANGE
int ControllerSelection(HWND dialog);
std::vector<std::string> ControllerEntries(HWND dialog);
void TypeText(HWND dialog, int id, const std::string& text);
void Click(HWND dialog, int id);

#endif

// Figures, not a test: what one PropertiesDialog call costs, run under wine beside the CAPI test double.
//   1. the skip path (a lone primary-rate controller), next to a bare replay of the same registry and
//      library calls made directly, and next to the same replay with its CAPI questions answered by one
//      worker thread per call (the floor of a design that bounds the wait for CAPI);
//   2. the time from the call until the dialog has painted, next to what the platform must spend on the
//      same template (the floor: template 101 with every control, run by a dialog procedure that does
//      nothing: no texts, no CAPI, no logo) and to an empty dialog of a minimal template;
//   3. the dialog with 1, 30, 127 (the most CAPI 2.0 can number), 1,000 and 65,535 controllers;
//   4. the DLL's size.
#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialog_controls.h"
#include "entry/properties_dialog.h"
#include "test_support.h"

namespace {

typedef DWORD(WINAPI* CapiInstalledEntry)(void);
typedef DWORD(WINAPI* CapiGetProfileEntry)(void* buffer, DWORD controller);

const char KeyPath[] = "SYSTEM\\CurrentControlSet\\Services\\KestinBench1\\Parameters";

double Now()
{
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency.QuadPart;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value a quarter (0.25) or three quarters (0.75) of the way up.
double Quantile(std::vector<double> values, double where)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(where * (values.size() - 1) + 0.5)];
}

template <typename Entry>
Entry Resolve(HMODULE module, const char* name)
{
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)(void)>(GetProcAddress(module, name)));
}

// One binding's worth of library calls: find (beside the program, where the double is), load by the
// full path, resolve; then the query; the caller releases.
HMODULE LoadCapi(CapiInstalledEntry* installed, CapiGetProfileEntry* profile)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    while (length > 0 && path[length - 1] != '\\')
        --length;
    lstrcpynA(path + length, "CAPI2032.DLL", static_cast<int>(sizeof path - length));
    GetFileAttributesA(path);
    HMODULE capi = LoadLibraryA(path);
    *installed = Resolve<CapiInstalledEntry>(capi, "CAPI_INSTALLED");
    *profile = Resolve<CapiGetProfileEntry>(capi, "CAPI_GET_PROFILE");
    return capi;
}

// The questions of one replayed call, either asked directly or handed to one worker thread that the
// first question starts and the end of the call ends, as a bounded design must.
class Questions {
public:
    explicit Questions(bool onWorker) : onWorker_(onWorker), thread_(NULL), ending_(false) {}
    ~Questions()
    {
        if (thread_ == NULL)
            return;
        ending_ = true;
        SetEvent(wake_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(wake_);
        CloseHandle(answered_);
    }
    DWORD Installed(CapiInstalledEntry installed)
    {
        return Ask([=]() { return installed(); });
    }
    DWORD Profile(CapiGetProfileEntry profile, unsigned char* buffer, DWORD controller)
    {
        return Ask([=]() { return profile(buffer, controller); });
    }

private:
    DWORD Ask(const std::function<DWORD()>& question)
    {
        if (!onWorker_)
            return question();
        if (thread_ == NULL) {
            wake_ = CreateEventA(NULL, FALSE, FALSE, NULL);
            answered_ = CreateEventA(NULL, FALSE, FALSE, NULL);
            thread_ = CreateThread(NULL, 0, &Questions::Answer, this, 0, NULL);
        }
        question_ = &question;
        SetEvent(wake_);
        WaitForSingleObject(answered_, INFINITE);
        return answer_;
    }
    static DWORD WINAPI Answer(void* parameter)
    {
        Questions* self = static_cast<Questions*>(parameter);
        for (;;) {
            WaitForSingleObject(self->wake_, INFINITE);
            if (self->ending_)
                return 0;
            self->answer_ = (*self->question_)();
            SetEvent(self->answered_);
        }
    }
    bool onWorker_;
    HANDLE thread_, wake_, answered_;
    volatile bool ending_;
    const std::function<DWORD()>* question_;
    DWORD answer_;
};

void Query(Questions* questions, DWORD controller)
{
    CapiInstalledEntry installed;
    CapiGetProfileEntry profile;
    HMODULE capi = LoadCapi(&installed, &profile);
    unsigned char buffer[64] = {};
    if (questions->Installed(installed) == 0)
        questions->Profile(profile, buffer, controller);
    FreeLibrary(capi);
}

// Reads a value as the save does: its size, then its data when it is there.
void ReadValue(HKEY key, const char* name)
{
    unsigned char data[512];
    DWORD type, size = 0;
    if (RegQueryValueExA(key, name, NULL, NULL, NULL, &size) == ERROR_SUCCESS) {
        size = sizeof data;
        RegQueryValueExA(key, name, NULL, &type, data, &size);
    }
}

// The registry and library calls of one skip-path call, made directly; the CAPI questions on one worker
// thread when `onWorker`.
void BareReplay(bool onWorker)
{
    Questions questions(onWorker);
    HKEY key;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath, 0, KEY_READ, &key);
    for (const char* name : {"CntrlNr", "MSNs"})
        ReadValue(key, name);
    RegCloseKey(key);

    CapiInstalledEntry installed;
    CapiGetProfileEntry profile;
    HMODULE held = LoadCapi(&installed, &profile);
    unsigned char buffer[64] = {};
    if (questions.Installed(installed) == 0)
        questions.Profile(profile, buffer, 0);
    Query(&questions, 1);

    RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | READ_CONTROL,
                  &key);
    // What is there before the save, then the save's own question and its writes.
    for (const char* name : {"CntrlNr", "WanEndPoints", "MSNs", "NetworkNumber"})
        ReadValue(key, name);
    Query(&questions, 1);
    const DWORD controller = 1;
    RegSetValueExA(key, "CntrlNr", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&controller), sizeof controller);
    const DWORD endpoints = 30;
    RegSetValueExA(key, "WanEndPoints", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&endpoints), sizeof endpoints);
    RegDeleteValueA(key, "MSNs");
    RegCloseKey(key);
    FreeLibrary(held);
}

void SeedKey()
{
    DeleteKeyTree("SYSTEM\\CurrentControlSet\\Services\\KestinBench1");
    WriteValues(KeyPath, {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, std::string("1;2\0\0", 5))}});
}

// Waits for the first dialog of `caller` that is visible and has nothing left to paint.
HWND WaitUntilPainted(DWORD caller, const char* caption, double* when)
{
    for (;;) {
        HWND dialog = FindWindowA("#32770", caption);
        if (dialog && IsWindowVisible(dialog) && GetWindowThreadProcessId(dialog, NULL) == caller &&
            !GetUpdateRect(dialog, NULL, FALSE)) {
            *when = Now();
            return dialog;
        }
        // Every look asks the wineserver, which the dialog needs too: a look a millisecond at most.
        Sleep(1);
    }
}

// Does nothing but what every dialog procedure must: lets the dialog manager set the focus, and ends.
INT_PTR CALLBACK EmptyDialogProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        return EndDialog(dialog, 0);
    return message == WM_INITDIALOG;
}

// A template of the same size, styles and font, with no controls.
std::vector<WORD> MinimalTemplate(const char* caption)
{
    std::vector<WORD> words;
    const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    words.push_back(LOWORD(style));
    words.push_back(HIWORD(style));
    words.insert(words.end(), {0, 0, 0, 0, 0, 260, 164, 0, 0});
    for (const char* c = caption; *c; ++c)
        words.push_back(static_cast<WORD>(*c));
    words.push_back(0);
    words.push_back(10);
    for (const char* c = "MS Sans Serif"; *c; ++c)
        words.push_back(static_cast<WORD>(*c));
    words.push_back(0);
    return words;
}

// Seconds from calling the entry until its dialog has painted; the dialog is then cancelled.
double TimeMsnDialog(PropertiesDialogEntry entry, LPSTR* argv)
{
    const DWORD caller = GetCurrentThreadId();
    double painted = 0;
    std::thread closer([&]() {
        HWND dialog = WaitUntilPainted(caller, DialogCaption, &painted);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    LPSTR result;
    const double start = Now();
    entry(1, argv, &result);
    closer.join();
    return painted - start;
}

// The same for a dialog that `show` runs with EmptyDialogProc, whose caption stays `caption`.
double TimeDialogDoingNothing(const char* caption, const std::function<void()>& show)
{
    const DWORD caller = GetCurrentThreadId();
    double painted = 0;
    std::thread closer([&]() {
        HWND dialog = WaitUntilPainted(caller, caption, &painted);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    });
    const double start = Now();
    show();
    closer.join();
    return painted - start;
}

}  // namespace

int main()
{
    setvbuf(stdout, NULL, _IONBF, 0);
    CapiDoubleControl capi;
    HMODULE dll = LoadLibraryA("kestinwanpe.dll");
    auto entry = Resolve<PropertiesDialogEntry>(dll, "PropertiesDialog");
    if (entry == NULL) {
        fprintf(stderr, "kestinwanpe.dll not usable\n");
        return 2;
    }
    char path[sizeof KeyPath];
    memcpy(path, KeyPath, sizeof KeyPath);
    LPSTR argv[] = {path};
    LPSTR result;

    // 1. The skip path.
    capi.SetControllers({30});
    const int rounds = 300;
    std::vector<double> entryTimes, replayTimes, workerReplayTimes;
    for (int i = 0; i < rounds; ++i) {
        SeedKey();
        double start = Now();
        entry(1, argv, &result);
        entryTimes.push_back(Now() - start);
        SeedKey();
        start = Now();
        BareReplay(false);
        replayTimes.push_back(Now() - start);
        SeedKey();
        start = Now();
        BareReplay(true);
        workerReplayTimes.push_back(Now() - start);
    }
    const double entryMedian = Median(entryTimes), replayMedian = Median(replayTimes);
    const double workerReplayMedian = Median(workerReplayTimes);
    printf("skip path, median of %d calls: PropertiesDialog %.1f us, bare replay %.1f us (ratio %.2f), bare replay "
           "with the questions on one worker thread %.1f us (ratio %.2f)\n",
           rounds, entryMedian * 1e6, replayMedian * 1e6, entryMedian / replayMedian, workerReplayMedian * 1e6,
           entryMedian / workerReplayMedian);

    // 2. From the call until the dialog has painted, next to the floor and an empty dialog, in turns. The
    // machine's pace drifts between rounds more than the dialogs differ, so each round's full call is
    // set against the floor of the same round.
    capi.SetControllers({2, 2});
    std::vector<double> dialogTimes, floorTimes, emptyTimes, ratios;
    const std::vector<WORD> empty = MinimalTemplate("Empty");
    const int dialogRounds = 101;
    for (int i = 0; i < dialogRounds; ++i) {
        SeedKey();
        dialogTimes.push_back(TimeMsnDialog(entry, argv));
        // Template 101's own caption is "T": the dialog procedure sets the real one.
        floorTimes.push_back(TimeDialogDoingNothing("T", [dll]() {
            DialogBoxParamA(dll, MAKEINTRESOURCEA(101), NULL, EmptyDialogProc, 0);
        }));
        emptyTimes.push_back(TimeDialogDoingNothing("Empty", [&empty]() {
            DialogBoxIndirectParamA(GetModuleHandleA(NULL), reinterpret_cast<LPCDLGTEMPLATEA>(empty.data()), NULL,
                                    EmptyDialogProc, 0);
        }));
        ratios.push_back(dialogTimes.back() / floorTimes.back());
    }
    printf("until painted, median of %d rounds: PropertiesDialog with the MSN dialog %.1f ms, floor (template 101 "
           "doing nothing) %.1f ms, empty dialog %.1f ms\n",
           dialogRounds, Median(dialogTimes) * 1e3, Median(floorTimes) * 1e3, Median(emptyTimes) * 1e3);
    printf("PropertiesDialog / floor, round by round: median %.2f (middle half %.2f to %.2f)\n", Median(ratios),
           Quantile(ratios, 0.25), Quantile(ratios, 0.75));

    // 3. Initialisation with many controllers (the list holds one entry each).
    for (uint32_t count : {1u, 30u, 127u, 1000u, 65535u}) {
        capi.SetControllers(std::vector<uint16_t>(count, 2));
        std::vector<double> times;
        for (int i = 0; i < 7; ++i) {
            SeedKey();
            times.push_back(TimeMsnDialog(entry, argv));
        }
        printf("dialog with %5lu controllers: %.1f ms until painted (median of 7)\n",
               static_cast<unsigned long>(count), Median(times) * 1e3);
    }

    // 4. Size.
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    GetFileAttributesExA("kestinwanpe.dll", GetFileExInfoStandard, &attributes);
    printf("kestinwanpe.dll: %lu bytes (limit 49152)\n", attributes.nFileSizeLow);

    FreeLibrary(dll);
    DeleteKeyTree("SYSTEM\\CurrentControlSet\\Services\\KestinBench1");
    return 0;
}

// Calls one at a time: a call inside a call, a thread that ends inside a call, calls from two threads.
#include "entry_fixture.h"

namespace {

// Calls made on the caller's thread while its own call runs, from a timer that the dialog's message
// loop runs, return "CANCEL" at once and change nothing: not the settings, the counts or the key of
// the running call, which ends as it would have alone; and once it has ended, a call from another
// thread gets its turn.
namespace inner {

PropertiesDialogEntry entry;
std::string keyPath;
std::atomic<bool> returned(false);
std::vector<std::string> results;

std::string CallEntry()
{
    std::string path = keyPath;
    LPSTR argv[] = {&path[0]};
    LPSTR text = nullptr;
    const BOOL called = entry(1, argv, &text);
    return called && text != nullptr ? text : "(none)";
}

void CALLBACK MakeCalls(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(NULL, timer);
    results.push_back(CallEntry());
    results.push_back(CallEntry());
    returned = true;
}

DWORD WINAPI RunOnThisThread(void* work)
{
    (*static_cast<std::function<void()>*>(work))();
    return 0;
}

// A dialog of the inner call, if it showed one: another MSN dialog of the caller's thread.
BOOL CALLBACK CancelOtherDialog(HWND window, LPARAM outer)
{
    char caption[128] = "";
    GetWindowTextA(window, caption, sizeof caption);
    if (window != reinterpret_cast<HWND>(outer) && strcmp(caption, DialogCaption) == 0)
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
}

}  // namespace inner

TEST_F(Entry, ACallInsideACallChangesNothing)
{
    const std::string innerService = ServicesKey + service + "9";
    const std::string innerKey = innerService + "\\Parameters";
    const ValueMap innerStored = {{"CntrlNr", Dword(3)}, {"MSNs", Text(REG_MULTI_SZ, Multi("9\0\0", 3))}};
    const struct {
        const char* name;
        std::vector<uint16_t> controllers;
        ValueMap stored;
        ValueMap saved;
    } cases[] = {
        // The primary-rate controller learned at initialisation; the CAPI answers nothing more after it.
        {"learned primary-rate controller", {2, 30},
         {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}},
         {{"CntrlNr", Dword(2)}, {"WanEndPoints", Dword(30)}}},
        // One controller, no list; the inner key's controller 3 would ask for a list.
        {"one controller", {2}, {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}},
         {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("5;1\0\0", 5))}}},
    };
    for (const auto& c : cases) {
        Reset();
        DeleteKeyTree(innerService);
        WriteValues(keyPath, c.stored);
        WriteValues(innerKey, innerStored);
        capi.SetControllers(c.controllers);
        capi.State().installedResult = 0;
        Load();
        inner::entry = entry;
        inner::keyPath = innerKey;
        inner::returned = false;
        inner::results.clear();
        // Only a message loop runs the timer: the dialog's is the first this call runs.
        ASSERT_NE(SetTimer(NULL, 0, 10, inner::MakeCalls), 0u);
        bool innerReturnedAtOnce = false;
        const Outcome outcome = Call([&](HWND dialog) {
            // From now on the CAPI says it is not installed: only what the call learned can stand.
            capi.State().installedResult = 0x1009;
            for (int waited = 0; !inner::returned && waited < 3000; waited += 10)
                Sleep(10);
            innerReturnedAtOnce = inner::returned;
            if (!innerReturnedAtOnce)
                EnumThreadWindows(GetWindowThreadProcessId(dialog, NULL), inner::CancelOtherDialog,
                                  reinterpret_cast<LPARAM>(dialog));
            if (ControlEnabled(dialog, IDC_OUTGOING_MSN1))
                TypeText(dialog, IDC_OUTGOING_MSN1, "5");
            Click(dialog, IDOK);
        });
        EXPECT_TRUE(innerReturnedAtOnce) << c.name;
        EXPECT_EQ(inner::results, (std::vector<std::string>{"CANCEL", "CANCEL"})) << c.name;
        EXPECT_EQ(ReadValues(innerKey), innerStored) << c.name;
        EXPECT_EQ(outcome.result, "") << c.name;
        EXPECT_EQ(ReadValues(keyPath), c.saved) << c.name;
        // The turn is free again: a call from another thread gets its dialog, cancelled there.
        capi.State().installedResult = 0;
        Outcome other = {};
        std::function<void()> callFromOtherThread = [&] { other = Call([](HWND d) { Click(d, IDCANCEL); }); };
        const HANDLE thread = CreateThread(NULL, 0, inner::RunOnThisThread, &callFromOtherThread, 0, NULL);
        ASSERT_NE(thread, nullptr);
        const bool otherReturned = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
        EXPECT_TRUE(otherReturned) << c.name << ": the call from another thread got no turn";
        if (!otherReturned)
            TerminateThread(thread, 1);
        CloseHandle(thread);
        EXPECT_TRUE(other.dialogShown) << c.name;
        EXPECT_EQ(other.result, otherReturned ? "CANCEL" : "") << c.name;
        Unload();
    }
    DeleteKeyTree(innerService);
}

namespace ending {

PropertiesDialogEntry entry;
std::string keyPath;

void CALLBACK EndThread(HWND, UINT, UINT_PTR, DWORD)
{
    ExitThread(0);
}

DWORD WINAPI CallAndEndInside(void*)
{
    SetTimer(NULL, 0, 300, EndThread);
    std::string path = keyPath;
    LPSTR argv[] = {&path[0]};
    LPSTR result = nullptr;
    entry(1, argv, &result);
    return 1;
}

}  // namespace ending

// A thread that ends inside a call (here from a timer that the dialog's message loop runs) leaves its
// turn behind: the next call takes it, and runs as any other.
TEST_F(Entry, AThreadThatEndsInsideACallDoesNotBlockTheNext)
{
    WriteValues(keyPath, {{"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}});
    Load();
    ending::entry = entry;
    ending::keyPath = keyPath;
    DWORD threadId = 0;
    const HANDLE thread = CreateThread(NULL, 0, ending::CallAndEndInside, NULL, 0, &threadId);
    ASSERT_NE(thread, nullptr);
    bool dialogShown = false;
    while (WaitForSingleObject(thread, 10) == WAIT_TIMEOUT)
        dialogShown = dialogShown || FindMsnDialog(threadId) != NULL;
    DWORD exitCode = 1;
    GetExitCodeThread(thread, &exitCode);
    CloseHandle(thread);
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(exitCode, 0u) << "the thread's call returned";

    std::string field;
    const Outcome outcome = Call([&](HWND dialog) {
        field = ControlText(dialog, IDC_OUTGOING_MSN1);
        TypeText(dialog, IDC_OUTGOING_MSN1, "2");
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(outcome.dialogShown);
    EXPECT_EQ(field, "1");
    EXPECT_EQ(outcome.result, "");
    EXPECT_EQ(ReadValues(keyPath), (ValueMap{{"MSNs", Text(REG_MULTI_SZ, Multi("2;1\0\0", 5))}}));
}

// A second caller waits until the first call has returned; the two never share the dialog, the
// settings or the CAPI worker, and neither waits for CAPI on the other's account.
TEST_F(Entry, CallsAreMadeOneAtATime)
{
    const std::string secondService = ServicesKey + service + "8";
    const std::string secondKey = secondService + "\\Parameters";
    DeleteKeyTree(secondService);
    WriteValues(keyPath, {{"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}});
    WriteValues(secondKey, {{"MSNs", Text(REG_MULTI_SZ, Multi("2\0\0", 3))}});
    capi.SetControllers({2, 2});
    Load();

    const DWORD firstCaller = GetCurrentThreadId();
    std::atomic<bool> firstReturned(false), secondReturned(false);
    std::atomic<DWORD> secondCaller(0);
    std::string firstField, secondField;
    bool secondShownWhileFirstOpen = false;
    DWORD secondReturnedAfterOk = 0;
    std::string secondResult;
    std::thread second;
    std::thread driver([&]() {
        HWND first = NULL;
        while ((first = FindMsnDialog(firstCaller)) == NULL)
            Sleep(10);
        WaitUntilDialogIdle(first);
        firstField = ControlText(first, IDC_OUTGOING_MSN1);
        // The second caller starts while the first dialog is open, and must not get one of its own.
        second = std::thread([&]() {
            secondCaller = GetCurrentThreadId();
            std::string path = secondKey;
            LPSTR argv[] = {&path[0]};
            LPSTR result = nullptr;
            entry(1, argv, &result);
            secondResult = result ? result : "(none)";
            secondReturned = true;
        });
        while (secondCaller == 0)
            Sleep(1);
        Sleep(500);
        secondShownWhileFirstOpen = FindMsnDialog(secondCaller) != NULL || secondReturned;
        TypeText(first, IDC_OUTGOING_MSN1, "11");
        Click(first, IDOK);
        HWND other = NULL;
        while ((other = FindMsnDialog(secondCaller)) == NULL && !secondReturned)
            Sleep(10);
        if (other == NULL)
            return;
        WaitUntilDialogIdle(other);
        secondField = ControlText(other, IDC_OUTGOING_MSN1);
        TypeText(other, IDC_OUTGOING_MSN1, "22");
        const DWORD ok = GetTickCount();
        Click(other, IDOK);
        while (!secondReturned)
            Sleep(5);
        secondReturnedAfterOk = GetTickCount() - ok;
    });
    std::string path = keyPath;
    LPSTR argv[] = {&path[0]};
    LPSTR result = nullptr;
    EXPECT_TRUE(entry(1, argv, &result));
    firstReturned = true;
    driver.join();
    second.join();

    EXPECT_STREQ(result, "");
    EXPECT_EQ(secondResult, "");
    EXPECT_FALSE(secondShownWhileFirstOpen);
    EXPECT_EQ(firstField, "1");
    EXPECT_EQ(secondField, "2");
    // Well below the five seconds a question of the other call could cost.
    EXPECT_LT(secondReturnedAfterOk, 4000u);
    EXPECT_EQ(ReadValues(keyPath)["MSNs"], Text(REG_MULTI_SZ, Multi("11;1\0\0", 6)));
    EXPECT_EQ(ReadValues(secondKey)["MSNs"], Text(REG_MULTI_SZ, Multi("22;2\0\0", 6)));
    // Nothing of either call is left running: the module goes as soon as it is let go.
    Unload();
    EXPECT_TRUE(WaitUntilUnloaded("kestinwanpe.dll", 5000));
    DeleteKeyTree(secondService);
}

}  // namespace

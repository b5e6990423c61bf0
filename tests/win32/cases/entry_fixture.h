// The fixture of the tests of PropertiesDialog end to end: kestinwanpe.dll loaded with LoadLibraryA and
// its export taken with GetProcAddress, as the driver's setup does, on the real registry, with the CAPI
// test double beside it. A second thread plays the administrator at the dialog. Also the texts the
// dialog and its notices show.
#ifndef KESTINWANPE_TESTS_WIN32_CASES_ENTRY_FIXTURE_H
#define KESTINWANPE_TESTS_WIN32_CASES_ENTRY_FIXTURE_H

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "dialog_controls.h"
#include "entry/properties_dialog.h"
#include "resources/resource_ids.h"
#include "test_support.h"

const std::string MissingControllerHint =
    "The specified ISDN-Controller does not exist.\nPlease select an ISDN-Controller from the list.";
const std::string PrimaryRateHint =
    "The ISDN-Controller selected is an ISDN-Controller for the S2M port.\nMSN configurations are not possible "
    "for the S2M controller or the Kestin ISDN-Controller Sable / Sable-R.";

const auto Multi = Bytes;

// The export, taken the way the driver's setup takes it.
inline PropertiesDialogEntry TakeEntry(HMODULE module)
{
    return reinterpret_cast<PropertiesDialogEntry>(
        reinterpret_cast<void (*)(void)>(GetProcAddress(module, "PropertiesDialog")));
}

struct Outcome {
    BOOL returned;
    bool resultWritten;
    std::string result;
    bool dialogShown;
    DWORD milliseconds;  // until the entry returned
};

class Entry : public ::testing::Test, protected ScratchAdapter {
protected:
    Entry() : ScratchAdapter("Ke", '2') {}
    void SetUp() override
    {
        ASSERT_TRUE(CreateKeyPath(keyPath));
        capi.SetControllers({2});
    }
    void TearDown() override
    {
        Unload();
        // A call leaves CAPI loaded by design; the next test starts without it.
        while (HMODULE stale = GetModuleHandleA("CAPI2032.DLL"))
            FreeLibrary(stale);
        RestoreCapi();
        EXPECT_TRUE(watcher.Texts().empty()) << "a CAPI load error was reported";
        EXPECT_TRUE(notices.Texts().empty()) << "a notice nobody expected: " << notices.Texts()[0];
    }

    void Load()
    {
        module = LoadLibraryA("kestinwanpe.dll");
        ASSERT_NE(module, nullptr);
        entry = TakeEntry(module);
        ASSERT_NE(entry, nullptr);
    }
    void Unload()
    {
        if (module != NULL)
            FreeLibrary(module);
        module = NULL;
        entry = NULL;
    }

    // Calls the entry on this thread with the adapter's key path; `drive`, if the dialog comes up, gets
    // it on a second thread. A dialog left open is cancelled.
    Outcome Call(const std::function<void(HWND)>& drive = nullptr, DWORD argc = 1)
    {
        return CallOn(keyPath, drive, argc);
    }
    Outcome CallOn(const std::string& keyPathToPass, const std::function<void(HWND)>& drive = nullptr,
                   DWORD argc = 1)
    {
        DialogDriver driver(GetCurrentThreadId(), drive);
        char untouched[] = "untouched";
        LPSTR result = untouched;
        std::string path = keyPathToPass;
        LPSTR argv[] = {&path[0], &path[0]};
        Outcome outcome;
        const DWORD start = GetTickCount();
        outcome.returned = entry(argc, argv, &result);
        outcome.milliseconds = GetTickCount() - start;
        // The driver's thread ends here: a thread's end waits for the system's loader.
        outcome.dialogShown = driver.Stop();
        outcome.resultWritten = result != untouched;
        outcome.result = result;
        return outcome;
    }

    // Takes CAPI2032.DLL away from beside the test, so that no CAPI library can be found.
    void HideCapi()
    {
        ASSERT_TRUE(MoveFileExA(CapiPath().c_str(), (CapiPath() + ".hidden").c_str(), MOVEFILE_REPLACE_EXISTING));
    }
    void RestoreCapi() { MoveFileA((CapiPath() + ".hidden").c_str(), CapiPath().c_str()); }
    static std::string CapiPath() { return ExecutableDirectory() + "\\CAPI2032.DLL"; }

    // Lets the module go and waits until it is unloaded: a worker left inside the CAPI library keeps it
    // (and the library) loaded until the double lets the worker out.
    void UnloadOnceReleased()
    {
        Unload();
        capi.State().holdInstalled = capi.State().holdProfile = 0;
        capi.State().answerOnly = 0;
        EXPECT_TRUE(WaitUntilUnloaded("kestinwanpe.dll", 10000));
        EXPECT_EQ(capi.State().answering, 0u);
    }

    CapiDoubleControl capi;
    MessageBoxWatcher watcher;
    MessageBoxWatcher notices{DialogCaptions};
    HMODULE module = NULL;
    PropertiesDialogEntry entry = NULL;
};

const std::string CapiSilentText =
    "The CAPI 2.0 library does not answer, so the ISDN-Controllers cannot be configured now. Nothing was changed.";
const std::string CountNotKnownHint =
    "The number of B channels of the ISDN-Controller selected is not known: the CAPI 2.0 library does not "
    "answer.\nPlease select another ISDN-Controller, or cancel.";

inline std::string CountNotKnownNotice(int controller)
{
    return "The CAPI 2.0 library did not answer, so the number of B channels of ISDN-Controller " +
           std::to_string(controller) + " is not known. Nothing was saved: select another ISDN-Controller, press "
           "OK again later, or cancel.";
}

inline std::string BChannelsChangedNotice(int controller, int bChannels)
{
    return "The CAPI 2.0 library now reports " + std::to_string(bChannels) + " B channels for ISDN-Controller " +
           std::to_string(controller) + ", so the settings shown have changed. Nothing was saved: check them, then "
           "press OK again, or cancel.";
}

const std::string ControllerHint =
    "Specify the number of the ISDN-Controller to be used. If you work with the Kestin ISDN-Controller Lumen, "
    "enter the number of the S0 port (see manual).";

struct HostRun {
    DWORD exitCode;
    std::string output;
    std::vector<std::string> notices;  // the texts of the message boxes captioned like the dialog
    DWORD milliseconds;  // from the start until the host ended, or until it was stopped
    bool stopped;        // still running at the limit: ended by force
};

// Runs the setup host beside the test with `arguments`, the CAPI test double answering `channels` on
// its own; `drive` gets the host's dialog if one comes up.
inline HostRun RunSetupHost(const std::string& arguments, const char* channels,
                     const std::function<void(HWND)>& drive = nullptr, DWORD limit = 120000)
{
    // The host is another process: the double answers it from the channel list, not from our state.
    char state[32] = "";
    GetEnvironmentVariableA(CAPI_DOUBLE_STATE_VARIABLE, state, sizeof state);
    SetEnvironmentVariableA(CAPI_DOUBLE_STATE_VARIABLE, NULL);
    SetEnvironmentVariableA(CAPI_DOUBLE_CHANNELS_VARIABLE, channels);
    ProgramRun host;
    const bool started =
        host.Start("\"" + ExecutableDirectory() + "\\kestin_setup_host.exe\" " + arguments, ExecutableDirectory());
    SetEnvironmentVariableA(CAPI_DOUBLE_CHANNELS_VARIABLE, NULL);
    if (state[0])
        SetEnvironmentVariableA(CAPI_DOUBLE_STATE_VARIABLE, state);
    if (!started)
        return HostRun{0xFFFFFFFF, "not started", {}, 0, false};

    MessageBoxWatcher notices(DialogCaptions, host.ProcessId());
    std::atomic<bool> finished(false);
    std::thread driver([&]() {
        while (!finished) {
            if (HWND dialog = FindMsnDialog(0, host.ProcessId())) {
                if (drive)
                    drive(dialog);
                return;
            }
            Sleep(10);
        }
    });
    host.Finish(limit);
    finished = true;
    driver.join();
    return HostRun{host.exitCode, host.output, notices.Texts(), host.milliseconds, host.stopped};
}

#endif

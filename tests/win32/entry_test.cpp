// PropertiesDialog end to end: kestinwanpe.dll loaded with LoadLibraryA and its export taken with
// GetProcAddress, as the driver's setup does, on the real registry, with the CAPI test double beside
// it. A second thread plays the administrator at the dialog.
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

namespace {

const std::string MissingControllerHint =
    "The specified ISDN-Controller does not exist.\nPlease select an ISDN-Controller from the list.";
const std::string PrimaryRateHint =
    "The ISDN-Controller selected is an ISDN-Controller for the S2M port.\nMSN configurations are not possible "
    "for the S2M controller or the Kestin ISDN-Controller Sable / Sable-R.";

const auto Multi = Bytes;

// The export, taken the way the driver's setup takes it.
PropertiesDialogEntry TakeEntry(HMODULE module)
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
    MessageBoxWatcher notices{DialogCaption};
    HMODULE module = NULL;
    PropertiesDialogEntry entry = NULL;
};

const std::string CapiSilentText =
    "The CAPI 2.0 library does not answer, so the ISDN-Controllers cannot be configured now. Nothing was changed.";
const std::string CountNotKnownHint =
    "The number of B channels of the ISDN-Controller selected is not known: the CAPI 2.0 library does not "
    "answer.\nPlease select another ISDN-Controller, or cancel.";

std::string CountNotKnownNotice(int controller)
{
    return "The CAPI 2.0 library did not answer, so the number of B channels of ISDN-Controller " +
           std::to_string(controller) + " is not known. Nothing was saved: select another ISDN-Controller, press "
           "OK again later, or cancel.";
}

TEST_F(Entry, TracedCall)
{
    WriteValues(keyPath, {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("111;222\0" "333\0\0", 13))}});
    capi.SetControllers({2, 2});
    Load();
    std::vector<std::string> fields;
    std::vector<std::string> entries;
    int selection = -1;
    const Outcome outcome = Call([&](HWND dialog) {
        for (int id : {IDC_OUTGOING_MSN1, IDC_INCOMING_MSN1, IDC_OUTGOING_MSN2, IDC_INCOMING_MSN2})
            fields.push_back(ControlText(dialog, id));
        entries = ControllerEntries(dialog);
        selection = ControllerSelection(dialog);
        TypeText(dialog, IDC_INCOMING_MSN1, "");
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(outcome.returned);
    EXPECT_TRUE(outcome.dialogShown);
    EXPECT_EQ(outcome.result, "");
    EXPECT_EQ(fields, (std::vector<std::string>{"111", "222", "333", "333"}));
    EXPECT_EQ(entries, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(selection, 1);
    EXPECT_EQ(ReadValues(keyPath), (ValueMap{{"CntrlNr", Dword(2)},
                                             {"MSNs", Text(REG_MULTI_SZ, Multi("111;\0" "333\0\0", 10))}}));
    EXPECT_FALSE(KeyExists(tapiKey));
}

TEST_F(Entry, WrongArgumentCountDoesNothing)
{
    const ValueMap stored = {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))},
                             {"NetworkNumber", Sz("42")}};
    WriteValues(keyPath, stored);
    Load();
    capi.TakeLog();
    for (DWORD argc : {0u, 2u}) {
        const Outcome outcome = Call(nullptr, argc);
        EXPECT_FALSE(outcome.returned) << argc;
        EXPECT_FALSE(outcome.resultWritten) << argc;
        EXPECT_FALSE(outcome.dialogShown) << argc;
    }
    EXPECT_EQ(ReadValues(keyPath), stored);
    EXPECT_FALSE(KeyExists(tapiKey));
    EXPECT_EQ(capi.TakeLog(), "") << "CAPI was asked";
}

TEST_F(Entry, LonePrimaryRateControllerIsSavedWithoutDialog)
{
    WriteValues(keyPath, {{"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}, {"NetworkNumber", Sz("5551234")}});
    capi.SetControllers({30});
    Load();
    capi.TakeLog();
    const Outcome outcome = Call();
    EXPECT_TRUE(outcome.returned);
    EXPECT_FALSE(outcome.dialogShown);
    EXPECT_EQ(outcome.result, "");
    EXPECT_EQ(ReadValues(keyPath), (ValueMap{{"NetworkNumber", Sz("5551234")}, {"WanEndPoints", Dword(30)}}));
    EXPECT_EQ(ReadValues(tapiKey), (ValueMap{{"Address", Text(REG_MULTI_SZ, AddressList("5551234", 30))},
                                             {"Media Type", Text(REG_SZ, Multi("ISDN\0", 5))}}));
    // The call's binding and count, the skip test's query, the save's query.
    EXPECT_EQ(capi.TakeLog(), "installed profile(0) installed profile(1) installed profile(1)");
}

// The skip test asks for controller 1's B channels only when one controller is installed and no higher
// number is stored; what the dialog asks at initialisation (the selected controller) follows it.
TEST_F(Entry, SkipTestAsksForBChannelsOnlyForALoneController)
{
    const struct {
        const char* name;
        std::vector<uint16_t> controllers;
        DWORD storedNumber;
        const char* logWhenShown;
    } cases[] = {
        {"two controllers", {30, 30}, 2, "installed profile(0) installed profile(2)"},
        {"stored number 2 of one", {30}, 2, "installed profile(0)"},
        {"lone basic-rate controller", {2}, 1, "installed profile(0) installed profile(1)"},
    };
    for (const auto& c : cases) {
        DeleteKeyTree(serviceKey);
        WriteValues(keyPath, {{"CntrlNr", Dword(c.storedNumber)}});
        capi.SetControllers(c.controllers);
        Load();
        capi.TakeLog();
        std::string logWhenShown;
        const Outcome outcome = Call([&](HWND dialog) {
            logWhenShown = capi.TakeLog();
            Click(dialog, IDCANCEL);
        });
        EXPECT_TRUE(outcome.dialogShown) << c.name;
        EXPECT_EQ(outcome.result, "CANCEL") << c.name;
        EXPECT_EQ(logWhenShown, c.logWhenShown) << c.name;
        Unload();
    }
}

TEST_F(Entry, OkSavesAndCancelDoesNot)
{
    const ValueMap stored = {{"MSNs", Text(REG_MULTI_SZ, Multi("1;2\0\0", 5))}, {"WanEndPoints", Dword(2)}};
    WriteValues(keyPath, stored);
    Load();
    Outcome outcome = Call([](HWND dialog) {
        TypeText(dialog, IDC_OUTGOING_MSN2, "33");
        Click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.result, "CANCEL");
    EXPECT_EQ(ReadValues(keyPath), stored);

    outcome = Call([](HWND dialog) {
        TypeText(dialog, IDC_OUTGOING_MSN2, "33");
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.result, "");
    EXPECT_EQ(ReadValues(keyPath),
              (ValueMap{{"MSNs", Text(REG_MULTI_SZ, Multi("1;2\0" "33;\0\0", 9))}, {"WanEndPoints", Dword(2)}}));
}

TEST_F(Entry, StoredControllerAboveTheCountAsksForOne)
{
    WriteValues(keyPath, {{"CntrlNr", Dword(3)}});
    Load();
    bool okEnabled = true;
    int focus = 0;
    std::string hint;
    std::vector<std::string> entries;
    const Outcome outcome = Call([&](HWND dialog) {
        okEnabled = ControlEnabled(dialog, IDOK);
        focus = FocusedControl(dialog);
        hint = ControlText(dialog, IDC_HINT_TEXT);
        entries = ControllerEntries(dialog);
        SelectController(dialog, 0);
        Click(dialog, IDOK);
    });
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(focus, IDC_CONTROLLER_LIST);
    EXPECT_EQ(hint, MissingControllerHint);
    EXPECT_EQ(entries, std::vector<std::string>{"1"});
    EXPECT_EQ(outcome.result, "");
    EXPECT_EQ(ReadValues(keyPath), (ValueMap{{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}}));
}

// ControllerCount and ControllerNumber live as long as the module: a count learned in one call stays
// when CAPI is gone in the next, and so does a number chosen in the dialog. The B channels a call
// learned do not: without CAPI the chosen primary-rate controller counts as basic rate again.
TEST_F(Entry, ModuleStateLastsAcrossCalls)
{
    capi.SetControllers({2, 2, 30});
    Load();
    Outcome outcome = Call([](HWND dialog) {
        SelectController(dialog, 2);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(outcome.result, "");
    EXPECT_EQ(ReadValues(keyPath)["CntrlNr"], Dword(3));

    DeleteKeyTree(serviceKey);
    CreateKeyPath(keyPath);
    HideCapi();
    std::vector<std::string> entries;
    int selection = -1;
    bool msnEnabled = false;
    outcome = Call([&](HWND dialog) {
        entries = ControllerEntries(dialog);
        selection = ControllerSelection(dialog);
        msnEnabled = ControlEnabled(dialog, IDC_OUTGOING_MSN1);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(outcome.result, "CANCEL");
    EXPECT_EQ(entries, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(selection, 2);
    EXPECT_TRUE(msnEnabled);
}

TEST_F(Entry, LoadingAgainStartsFresh)
{
    capi.SetControllers({2, 2, 2});
    Load();
    EXPECT_TRUE(CapiLibraryLoaded()) << "the module's own binding loads CAPI with the module";
    Outcome outcome = Call([](HWND dialog) { Click(dialog, IDCANCEL); });
    EXPECT_EQ(outcome.result, "CANCEL");
    Unload();
    // After a call the module's binding has nothing left to release: CAPI stays loaded.
    EXPECT_TRUE(CapiLibraryLoaded());

    HideCapi();
    Load();
    bool listShown = true;
    outcome = Call([&](HWND dialog) {
        listShown = ControlVisible(dialog, IDC_CONTROLLER_LIST);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(outcome.result, "CANCEL");
    EXPECT_FALSE(listShown) << "the controller count of the unloaded module survived";
}

TEST_F(Entry, ModuleBindingReleasesCapiWhenNoCallRan)
{
    capi.TakeLog();
    Load();
    EXPECT_TRUE(CapiLibraryLoaded());
    Unload();
    EXPECT_FALSE(CapiLibraryLoaded());
    EXPECT_EQ(capi.TakeLog(), "attach detach");
}

// One call's MSNs never reach the next call in the same loaded module: the slots start empty each time.
TEST_F(Entry, SlotsStartEmptyInEveryCall)
{
    const std::string secondService = ServicesKey + service + "7";
    const std::string secondKey = secondService + "\\Parameters";
    const struct {
        const char* name;
        ValueMap stored;
    } seconds[] = {
        {"no MSNs value", {}},
        {"MSNs holding only a NUL", {{"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}}},
    };
    Load();
    for (const auto& second : seconds) {
        DeleteKeyTree(serviceKey);
        DeleteKeyTree(secondService);
        WriteValues(keyPath, {{"MSNs", Text(REG_MULTI_SZ, Multi("111;222\0" "333\0\0", 13))}});
        ASSERT_TRUE(CreateKeyPath(secondKey));
        WriteValues(secondKey, second.stored);

        std::vector<std::string> firstFields, secondFields;
        auto readFieldsAndConfirm = [](std::vector<std::string>* fields) {
            return [fields](HWND dialog) {
                for (int id : {IDC_OUTGOING_MSN1, IDC_INCOMING_MSN1, IDC_OUTGOING_MSN2, IDC_INCOMING_MSN2})
                    fields->push_back(ControlText(dialog, id));
                Click(dialog, IDOK);
            };
        };
        EXPECT_EQ(CallOn(keyPath, readFieldsAndConfirm(&firstFields)).result, "") << second.name;
        EXPECT_EQ(CallOn(secondKey, readFieldsAndConfirm(&secondFields)).result, "") << second.name;
        EXPECT_EQ(firstFields, (std::vector<std::string>{"111", "222", "333", "333"})) << second.name;
        EXPECT_EQ(secondFields, std::vector<std::string>(4, "")) << second.name;
        EXPECT_EQ(ReadValues(secondKey), (ValueMap{{"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}})) << second.name;
    }
    DeleteKeyTree(secondService);
}

// A save that cannot open the parameters key saves nothing, and the result says so: "CANCEL". After a
// confirmed dialog the administrator is told why, naming the key; the skip path tells no one.
class EntryUnsaved : public Entry {
protected:
    void TearDown() override
    {
        Entry::TearDown();
        DeleteAdapterValuesAtRoot();
    }
    static std::string SystemText(LONG error)
    {
        char* text = nullptr;
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
                       nullptr);
        std::string result = text ? text : "";
        if (text)
            LocalFree(text);
        while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == ' '))
            result.pop_back();
        return result;
    }
};

TEST_F(EntryUnsaved, AKeyThatCannotBeWrittenGivesCancel)
{
    const struct {
        const char* name;
        std::string path;
        LONG error;
    } cases[] = {
        {"no such key", keyPath, ERROR_FILE_NOT_FOUND},
        {"empty key path", "", ERROR_BAD_PATHNAME},
        {"only backslashes", "\\\\", ERROR_BAD_PATHNAME},
    };
    for (const auto& c : cases) {
        DeleteKeyTree(serviceKey);
        DeleteAdapterValuesAtRoot();
        const ValueMap tapiBefore = SnapshotTree("SOFTWARE\\Microsoft\\Tapi Devices");
        Load();
        const std::string expectedNotice = "The settings could not be saved. The registry key\nHKEY_LOCAL_MACHINE\\" +
                                           c.path + "\ncannot be opened for writing:\n" + SystemText(c.error);
        ASSERT_NE(SystemText(c.error), "") << c.name;

        // Confirmed: one notice, after the dialog.
        capi.SetControllers({2});
        Outcome outcome = CallOn(c.path, [](HWND dialog) {
            TypeText(dialog, IDC_OUTGOING_MSN1, "5");
            Click(dialog, IDOK);
        });
        EXPECT_TRUE(outcome.returned) << c.name;
        EXPECT_TRUE(outcome.dialogShown) << c.name;
        EXPECT_EQ(outcome.result, "CANCEL") << c.name;
        EXPECT_EQ(notices.Texts(), std::vector<std::string>{expectedNotice}) << c.name;
        // Topmost like the dialog it follows, so that it is not left behind other windows.
        EXPECT_EQ(notices.Topmost(), std::vector<bool>{true}) << c.name;

        // Cancelled: nothing to tell.
        outcome = CallOn(c.path, [](HWND dialog) { Click(dialog, IDCANCEL); });
        EXPECT_EQ(outcome.result, "CANCEL") << c.name;
        EXPECT_EQ(notices.Texts().size(), 1u) << c.name;

        // Skipped for a lone primary-rate controller: only the result.
        capi.SetControllers({30});
        outcome = CallOn(c.path);
        EXPECT_FALSE(outcome.dialogShown) << c.name;
        EXPECT_EQ(outcome.result, "CANCEL") << c.name;
        EXPECT_EQ(notices.Texts().size(), 1u) << c.name;

        EXPECT_FALSE(KeyExists(serviceKey)) << c.name;
        EXPECT_EQ(ReadValues(""), ValueMap()) << c.name;
        EXPECT_EQ(SnapshotTree("SOFTWARE\\Microsoft\\Tapi Devices"), tapiBefore) << c.name;
        Unload();
        notices.Clear();
    }
}

// A CAPI that does not answer costs one bounded wait, after which the administrator is told that it
// does not answer, with no dialog to fill in vain; while its question stays unanswered, a later call
// asks nothing and tells it at once. The worker left inside the library keeps it and the module loaded
// until it gets out, though the caller has let the module go.
TEST_F(Entry, ADeadCapiIsToldAtOnce)
{
    const struct {
        const char* entryPoint;
        volatile uint32_t CapiDoubleState::*hold;
        const char* asked;
    } cases[] = {
        {"CAPI_INSTALLED", &CapiDoubleState::holdInstalled, "installed"},
        {"CAPI_GET_PROFILE", &CapiDoubleState::holdProfile, "installed profile(0)"},
    };
    const ValueMap stored = {{"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}};
    for (const auto& c : cases) {
        Reset();
        WriteValues(keyPath, stored);
        capi.SetControllers({30, 30});
        capi.State().*c.hold = 1;
        Load();
        capi.TakeLog();
        for (const char* call : {"first call", "second call"}) {
            const DWORD start = GetTickCount();
            const Outcome outcome = Call([](HWND dialog) { Click(dialog, IDOK); });
            const DWORD took = GetTickCount() - start;
            EXPECT_FALSE(outcome.dialogShown) << c.entryPoint << ", " << call;
            EXPECT_EQ(outcome.result, "CANCEL") << c.entryPoint << ", " << call;
            EXPECT_EQ(notices.Texts(), std::vector<std::string>{CapiSilentText}) << c.entryPoint << ", " << call;
            notices.Clear();
            EXPECT_EQ(ReadValues(keyPath), stored) << c.entryPoint << ", " << call;
            if (call == std::string("first call")) {
                EXPECT_GE(took, 4900u) << c.entryPoint;
                EXPECT_LT(took, 5600u) << c.entryPoint;
                EXPECT_EQ(capi.TakeLog(), c.asked) << c.entryPoint;
            } else {
                EXPECT_LT(took, 1000u) << c.entryPoint;
                EXPECT_EQ(capi.TakeLog(), "") << c.entryPoint;
            }
        }

        Unload();
        EXPECT_NE(GetModuleHandleA("kestinwanpe.dll"), nullptr) << c.entryPoint;
        EXPECT_TRUE(CapiLibraryLoaded()) << c.entryPoint;
        EXPECT_EQ(capi.State().answering, 1u) << c.entryPoint;

        // The worker lets the library go before this module (CAPI itself stays: a call leaves it loaded).
        capi.State().*c.hold = 0;
        EXPECT_TRUE(WaitUntilUnloaded("kestinwanpe.dll", 10000)) << c.entryPoint;
        EXPECT_EQ(capi.State().answering, 0u) << c.entryPoint;
    }
}

// When the CAPI stops answering in the middle of a call, what the call learned before still stands: the
// skip decision and the dialog's enabling are what the save writes. A controller whose count the call
// never learned is not saved at all.
TEST_F(Entry, WhatACallLearnedStandsWhenTheCapiStopsAnswering)
{
    const ValueMap stored1 = {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}};
    const ValueMap stored2 = {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}};
    const struct {
        const char* name;
        std::vector<uint16_t> controllers;
        ValueMap stored;
        uint32_t answers;  // calls of the entry points the double answers; it answers nothing after them
        int choose;        // the entry chosen in the list, or -1
        bool dialog;
        std::string result;
        ValueMap key;
        std::vector<std::string> notices;
    } cases[] = {
        // Count, skip test; the save's question goes unanswered.
        {"skip path", {30}, {{"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}}, 4, -1, false, "",
         {{"WanEndPoints", Dword(30)}}, {}},
        // Count, the stored controller at initialisation; the save's question goes unanswered.
        {"stored primary-rate controller", {2, 30}, stored2, 4, -1, true, "",
         {{"CntrlNr", Dword(2)}, {"WanEndPoints", Dword(30)}}, {}},
        // Count, controller 1 at initialisation, controller 2 when chosen; then the save's.
        {"primary-rate controller chosen", {2, 30}, stored1, 6, 1, true, "",
         {{"CntrlNr", Dword(2)}, {"WanEndPoints", Dword(30)}}, {}},
        // The skip decision's question goes unanswered: nothing is shown in vain, nothing is saved.
        {"lone controller never answered", {30}, stored1, 2, -1, false, "CANCEL", stored1, {CapiSilentText}},
        // So does the stored controller's, asked before the dialog would be made.
        {"stored controller never answered", {2, 30}, stored2, 2, -1, false, "CANCEL", stored2, {CapiSilentText}},
        // The chosen controller's question is the first to go unanswered: OK does not take it, and the
        // dialog is cancelled.
        {"chosen controller never answered", {2, 30}, stored1, 4, 1, true, "CANCEL", stored1,
         {CountNotKnownNotice(2)}},
    };
    for (const auto& c : cases) {
        DeleteKeyTree(serviceKey);
        WriteValues(keyPath, c.stored);
        capi.SetControllers(c.controllers);
        capi.State().calls = 0;
        capi.State().answerOnly = c.answers;
        Load();
        const Outcome outcome = Call([&](HWND dialog) {
            if (c.choose >= 0)
                SelectController(dialog, c.choose);
            Click(dialog, IDOK);
        });
        EXPECT_EQ(outcome.dialogShown, c.dialog) << c.name;
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(ReadValues(keyPath), c.key) << c.name;
        EXPECT_EQ(notices.Texts(), c.notices) << c.name;
        notices.Clear();
        UnloadOnceReleased();
    }
}

std::string BChannelsChangedNotice(int controller, int bChannels)
{
    return "The CAPI 2.0 library now reports " + std::to_string(bChannels) + " B channels for ISDN-Controller " +
           std::to_string(controller) + ", so the settings shown have changed. Nothing was saved: check them, then "
           "press OK again, or cancel.";
}

const std::string ControllerHint =
    "Specify the number of the ISDN-Controller to be used. If you work with the Kestin ISDN-Controller Lumen, "
    "enter the number of the S0 port (see manual).";

// The save writes what the administrator confirmed, and only that. The B channels of the chosen
// controller are asked once more at OK; when the answer (or one that arrived late) puts it in the other
// class than the dialog shows, nothing is saved: the dialog shows the new state, says so, and stays open,
// and the next OK takes what it then shows. A count of the same class is saved as it now is. On the skip
// path, a lone controller that is not a primary-rate one after all is not saved.
TEST_F(Entry, TheSaveWritesWhatTheDialogShowed)
{
    const ValueMap basicStored = {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("111\0\0", 5))},
                                  {"NetworkNumber", Sz("77")}};
    const ValueMap loneStored = {{"MSNs", Text(REG_MULTI_SZ, Multi("111\0\0", 5))}, {"NetworkNumber", Sz("77")}};
    const ValueMap basicSaved = {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("111;5\0\0", 7))},
                                 {"NetworkNumber", Sz("77")}};
    auto primarySaved = [](int controller, int endpoints) {
        ValueMap saved = {{"NetworkNumber", Sz("77")}, {"WanEndPoints", Dword(endpoints)}};
        if (controller > 1)
            saved["CntrlNr"] = Dword(controller);
        return saved;
    };
    auto tapi = [](int endpoints) {
        return ValueMap{{"Address", Text(REG_MULTI_SZ, AddressList("77", endpoints))},
                        {"Media Type", Text(REG_SZ, Multi("ISDN\0", 5))}};
    };
    // What the dialog shows after an OK that leaves it open.
    struct Shown {
        bool msnEnabled;
        std::string hint;
        bool operator==(const Shown& other) const { return msnEnabled == other.msnEnabled && hint == other.hint; }
    };
    const struct {
        const char* name;
        std::vector<uint16_t> controllers;  // as the dialog opens (or the skip decision is made)
        ValueMap stored;
        uint16_t atOk;        // controller 2's B channels once the dialog is up; on the skip path, controller
                              // 1's from the save's question on
        DWORD choiceLateBy;   // when set, controller 2 is chosen again, its count arriving this late, and
                              // every later question goes unanswered
        bool okAgain;         // OK once more after an OK that left the dialog open (else Cancel)
        bool dialog;
        std::vector<Shown> afterOk;
        std::vector<std::string> notices;
        std::string result;
        ValueMap key;
        ValueMap tapiKeyAfter;
    } cases[] = {
        {"shown as basic rate, primary rate at OK", {2, 2}, basicStored, 30, 0, true, true,
         {{false, PrimaryRateHint}}, {BChannelsChangedNotice(2, 30)}, "", primarySaved(2, 30), tapi(30)},
        {"shown as basic rate, primary rate at OK, then cancelled", {2, 2}, basicStored, 30, 0, false, true,
         {{false, PrimaryRateHint}}, {BChannelsChangedNotice(2, 30)}, "CANCEL", basicStored, {}},
        {"shown as primary rate, basic rate at OK", {2, 30}, basicStored, 2, 0, true, true, {{true, ControllerHint}},
         {BChannelsChangedNotice(2, 2)}, "", basicSaved, tapi(2)},
        {"shown as primary rate, 24 B channels at OK", {2, 30}, basicStored, 24, 0, false, true, {}, {}, "",
         primarySaved(2, 24), tapi(24)},
        {"shown as basic rate, 1 B channel at OK", {2, 2}, basicStored, 1, 0, false, true, {}, {}, "", basicSaved,
         tapi(2)},
        // The choice's question goes unanswered and shows the count learned before; its late answer is
        // learned at OK, whose own question goes unanswered.
        {"shown as basic rate, primary rate arriving late", {2, 2}, basicStored, 30, 6000, false, true,
         {{false, PrimaryRateHint}}, {BChannelsChangedNotice(2, 30)}, "CANCEL", basicStored, {}},
        {"skip path, 24 B channels at the save", {30}, loneStored, 24, 0, false, false, {}, {}, "",
         primarySaved(1, 24), tapi(24)},
        {"skip path, no longer primary rate at the save", {30}, loneStored, 2, 0, false, false, {}, {}, "CANCEL",
         loneStored, {}},
    };
    for (const auto& c : cases) {
        Reset();
        WriteValues(keyPath, c.stored);
        capi.SetControllers(c.controllers);
        capi.State().calls = 0;
        if (!c.dialog) {
            // Count and skip decision take four calls; the save's question is the next.
            capi.State().laterFromCall = 5;
            capi.State().laterBChannels[0] = c.atOk;
        }
        Load();
        std::vector<Shown> afterOk;
        const Outcome outcome = Call([&](HWND dialog) {
            TypeText(dialog, IDC_INCOMING_MSN1, "5");
            capi.State().bChannels[2] = c.atOk;
            if (c.choiceLateBy != 0) {
                capi.State().callDelays[capi.State().calls + 1] = c.choiceLateBy;  // its CAPI_GET_PROFILE
                capi.State().answerOnly = capi.State().calls + 2;
                SelectController(dialog, 1);
                for (int waited = 0; capi.State().calls < capi.State().answerOnly || capi.State().answering != 0;
                     waited += 10) {
                    ASSERT_LT(waited, 5000) << "the late answer did not come";
                    Sleep(10);
                }
                Sleep(200);
            }
            Click(dialog, IDOK);
            if (IsWindowVisible(dialog)) {
                afterOk.push_back({ControlEnabled(dialog, IDC_OUTGOING_MSN1), ControlText(dialog, IDC_HINT_TEXT)});
                Click(dialog, c.okAgain ? IDOK : IDCANCEL);
            }
        });
        EXPECT_EQ(outcome.dialogShown, c.dialog) << c.name;
        EXPECT_EQ(afterOk, c.afterOk) << c.name;
        EXPECT_EQ(notices.Texts(), c.notices) << c.name;
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(ReadValues(keyPath), c.key) << c.name;
        EXPECT_EQ(ReadValues(tapiKey), c.tapiKeyAfter) << c.name;
        notices.Clear();
        capi.State().laterFromCall = 0;
        memset(capi.State().callDelays, 0, sizeof capi.State().callDelays);
        UnloadOnceReleased();
    }
}

// CAPI2032.DLL is loaded only from the program's folder, the system folder or the Windows folder, in
// that order, and by its full path: a copy planted in the current folder, in a folder on PATH or in a
// folder the program added to the loader's search is never loaded, even when no other CAPI library
// exists. The copies record where they were loaded from.
class LibrarySearch : public Entry {
protected:
    void TearDown() override
    {
        Entry::TearDown();
        for (const std::string& copy : planted)
            DeleteFileA(copy.c_str());
    }
    std::vector<std::string> planted;
};

TEST_F(LibrarySearch, OnlyWhereTheSystemKeepsIt)
{
    const std::string program = ExecutableDirectory();
    ASSERT_EQ(GetFileAttributesA((program + "\\CAPI2032.DLL").c_str()), INVALID_FILE_ATTRIBUTES);
    char folder[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(folder, sizeof folder), 0u);
    const std::string system = folder;
    ASSERT_GT(GetWindowsDirectoryA(folder, sizeof folder), 0u);
    const std::string windows = folder;
    const std::string current = program + "\\planted-current";
    const std::string onPath = program + "\\planted-on-path";
    // A folder the program adds to the loader's search (SetDllDirectoryA), which the loader takes before
    // the system folder.
    const std::string dllDirectory = program + "\\planted-dll-directory";
    CreateDirectoryA(current.c_str(), NULL);
    CreateDirectoryA(onPath.c_str(), NULL);
    CreateDirectoryA(dllDirectory.c_str(), NULL);
    const std::string source = program + "\\..\\search-planted\\CAPI2032.DLL";
    char savedPath[32768];
    const DWORD pathLength = GetEnvironmentVariableA("PATH", savedPath, sizeof savedPath);
    ASSERT_TRUE(pathLength > 0 && pathLength < sizeof savedPath);
    char savedCurrent[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(sizeof savedCurrent, savedCurrent), 0u);

    const struct {
        const char* name;
        std::vector<std::string> folders;  // where a copy lies
        std::string loadedFrom;            // the folder of the copy loaded; empty: none
    } cases[] = {
        {"the current folder only", {current}, ""},
        {"a folder on PATH only", {onPath}, ""},
        {"the current folder and PATH", {current, onPath}, ""},
        {"the program's folder", {program}, program},
        {"the system folder", {system}, system},
        {"the Windows folder", {windows}, windows},
        {"the current folder and the program's folder", {current, program}, program},
        {"PATH and the system folder", {onPath, system}, system},
        {"the system and the Windows folder", {system, windows}, system},
        {"all of them", {current, onPath, program, system, windows}, program},
        {"a DLL directory only", {dllDirectory}, ""},
        {"a DLL directory and the system folder", {dllDirectory, system}, system},
    };
    for (const auto& c : cases) {
        for (const std::string& where : c.folders) {
            planted.push_back(where + "\\CAPI2032.DLL");
            ASSERT_TRUE(CopyFileA(source.c_str(), planted.back().c_str(), FALSE)) << c.name << ": " << where;
        }
        capi.SetControllers({2, 2, 2});
        capi.State().loadedFrom[0] = '\0';
        SetCurrentDirectoryA(current.c_str());
        SetEnvironmentVariableA("PATH", (onPath + ";" + savedPath).c_str());
        SetDllDirectoryA(dllDirectory.c_str());

        Load();
        bool listShown = true;
        std::vector<std::string> entries;
        const Outcome outcome = Call([&](HWND dialog) {
            listShown = ControlVisible(dialog, IDC_CONTROLLER_LIST);
            entries = ControllerEntries(dialog);
            Click(dialog, IDCANCEL);
        });
        Unload();
        while (HMODULE stale = GetModuleHandleA("CAPI2032.DLL"))
            FreeLibrary(stale);
        SetCurrentDirectoryA(savedCurrent);
        SetEnvironmentVariableA("PATH", savedPath);
        SetDllDirectoryA(NULL);
        for (const std::string& copy : planted)
            EXPECT_TRUE(DeleteFileA(copy.c_str())) << c.name << ": " << copy;
        planted.clear();

        const std::string expected = c.loadedFrom.empty() ? "" : c.loadedFrom + "\\CAPI2032.DLL";
        EXPECT_EQ(lstrcmpiA(capi.State().loadedFrom, expected.c_str()), 0)
            << c.name << ": loaded '" << capi.State().loadedFrom << "'";
        EXPECT_EQ(outcome.result, "CANCEL") << c.name;
        EXPECT_EQ(listShown, !c.loadedFrom.empty()) << c.name;
        const std::vector<std::string> offered = {"1", "2", "3"};
        EXPECT_EQ(entries, c.loadedFrom.empty() ? std::vector<std::string>() : offered) << c.name;
    }
    RemoveDirectoryA(current.c_str());
    RemoveDirectoryA(onPath.c_str());
    RemoveDirectoryA(dllDirectory.c_str());
}

// No wait the administrator sees lasts more than five seconds: the questions before the dialog appears
// share five seconds, each choice in the list has five of its own, and so has the save after OK. A CAPI
// that answers within a stretch is used, however slowly; one that has stopped answering costs one
// stretch and is asked nothing more while its question is unanswered. When what the dialog would
// show cannot be learned before it appears, the administrator is told at once and there is no dialog;
// a chosen controller whose B channels are not known is not taken by OK.
class EntryWaits : public Entry {};

TEST_F(EntryWaits, NoWaitLastsMoreThanFiveSeconds)
{
    // Controllers of 2 and 30 B channels, the first stored; the administrator chooses the second and
    // presses OK (and cancels a dialog that stays open).
    const ValueMap stored = {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))},
                             {"NetworkNumber", Sz("77")}};
    const ValueMap primaryRate = {{"CntrlNr", Dword(2)}, {"NetworkNumber", Sz("77")}, {"WanEndPoints", Dword(30)}};
    const ValueMap primaryRateTapi = {{"Address", Text(REG_MULTI_SZ, AddressList("77", 30))},
                                      {"Media Type", Text(REG_SZ, Multi("ISDN\0", 5))}};
    const struct {
        const char* name;
        DWORD delay;          // how late the answers come
        uint32_t delayed;     // only the first this many are late (0: all)
        uint32_t answered;    // the CAPI answers this many questions, then none (0: all)
        bool silent;          // the CAPI answers nothing at all
        bool dialog;
        bool countKnownAfterChoice;
        std::string result;
        bool saved;
        std::vector<std::string> notices;
    } cases[] = {
        {"answers at once", 0, 0, 0, false, true, true, "", true, {}},
        // Before the dialog 4 s (count, controller 1), the choice 2 s, the save 2 s.
        {"every answer 1 s late", 1000, 0, 0, false, true, true, "", true, {}},
        // The count does not come within the first five seconds.
        {"every answer 3 s late", 3000, 0, 0, false, false, false, "CANCEL", false, {CapiSilentText}},
        {"every answer 4.9 s late", 4900, 0, 0, false, false, false, "CANCEL", false, {CapiSilentText}},
        {"only the first answer 4.9 s late", 4900, 1, 0, false, true, true, "", true, {}},
        {"silent from the first question", 0, 0, 0, true, false, false, "CANCEL", false, {CapiSilentText}},
        // Controller 1's B channels, which the dialog shows first, never come.
        {"silent after the controller count", 0, 0, 2, false, false, false, "CANCEL", false, {CapiSilentText}},
        // The save's question goes unanswered: the count the choice learned stands.
        {"silent after the first choice", 0, 0, 6, false, true, true, "", true, {}},
        // The choice's question goes unanswered: OK does not take the controller.
        {"silent from the first choice", 0, 0, 4, false, true, false, "CANCEL", false, {CountNotKnownNotice(2)}},
    };
    for (const auto& c : cases) {
        Reset();
        WriteValues(keyPath, stored);
        capi.SetControllers({2, 30});
        capi.State().calls = 0;
        capi.State().answerDelay = c.delay;
        capi.State().delayedCalls = c.delayed;
        capi.State().answerOnly = c.answered;
        capi.State().holdInstalled = c.silent;
        Load();
        const DWORD start = GetTickCount();
        DWORD untilShown = 0, choice = 0, confirmed = 0;
        bool msnEnabled = true;
        std::string hint;
        const Outcome outcome = Call([&](HWND dialog) {
            untilShown = GetTickCount() - start;
            const DWORD choosing = GetTickCount();
            SelectController(dialog, 1);
            choice = GetTickCount() - choosing;
            msnEnabled = ControlEnabled(dialog, IDC_OUTGOING_MSN1);
            hint = ControlText(dialog, IDC_HINT_TEXT);
            confirmed = GetTickCount();
            Click(dialog, IDOK);
            if (!c.countKnownAfterChoice)
                Click(dialog, IDCANCEL);
        });
        const DWORD end = GetTickCount();
        const DWORD fromOk = end - confirmed;
        const DWORD longest = outcome.dialogShown ? std::max(std::max(untilShown, choice), fromOk) : end - start;
        if (outcome.dialogShown)
            printf("%s: \"%s\"; %lu ms until the dialog showed, %lu ms for the choice, %lu ms from OK\n", c.name,
                   outcome.result.c_str(), static_cast<unsigned long>(untilShown), static_cast<unsigned long>(choice),
                   static_cast<unsigned long>(fromOk));
        else
            printf("%s: \"%s\" after %lu ms, no dialog\n", c.name, outcome.result.c_str(),
                   static_cast<unsigned long>(longest));
        EXPECT_LT(longest, 5600u) << c.name;
        EXPECT_EQ(outcome.dialogShown, c.dialog) << c.name;
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(ReadValues(keyPath), c.saved ? primaryRate : stored) << c.name;
        EXPECT_EQ(ReadValues(tapiKey), c.saved ? primaryRateTapi : ValueMap()) << c.name;
        EXPECT_EQ(notices.Texts(), c.notices) << c.name;
        if (c.dialog) {
            EXPECT_FALSE(msnEnabled) << c.name;
            EXPECT_EQ(hint, c.countKnownAfterChoice ? PrimaryRateHint : CountNotKnownHint) << c.name;
        }
        notices.Clear();
        capi.State().answerDelay = 0;
        capi.State().delayedCalls = 0;
        UnloadOnceReleased();
    }
}

// OK asks the chosen controller's B channels in a wait of its own: a choice that used most of its five
// seconds leaves OK's question its whole stretch, and a count that comes two seconds late is saved.
TEST_F(EntryWaits, OKAsksInAStretchOfItsOwn)
{
    WriteValues(keyPath, {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}});
    capi.SetControllers({2, 30});
    capi.State().calls = 0;
    // The count and controller 1 take four calls; the choice's CAPI_GET_PROFILE is the sixth, OK's the
    // eighth, which tells 24 B channels.
    capi.State().callDelays[5] = 4600;
    capi.State().callDelays[7] = 2000;
    capi.State().laterFromCall = 8;
    capi.State().laterBChannels[1] = 24;
    Load();
    const Outcome outcome = Call([&](HWND dialog) {
        SelectController(dialog, 1);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(outcome.result, "");
    EXPECT_EQ(ReadValues(keyPath), (ValueMap{{"CntrlNr", Dword(2)}, {"WanEndPoints", Dword(24)}}));
    EXPECT_EQ(capi.State().calls, 8u);
    capi.State().laterFromCall = 0;
    memset(capi.State().callDelays, 0, sizeof capi.State().callDelays);
}

// A CAPI library whose question loads a DLL of its own, whose attach takes seven seconds, holds the
// system's loader all that time. The caller makes no call that waits for the loader once it has handed
// a question over: the notice, or the dialog's next state, comes within the five seconds of its stretch.
TEST_F(EntryWaits, ALibraryStuckInTheLoaderCostsOneStretch)
{
    const ValueMap stored = {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}};
    const struct {
        const char* name;
        std::vector<uint16_t> controllers;
        uint32_t stallOnCall;
        bool dialog;
        std::vector<std::string> notices;
    } cases[] = {
        {"the controller count", {2, 30}, 1, false, {CapiSilentText}},
        {"the lone controller's B channels", {30}, 3, false, {CapiSilentText}},
        {"the stored controller's B channels", {2, 30}, 3, false, {CapiSilentText}},
        // Controller 2 chosen; OK then finds its count not known.
        {"a choice in the list", {2, 30}, 5, true, {CountNotKnownNotice(2)}},
    };
    // A setup has shown and activated windows of its own before it calls. The first window a process
    // activates makes some systems (Wine among them) load the input method through the loader; a
    // notice that is a program's very first window would wait for the stall.
    WriteValues(keyPath, stored);
    capi.SetControllers({2, 30});
    Load();
    ASSERT_TRUE(Call([](HWND dialog) { Click(dialog, IDCANCEL); }).dialogShown);
    UnloadOnceReleased();
    for (const auto& c : cases) {
        Reset();
        WriteValues(keyPath, stored);
        capi.SetControllers(c.controllers);
        capi.State().calls = 0;
        capi.State().stallLoaderOnCall = c.stallOnCall;
        capi.State().stallMilliseconds = 7000;
        Load();
        const DWORD start = GetTickCount();
        DWORD untilShown = 0, choice = 0, fromOk = 0;
        std::string hint;
        const Outcome outcome = Call([&](HWND dialog) {
            untilShown = GetTickCount() - start;
            const DWORD choosing = GetTickCount();
            SelectController(dialog, 1);
            choice = GetTickCount() - choosing;
            hint = ControlText(dialog, IDC_HINT_TEXT);
            const DWORD confirming = GetTickCount();
            Click(dialog, IDOK);
            fromOk = GetTickCount() - confirming;
            Click(dialog, IDCANCEL);
        });
        printf("%s: %lu ms in all, %lu until the dialog showed, %lu for the choice, %lu from OK\n", c.name,
               static_cast<unsigned long>(outcome.milliseconds), static_cast<unsigned long>(untilShown),
               static_cast<unsigned long>(choice), static_cast<unsigned long>(fromOk));
        EXPECT_EQ(outcome.dialogShown, c.dialog) << c.name;
        EXPECT_EQ(outcome.result, "CANCEL") << c.name;
        EXPECT_EQ(notices.Texts(), c.notices) << c.name;
        EXPECT_EQ(ReadValues(keyPath), stored) << c.name;
        EXPECT_NE(std::string(capi.State().log).find("stalled"), std::string::npos) << c.name << ": not stalled";
        if (c.dialog) {
            EXPECT_LT(untilShown, 1000u) << c.name;
            EXPECT_LT(choice, 5600u) << c.name;
            EXPECT_EQ(hint, CountNotKnownHint) << c.name;
            EXPECT_LT(fromOk, 1000u) << c.name;
        }
        // The notice is answered at once; the stall outlasts a stretch by two seconds.
        EXPECT_LT(outcome.milliseconds, c.dialog ? 6400u : 5600u) << c.name;
        notices.Clear();
        capi.State().stallLoaderOnCall = 0;
        // Only the setup's own unloading of this module waits for the loader.
        UnloadOnceReleased();
    }
}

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

TEST_F(Entry, RunsOnTheWindowsVersionAsked)
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    const char* expected = getenv("KESTIN_EXPECT_WINDOWS_VERSION");
    if (expected == nullptr)
        GTEST_SKIP() << "no particular version asked";
    EXPECT_EQ(std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion), expected);
}

// The whole call without an X display: the dialog cannot be created, so nothing is saved.
TEST(EntryWithoutDisplay, CannotShowTheDialogAndSavesNothing)
{
    ASSERT_EQ(getenv("DISPLAY"), nullptr);
    CapiDoubleControl capi;
    const std::string keyPath = ServicesKey + "Kd" + ProcessTag() + "\\Parameters";
    const ValueMap stored = {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}};
    DeleteKeyTree(ServicesKey + "Kd" + ProcessTag());
    WriteValues(keyPath, stored);
    HMODULE module = LoadLibraryA("kestinwanpe.dll");
    ASSERT_NE(module, nullptr);
    PropertiesDialogEntry entry = TakeEntry(module);
    std::string path = keyPath;
    LPSTR argv[] = {&path[0]};
    LPSTR result = nullptr;
    EXPECT_TRUE(entry(1, argv, &result));
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "CANCEL");
    EXPECT_EQ(ReadValues(keyPath), stored);
    FreeLibrary(module);
    DeleteKeyTree(ServicesKey + "Kd" + ProcessTag());
}

// A CAPI2032.DLL that cannot be loaded: reported while the module loads (under the loader lock) and at
// every binding during the call, which still completes.
TEST(EntryWithUnloadableCapi, ReportsEachLoadErrorAndCompletes)
{
    const std::string keyPath = ServicesKey + "Ku" + ProcessTag() + "\\Parameters";
    DeleteKeyTree(ServicesKey + "Ku" + ProcessTag());
    CreateKeyPath(keyPath);
    MessageBoxWatcher watcher;
    HMODULE module = LoadLibraryA("kestinwanpe.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(watcher.Texts().size(), 1u) << "no report while loading";
    PropertiesDialogEntry entry = TakeEntry(module);

    const DWORD caller = GetCurrentThreadId();
    std::atomic<bool> done(false);
    std::thread driver([&]() {
        while (!done) {
            if (HWND dialog = FindMsnDialog(caller)) {
                WaitUntilDialogIdle(dialog);
                TypeText(dialog, IDC_OUTGOING_MSN1, "5");
                Click(dialog, IDOK);
                return;
            }
            Sleep(10);
        }
    });
    std::string path = keyPath;
    LPSTR argv[] = {&path[0]};
    LPSTR result = nullptr;
    EXPECT_TRUE(entry(1, argv, &result));
    done = true;
    driver.join();
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "");
    // The call's binding, the skip test's query and the save's query.
    EXPECT_EQ(watcher.Texts().size(), 4u);
    EXPECT_EQ(ReadValues(keyPath)["MSNs"], Text(REG_MULTI_SZ, Multi("5;\0\0", 4)));
    FreeLibrary(module);
    DeleteKeyTree(ServicesKey + "Ku" + ProcessTag());
}

}  // namespace

namespace {

struct HostRun {
    DWORD exitCode;
    std::string output;
    std::vector<std::string> notices;  // the texts of the message boxes captioned like the dialog
    DWORD milliseconds;  // from the start until the host ended, or until it was stopped
    bool stopped;        // still running at the limit: ended by force
};

// Runs the setup host beside the test with `arguments`, the CAPI test double answering `channels` on
// its own; `drive` gets the host's dialog if one comes up.
HostRun RunSetupHost(const std::string& arguments, const char* channels,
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

    MessageBoxWatcher notices(DialogCaption, host.ProcessId());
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

TEST(SetupHost, ExitStatusAndOutputFollowTheCall)
{
    const std::string keyPath = ServicesKey + "Kh" + ProcessTag() + "\\Parameters";
    const std::string quoted = "\"" + keyPath + "\"";
    const struct {
        const char* name;
        std::string arguments;
        const char* channels;
        std::function<void(HWND)> drive;
        DWORD exitCode;
        std::string output;
    } cases[] = {
        {"lone primary-rate controller", quoted, "30", nullptr, 0,
         "PropertiesDialog(1, \"" + keyPath + "\") returned TRUE\nresult text: \"\"\n"},
        {"dialog cancelled", quoted, "2", [](HWND dialog) { Click(dialog, IDCANCEL); }, 1,
         "PropertiesDialog(1, \"" + keyPath + "\") returned TRUE\nresult text: \"CANCEL\"\n"},
        {"dialog confirmed", quoted, "2", [](HWND dialog) { Click(dialog, IDOK); }, 0,
         "PropertiesDialog(1, \"" + keyPath + "\") returned TRUE\nresult text: \"\"\n"},
        {"no arguments", "--argc 0 " + quoted, "2", nullptr, 2,
         "PropertiesDialog(0, \"" + keyPath + "\") returned FALSE\n"},
        {"two arguments", "--argc 2 " + quoted, "2", nullptr, 2,
         "PropertiesDialog(2, \"" + keyPath + "\") returned FALSE\n"},
        {"no such DLL", "--dll nothere.dll " + quoted, "2", nullptr, 2, "cannot load nothere.dll (error 126)\n"},
    };
    for (const auto& c : cases) {
        DeleteKeyTree(ServicesKey + "Kh" + ProcessTag());
        CreateKeyPath(keyPath);
        const HostRun run = RunSetupHost(c.arguments, c.channels, c.drive);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.output, c.output) << c.name;
    }
    DeleteKeyTree(ServicesKey + "Kh" + ProcessTag());
}

}  // namespace

// The real CAPI stack: the setup host with the platform's CAPI2032.DLL, which reaches the remote-CAPI
// controller emulator that tests/capi_server/with_emulator.sh started for the suite.
namespace {

class RealCapi : public ::testing::Test, protected ScratchAdapter {
protected:
    RealCapi() : ScratchAdapter("Kr", '4') {}
    HostRun Run(const std::function<void(HWND)>& drive = nullptr)
    {
        return RunSetupHost("\"" + keyPath + "\"", "", drive);
    }
};

// The controllers of the profile requests on the emulator's latest connection, as "0 1 1".
std::string ControllersAsked(const std::string& logFile)
{
    std::ifstream log(logFile.c_str());
    std::string line, asked;
    while (std::getline(log, line)) {
        if (line.find(" connection from ") != std::string::npos)
            asked.clear();
        const std::string marker = " profile request for controller ";
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            asked += (asked.empty() ? "" : " ") + line.substr(at + marker.size(), line.find(':', at) - at - marker.size());
    }
    return asked;
}

const ValueMap IsdnTapiEntry(const std::string& number, int endpoints)
{
    return {{"Address", Text(REG_MULTI_SZ, AddressList(number, endpoints))},
            {"Media Type", Text(REG_SZ, Multi("ISDN\0", 5))}};
}

class RealCapiTwoControllers : public RealCapi {};  // B channels 2 and 30
class RealCapiLonePrimaryRate : public RealCapi {};  // one controller, 30 B channels
class RealCapiGone : public RealCapi {};             // nothing answers
class RealCapiFaults : public RealCapi {};           // one controller, 30 B channels, fault mode per run
class RealCapiDialogFaults : public RealCapi {};     // B channels 2 and 30, fault mode per run

TEST_F(RealCapiTwoControllers, ChoosingThePrimaryRateControllerDeletesMsns)
{
    WriteValues(keyPath, {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1;2\0\0", 5))},
                          {"NetworkNumber", Sz("5551234")}});
    bool listShown = false;
    std::vector<std::string> entries;
    std::vector<bool> enabledBefore, enabledAfter;
    const HostRun run = Run([&](HWND dialog) {
        listShown = ControlVisible(dialog, IDC_CONTROLLER_LIST);
        entries = ControllerEntries(dialog);
        for (int id : {IDC_OUTGOING_MSN1, IDC_INCOMING_MSN1, IDC_OUTGOING_MSN2, IDC_INCOMING_MSN2})
            enabledBefore.push_back(ControlEnabled(dialog, id));
        SelectController(dialog, 1);
        for (int id : {IDC_OUTGOING_MSN1, IDC_INCOMING_MSN1, IDC_OUTGOING_MSN2, IDC_INCOMING_MSN2})
            enabledAfter.push_back(ControlEnabled(dialog, id));
        Click(dialog, IDOK);
    });
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(listShown);
    EXPECT_EQ(entries, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(enabledBefore, std::vector<bool>(4, true));
    EXPECT_EQ(enabledAfter, std::vector<bool>(4, false));
    EXPECT_EQ(ReadValues(keyPath),
              (ValueMap{{"CntrlNr", Dword(2)}, {"NetworkNumber", Sz("5551234")}, {"WanEndPoints", Dword(30)}}));
    EXPECT_EQ(ReadValues(tapiKey), IsdnTapiEntry("5551234", 30));
}

// A stored controller the CAPI does not have is never saved: OK (or Enter) waits until one the list
// offers is chosen.
TEST_F(RealCapiTwoControllers, AControllerItDoesNotHaveIsNeverSaved)
{
    WriteValues(keyPath, {{"CntrlNr", Dword(3)}, {"NetworkNumber", Sz("77")}});
    bool okEnabled = true, openAfterEnter = false;
    const HostRun run = Run([&](HWND dialog) {
        okEnabled = ControlEnabled(dialog, IDOK);
        TypeText(dialog, IDC_OUTGOING_MSN1, "12");
        // OK is disabled; the command still reaches the dialog as Enter sends it.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        openAfterEnter = IsWindowVisible(dialog) != FALSE;
        SelectController(dialog, 0);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(ReadValues(keyPath), (ValueMap{{"CntrlNr", Dword(1)}, {"NetworkNumber", Sz("77")},
                                             {"MSNs", Text(REG_MULTI_SZ, Multi("12;\0\0", 5))}}));
    EXPECT_EQ(ReadValues(tapiKey), IsdnTapiEntry("77", 2));
}

TEST_F(RealCapiLonePrimaryRate, IsSavedWithoutDialog)
{
    WriteValues(keyPath, {{"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}, {"NetworkNumber", Sz("5551234")}});
    bool shown = false;
    const HostRun run = Run([&](HWND dialog) {
        shown = true;
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_FALSE(shown);
    EXPECT_EQ(ReadValues(keyPath), (ValueMap{{"NetworkNumber", Sz("5551234")}, {"WanEndPoints", Dword(30)}}));
    EXPECT_EQ(ReadValues(tapiKey), IsdnTapiEntry("5551234", 30));
}

TEST_F(RealCapiGone, CountsFallBack)
{
    WriteValues(keyPath, {{"NetworkNumber", Sz("5551234")}});
    bool listShown = true, msnEnabled = false;
    const HostRun run = Run([&](HWND dialog) {
        listShown = ControlVisible(dialog, IDC_CONTROLLER_LIST);
        msnEnabled = ControlEnabled(dialog, IDC_OUTGOING_MSN1);
        TypeText(dialog, IDC_OUTGOING_MSN1, "9");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_FALSE(listShown);
    EXPECT_TRUE(msnEnabled);
    EXPECT_EQ(ReadValues(keyPath),
              (ValueMap{{"NetworkNumber", Sz("5551234")}, {"MSNs", Text(REG_MULTI_SZ, Multi("9;\0\0", 4))}}));
    EXPECT_EQ(ReadValues(tapiKey), IsdnTapiEntry("5551234", 2));
}

// The server's faults while the administrator works in the dialog, with controllers of 2 and 30 B
// channels and the primary-rate one stored: what the dialog learned is what the save writes; when what
// the dialog would show first is not learned in time, there is no dialog, and the administrator is told.
TEST_F(RealCapiDialogFaults, TheSaveWritesWhatTheDialogLearned)
{
    const char* faultFileVariable = getenv("KESTIN_CAPI_FAULT_FILE");
    ASSERT_NE(faultFileVariable, nullptr) << "run by with_emulator.sh --faults";
    std::string faultFile = std::string("Z:") + faultFileVariable;
    std::replace(faultFile.begin(), faultFile.end(), '/', '\\');
    const std::string logFile = faultFile.substr(0, faultFile.find_last_of('\\')) + "\\log";

    const ValueMap stored = {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))},
                             {"NetworkNumber", Sz("5551234")}};
    const ValueMap primaryRate = {{"CntrlNr", Dword(2)}, {"NetworkNumber", Sz("5551234")}, {"WanEndPoints", Dword(30)}};
    const struct {
        const char* fault;
        const char* asked;  // count, controller 2 at initialisation, the save's question
        bool dialog;
        bool msnFieldsEnabled;
        DWORD exitCode;
        ValueMap key;
        ValueMap tapi;
        std::vector<std::string> notices;
    } cases[] = {
        {"none", "0 2 2", true, false, 0, primaryRate, IsdnTapiEntry("5551234", 30), {}},
        // Four seconds before the dialog; the save waits on its own.
        {"slow:2", "0 2 2", true, false, 0, primaryRate, IsdnTapiEntry("5551234", 30), {}},
        // The connection is gone when the save asks: the count learned at initialisation stands.
        {"drop-after:2", "0 2", true, false, 0, primaryRate, IsdnTapiEntry("5551234", 30), {}},
        // Controller 2 does not answer within the five seconds before the dialog: no dialog.
        {"slow:4.9", "0 2", false, false, 1, stored, {}, {CapiSilentText}},
        // An error answer is an answer: the dialog and the save both take controller 2 as basic rate.
        {"drop-after:1", "0", true, true, 0,
         {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}, {"NetworkNumber", Sz("5551234")}},
         IsdnTapiEntry("5551234", 2), {}},
    };
    for (const auto& c : cases) {
        Reset();
        WriteValues(keyPath, stored);
        std::ofstream(faultFile.c_str(), std::ios::trunc) << c.fault << "\n";
        bool shown = false;
        bool msnEnabled = c.msnFieldsEnabled;
        const HostRun run = RunSetupHost("\"" + keyPath + "\"", "", [&](HWND dialog) {
            shown = true;
            msnEnabled = ControlEnabled(dialog, IDC_OUTGOING_MSN1);
            Click(dialog, IDOK);
        }, 20000);
        EXPECT_FALSE(run.stopped) << c.fault;
        EXPECT_EQ(shown, c.dialog) << c.fault;
        EXPECT_EQ(msnEnabled, c.msnFieldsEnabled) << c.fault;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.fault << "\n" << run.output;
        EXPECT_EQ(ReadValues(keyPath), c.key) << c.fault;
        EXPECT_EQ(ReadValues(tapiKey), c.tapi) << c.fault;
        EXPECT_EQ(run.notices, c.notices) << c.fault;
        EXPECT_EQ(ControllersAsked(logFile), c.asked) << c.fault;
    }
}

// Each fault mode of the remote-CAPI server, with a lone primary-rate controller and no display: the
// setup always returns, within a bound; the questions that reach the server and the result follow
// from what the DLL could learn. The questions before the skip decision share five seconds, and the
// save has five of its own; a count the call learned stands when a later question fails; what the call
// cannot learn before the skip decision is not guessed, and nothing is saved.
TEST_F(RealCapiFaults, EveryCallReturnsAndReportsWhatItSaved)
{
    ASSERT_EQ(getenv("DISPLAY"), nullptr);
    const char* faultFileVariable = getenv("KESTIN_CAPI_FAULT_FILE");
    ASSERT_NE(faultFileVariable, nullptr) << "run by with_emulator.sh --faults";
    // The emulator's files are host paths; wine shows the host's root as drive Z:.
    std::string faultFile = std::string("Z:") + faultFileVariable;
    std::replace(faultFile.begin(), faultFile.end(), '/', '\\');
    const std::string logFile = faultFile.substr(0, faultFile.find_last_of('\\')) + "\\log";

    const ValueMap stored = {{"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}, {"NetworkNumber", Sz("5551234")}};
    const ValueMap primaryRate = {{"NetworkNumber", Sz("5551234")}, {"WanEndPoints", Dword(30)}};
    const struct {
        const char* fault;
        const char* asked;  // the controllers of the profile requests the server saw, in order
        DWORD exitCode;     // 0 for "", 1 for "CANCEL"
        ValueMap key;
        ValueMap tapi;
    } cases[] = {
        {"none", "0 1 1", 0, primaryRate, IsdnTapiEntry("5551234", 30)},
        {"slow:1", "0 1 1", 0, primaryRate, IsdnTapiEntry("5551234", 30)},
        // Four seconds for the skip decision, two for the save.
        {"slow:2", "0 1 1", 0, primaryRate, IsdnTapiEntry("5551234", 30)},
        // The skip decision's question is asked with what is left of the five seconds, and goes unanswered.
        {"slow:4.5", "0 1", 1, stored, {}},
        {"slow:4.9", "0 1", 1, stored, {}},
        {"slow:5.1", "0", 1, stored, {}},
        {"silent", "0", 1, stored, {}},
        {"slow:8", "0", 1, stored, {}},
        // An error answer is an answer: a basic-rate controller, whose dialog cannot be shown here.
        {"drop-after:1", "0", 1, stored, {}},
        // The skip decision was learned from an answer: the save writes it though its own question fails.
        {"drop-after:2", "0 1", 0, primaryRate, IsdnTapiEntry("5551234", 30)},
        {"info:0x1109", "0 1", 1, stored, {}},
        {"cut-short", "0", 1, stored, {}},
    };
    for (const auto& c : cases) {
        Reset();
        WriteValues(keyPath, stored);
        std::ofstream(faultFile.c_str(), std::ios::trunc) << c.fault << "\n";
        const HostRun run = RunSetupHost("\"" + keyPath + "\"", "", nullptr, 20000);
        EXPECT_FALSE(run.stopped) << c.fault << ": no return within 20 s";
        // Five seconds before the skip decision and five for the save at most, and the host's start and end.
        EXPECT_LT(run.milliseconds, 13000u) << c.fault;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.fault << "\n" << run.output;
        EXPECT_EQ(ReadValues(keyPath), c.key) << c.fault;
        EXPECT_EQ(ReadValues(tapiKey), c.tapi) << c.fault;
        EXPECT_EQ(KeyExists(tapiKey), !c.tapi.empty()) << c.fault;
        EXPECT_EQ(ControllersAsked(logFile), c.asked) << c.fault;
    }
}

}  // namespace

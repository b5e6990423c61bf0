// The call's flow: what a call reads, shows, asks and saves, and what it leaves for the next.
#include "entry_fixture.h"

namespace {

// Drives the module's export through the Entry fixture. Each test stores registry values under
// keyPath, sets the CAPI double's controllers, loads the module, and calls it with a callback that
// reads and works the dialog. It then checks the Outcome flags and result text, the registry
// values written, and the questions logged by the double. Several tests call more than once, or
// unload and load again, to show which state lasts in the loaded module and which each call starts
// without.
TEST_F(Entry, TracedCall)
{
    // The literal is split after "\0" because "\0333" would read as one octal escape; "111;222\0"
    // is 8 bytes and "333\0\0" is 5, 13 in all. A string without ';' fills both fields of its
    // channel, as the "333","333" below shows.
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
        // Index 1 of the entries "1","2" is controller 2, the stored CntrlNr.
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
    // Clearing incoming 1 saves "111;" (5 bytes with its NUL), and the second string stays "333"
    // (5 bytes with the closing NUL), 10 in all.
    EXPECT_EQ(ReadValues(keyPath), (ValueMap{{"CntrlNr", Dword(2)},
                                             {"MSNs", Text(REG_MULTI_SZ, Multi("111;\0" "333\0\0", 10))}}));
    // A basic-rate save creates no TAPI device key.
    EXPECT_FALSE(KeyExists(tapiKey));
}

TEST_F(Entry, WrongArgumentCountDoesNothing)
{
    const ValueMap stored = {{"CntrlNr", Dword(2)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))},
                             {"NetworkNumber", Sz("42")}};
    WriteValues(keyPath, stored);
    Load();
    // Empties what Load logged, so the final check sees only what the calls asked.
    capi.TakeLog();
    // Both too few and too many arguments leave everything untouched.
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
    // No CntrlNr is stored, and the only controller has 30 B channels.
    WriteValues(keyPath, {{"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}, {"NetworkNumber", Sz("5551234")}});
    capi.SetControllers({30});
    Load();
    capi.TakeLog();
    const Outcome outcome = Call();
    EXPECT_TRUE(outcome.returned);
    EXPECT_FALSE(outcome.dialogShown);
    EXPECT_EQ(outcome.result, "");
    // The MSNs value is removed, WanEndPoints takes the 30 channels, and the TAPI key gets an
    // address list built from NetworkNumber and 30; "ISDN\0" is 5 bytes.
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
    // Two controllers ask about the stored number 2; a stored 2 with only one controller asks
    // nothing more, since there is no controller 2; a lone controller stored as 1 asks about
    // controller 1.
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
        // Each case starts from an empty service key and, through the Unload at its end, from a
        // freshly loaded module.
        DeleteKeyTree(serviceKey);
        WriteValues(keyPath, {{"CntrlNr", Dword(c.storedNumber)}});
        capi.SetControllers(c.controllers);
        Load();
        capi.TakeLog();
        std::string logWhenShown;
        const Outcome outcome = Call([&](HWND dialog) {
            // Taken inside the callback, so it holds only what was asked before the dialog showed.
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
    // Typing and then cancelling must leave the stored values exactly as they were.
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
    // "1;2\0" is 4 bytes and the new "33;\0\0" is 5, so 9 in all; the typed outgoing number is
    // saved with an empty incoming one.
    EXPECT_EQ(ReadValues(keyPath),
              (ValueMap{{"MSNs", Text(REG_MULTI_SZ, Multi("1;2\0" "33;\0\0", 9))}, {"WanEndPoints", Dword(2)}}));
}

TEST_F(Entry, StoredControllerAboveTheCountAsksForOne)
{
    // Only one controller is listed, so the stored 3 is above the count.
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
    // Choosing index 0 saves CntrlNr 1, and empty slots save MSNs as a single NUL.
    EXPECT_EQ(ReadValues(keyPath), (ValueMap{{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}}));
}

// ControllerCount and ControllerNumber live as long as the module: a count learned in one call stays
// when CAPI is gone in the next, and so does a number chosen in the dialog. The B channels a call
// learned do not: without CAPI the chosen primary-rate controller counts as basic rate again.
TEST_F(Entry, ModuleStateLastsAcrossCalls)
{
    capi.SetControllers({2, 2, 30});
    Load();
    // Index 2 of three controllers is controller 3, the one with 30 B channels.
    Outcome outcome = Call([](HWND dialog) {
        SelectController(dialog, 2);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(outcome.result, "");
    EXPECT_EQ(ReadValues(keyPath)["CntrlNr"], Dword(3));

    // The stored values are wiped and CAPI is hidden, so anything the second call knows must come
    // from the module.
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
    // MSN entry is enabled, so controller 3 is treated as basic rate again once its 30 channels
    // are no longer known.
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

    // With CAPI hidden after a fresh load, a controller count of 3 surviving from before would
    // show the list.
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
    // Empties earlier entries, so the log below holds only the module binding's attach and detach.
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
    // A second service beside the first, its name ending in "7", with its own Parameters key.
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
        // Both trees are cleared before each case; the second is removed once more after the loop.
        DeleteKeyTree(serviceKey);
        DeleteKeyTree(secondService);
        WriteValues(keyPath, {{"MSNs", Text(REG_MULTI_SZ, Multi("111;222\0" "333\0\0", 13))}});
        ASSERT_TRUE(CreateKeyPath(secondKey));
        WriteValues(secondKey, second.stored);

        std::vector<std::string> firstFields, secondFields;
        // Builds a callback bound to the vector it should fill.
        auto readFieldsAndConfirm = [](std::vector<std::string>* fields) {
            return [fields](HWND dialog) {
                for (int id : {IDC_OUTGOING_MSN1, IDC_INCOMING_MSN1, IDC_OUTGOING_MSN2, IDC_INCOMING_MSN2})
                    fields->push_back(ControlText(dialog, id));
                Click(dialog, IDOK);
            };
        };
        // Both calls run in the one loaded module, the first key first, so any slot content left
        // by the first call would show in the second.
        EXPECT_EQ(CallOn(keyPath, readFieldsAndConfirm(&firstFields)).result, "") << second.name;
        EXPECT_EQ(CallOn(secondKey, readFieldsAndConfirm(&secondFields)).result, "") << second.name;
        EXPECT_EQ(firstFields, (std::vector<std::string>{"111", "222", "333", "333"})) << second.name;
        EXPECT_EQ(secondFields, std::vector<std::string>(4, "")) << second.name;
        // With every field empty, the second key is saved as a single NUL in both cases.
        EXPECT_EQ(ReadValues(secondKey), (ValueMap{{"MSNs", Text(REG_MULTI_SZ, Multi("\0", 1))}})) << second.name;
    }
    DeleteKeyTree(secondService);
}

}  // namespace

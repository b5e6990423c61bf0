// What a call saves: a save that cannot be made, what a call learned standing when the CAPI stops
// answering, and only what the administrator confirmed.
#include "entry_fixture.h"

namespace {

// A save that cannot open the parameters key saves nothing, and the result says so: "CANCEL". After a
// confirmed dialog the administrator is told why, naming the key; the skip path tells no one.
class EntryUnsaved : public Entry {
protected:
    void TearDown() override
    {
        Entry::TearDown();
        DeleteAdapterValuesAtRoot();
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

        // OK asks the CAPI before the save touches the registry: a chosen controller whose count is not
        // known keeps the dialog open with the CAPI's notice, and the save is never tried.
        if (c.path == keyPath) {
            capi.SetControllers({2, 30});
            capi.State().calls = 0;
            capi.State().answerOnly = 4;  // the count and the stored controller 1; not the choice
            outcome = CallOn(c.path, [](HWND dialog) {
                SelectController(dialog, 1);
                Click(dialog, IDOK);
                Click(dialog, IDCANCEL);
            });
            EXPECT_EQ(outcome.result, "CANCEL") << c.name;
            EXPECT_EQ(notices.Texts(), (std::vector<std::string>{expectedNotice, CountNotKnownNotice(2)})) << c.name;
            UnloadOnceReleased();
            Load();
        }

        EXPECT_FALSE(KeyExists(serviceKey)) << c.name;
        EXPECT_EQ(ReadValues(""), ValueMap()) << c.name;
        EXPECT_EQ(SnapshotTree("SOFTWARE\\Microsoft\\Tapi Devices"), tapiBefore) << c.name;
        Unload();
        notices.Clear();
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

}  // namespace

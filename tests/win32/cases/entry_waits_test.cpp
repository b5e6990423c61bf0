// The waits for the CAPI library: a dead one told at once, stretches of five seconds, a library
// stuck in the loader.
#include "entry_fixture.h"

namespace {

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

// No wait the administrator sees lasts more than five seconds: the questions before the dialog appears
// share five seconds, each choice in the list has five of its own, and so has each OK. A CAPI
// that answers within a stretch is used, however slowly; one that has stopped answering costs one
// stretch and is asked nothing more while its question is unanswered. When what the dialog would
// show cannot be learned before it appears, the administrator is told at once and there is no dialog;
// a chosen controller whose B channels are not known is not taken by OK.
class EntryWaits : public Entry {
protected:
    // What the administrator meets who chooses controller 2 and presses OK (then Cancel, for a dialog
    // that OK leaves open, when told to): the times (from GetTickCount) of the call's start, of OK and
    // of OK's return, how long until the dialog showed and how long the choice took, and the first MSN
    // field and the hint after the choice.
    struct ChoiceThenOk {
        DWORD start = 0, okPressed = 0, okReturned = 0, untilShown = 0, choice = 0;
        bool msnEnabled = true;
        std::string hint;
    };
    Outcome ChooseSecondThenOk(ChoiceThenOk* seen, bool cancelAfterOk)
    {
        seen->start = GetTickCount();
        return Call([=](HWND dialog) {
            seen->untilShown = GetTickCount() - seen->start;
            const DWORD choosing = GetTickCount();
            SelectController(dialog, 1);
            seen->choice = GetTickCount() - choosing;
            seen->msnEnabled = ControlEnabled(dialog, IDC_OUTGOING_MSN1);
            seen->hint = ControlText(dialog, IDC_HINT_TEXT);
            seen->okPressed = GetTickCount();
            Click(dialog, IDOK);
            seen->okReturned = GetTickCount();
            if (cancelAfterOk)
                Click(dialog, IDCANCEL);
        });
    }
};

TEST_F(EntryWaits, NoWaitLastsMoreThanFiveSeconds)
{
    // Controllers of 2 and 30 B channels, the first stored; the administrator chooses the second and
    // presses OK (and cancels a dialog that stays open).
    const ValueMap stored = {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))},
                             {"NetworkNumber", Sz("77")}};
    const ValueMap primaryRate = {{"CntrlNr", Dword(2)}, {"NetworkNumber", Sz("77")}, {"WanEndPoints", Dword(30)}};
    const ValueMap primaryRateTapi = {{"Address", Text(REG_MULTI_SZ, AddressList("77", 30))},
                                      {"Media Type", Text(REG_SZ, Multi("ISDN\0", 5))}};
    // How the call ends: saved after OK; told without a dialog; OK refused (the chosen controller's count
    // not known), the dialog then cancelled.
    enum Ending { Saved, NoDialog, OkRefused };
    enum Start { Answering, SilentFromTheStart };
    const struct {
        const char* name;
        DWORD delay;        // how late the answers come
        uint32_t delayed;   // only the first this many are late (0: all)
        uint32_t answered;  // the CAPI answers this many questions, then none (0: all)
        Start start;
        Ending ending;
        std::vector<std::string> notices;
    } cases[] = {
        {"answers at once", 0, 0, 0, Answering, Saved, {}},
        // Before the dialog 4 s (count, controller 1), the choice 2 s, OK 2 s.
        {"every answer 1 s late", 1000, 0, 0, Answering, Saved, {}},
        // The count does not come within the first five seconds.
        {"every answer 3 s late", 3000, 0, 0, Answering, NoDialog, {CapiSilentText}},
        {"every answer 4.9 s late", 4900, 0, 0, Answering, NoDialog, {CapiSilentText}},
        {"only the first answer 4.9 s late", 4900, 1, 0, Answering, Saved, {}},
        {"silent from the first question", 0, 0, 0, SilentFromTheStart, NoDialog, {CapiSilentText}},
        // Controller 1's B channels, which the dialog shows first, never come.
        {"silent after the controller count", 0, 0, 2, Answering, NoDialog, {CapiSilentText}},
        // OK's question goes unanswered: the count the choice learned stands.
        {"silent after the first choice", 0, 0, 6, Answering, Saved, {}},
        // The choice's question goes unanswered: OK does not take the controller.
        {"silent from the first choice", 0, 0, 4, Answering, OkRefused, {CountNotKnownNotice(2)}},
    };
    for (const auto& c : cases) {
        Reset();
        WriteValues(keyPath, stored);
        capi.SetControllers({2, 30});
        capi.State().calls = 0;
        capi.State().answerDelay = c.delay;
        capi.State().delayedCalls = c.delayed;
        capi.State().answerOnly = c.answered;
        capi.State().holdInstalled = c.start == SilentFromTheStart;
        Load();
        ChoiceThenOk seen;
        const Outcome outcome = ChooseSecondThenOk(&seen, c.ending == OkRefused);
        const DWORD end = GetTickCount();
        const DWORD fromOk = end - seen.okPressed;
        const DWORD longest =
            outcome.dialogShown ? std::max(std::max(seen.untilShown, seen.choice), fromOk) : end - seen.start;
        if (outcome.dialogShown)
            printf("%s: \"%s\"; %lu ms until the dialog showed, %lu ms for the choice, %lu ms from OK\n", c.name,
                   outcome.result.c_str(), static_cast<unsigned long>(seen.untilShown),
                   static_cast<unsigned long>(seen.choice), static_cast<unsigned long>(fromOk));
        else
            printf("%s: \"%s\" after %lu ms, no dialog\n", c.name, outcome.result.c_str(),
                   static_cast<unsigned long>(longest));
        EXPECT_LT(longest, 5600u) << c.name;
        const bool saved = c.ending == Saved;
        EXPECT_EQ(outcome.dialogShown, c.ending != NoDialog) << c.name;
        EXPECT_EQ(outcome.result, saved ? "" : "CANCEL") << c.name;
        EXPECT_EQ(ReadValues(keyPath), saved ? primaryRate : stored) << c.name;
        EXPECT_EQ(ReadValues(tapiKey), saved ? primaryRateTapi : ValueMap()) << c.name;
        EXPECT_EQ(notices.Texts(), c.notices) << c.name;
        if (c.ending != NoDialog) {
            EXPECT_FALSE(seen.msnEnabled) << c.name;
            EXPECT_EQ(seen.hint, saved ? PrimaryRateHint : CountNotKnownHint) << c.name;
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
        ChoiceThenOk seen;
        const Outcome outcome = ChooseSecondThenOk(&seen, true);
        const DWORD fromOk = seen.okReturned - seen.okPressed;
        printf("%s: %lu ms in all, %lu until the dialog showed, %lu for the choice, %lu from OK\n", c.name,
               static_cast<unsigned long>(outcome.milliseconds), static_cast<unsigned long>(seen.untilShown),
               static_cast<unsigned long>(seen.choice), static_cast<unsigned long>(fromOk));
        EXPECT_EQ(outcome.dialogShown, c.dialog) << c.name;
        EXPECT_EQ(outcome.result, "CANCEL") << c.name;
        EXPECT_EQ(notices.Texts(), c.notices) << c.name;
        EXPECT_EQ(ReadValues(keyPath), stored) << c.name;
        EXPECT_NE(std::string(capi.State().log).find("stalled"), std::string::npos) << c.name << ": not stalled";
        if (c.dialog) {
            EXPECT_LT(seen.untilShown, 1000u) << c.name;
            EXPECT_LT(seen.choice, 5600u) << c.name;
            EXPECT_EQ(seen.hint, CountNotKnownHint) << c.name;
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

}  // namespace

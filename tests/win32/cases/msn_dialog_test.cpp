// The MSN dialog under wine's dialog manager: initialisation, hints, the controller list, accept and
// cancel, the procedure's return values, and the painted logo. A second thread drives the dialog.
#include <algorithm>
#include <set>

#include "dialog_fixture.h"

namespace {

// The suffix goes before the full stop; for example, OutgoingHint(1, " of Controller 2") reads
// "...on B channel 1 of Controller 2.\nIf no MSN...".
std::string OutgoingHint(int channel, const std::string& suffix)
{
    return "Enter the MSN for outgoing calls on B channel " + std::to_string(channel) + suffix +
           ".\nIf no MSN is specified, the first MSN from the assigned block will be used.";
}

std::string IncomingHint(int channel, const std::string& suffix)
{
    return "Enter the MSN for incoming calls on B channel " + std::to_string(channel) + suffix +
           ".\nIf no MSN is specified, incoming data calls will be signaled to all MSNs.";
}

// Expected whenever the stored controller number has no entry in the list.
const std::string MissingControllerHint =
    "The specified ISDN-Controller does not exist.\nPlease select an ISDN-Controller from the list.";
const std::string ControllerHint =
    "Specify the number of the ISDN-Controller to be used. If you work with the Kestin ISDN-Controller Lumen, "
    "enter the number of the S0 port (see manual).";
const std::string PrimaryRateHint =
    "The ISDN-Controller selected is an ISDN-Controller for the S2M port.\nMSN configurations are not possible "
    "for the S2M controller or the Kestin ISDN-Controller Sable / Sable-R.";

// The order here is the order in which the msn vectors of Enabling and Step are filled and
// compared.
const int MsnFields[] = {IDC_OUTGOING_MSN1, IDC_INCOMING_MSN1, IDC_OUTGOING_MSN2, IDC_INCOMING_MSN2};

// What the enabling rules decide, as the dialog shows it.
struct Enabling {
    // Whether the OK button is enabled.
    bool ok = false;
    // One entry per control in MsnFields, in that order.
    std::vector<bool> msn;
    // The ID of the control that has the focus, as FocusedControl reports it.
    int focus = 0;
    std::string hint;
};

// Reads everything in one pass so that all the values come from the same moment of the dialog.
Enabling ReadEnabling(HWND dialog)
{
    Enabling shown;
    shown.ok = ControlEnabled(dialog, IDOK);
    for (int id : MsnFields)
        shown.msn.push_back(ControlEnabled(dialog, id));
    shown.focus = FocusedControl(dialog);
    shown.hint = ControlText(dialog, IDC_HINT_TEXT);
    return shown;
}

// All four MSN fields are expected to share the single msn value; name labels each failure with
// its case.
void ExpectEnabling(const Enabling& shown, bool ok, bool msn, int focus, const std::string& hint, const char* name)
{
    EXPECT_EQ(shown.ok, ok) << name;
    EXPECT_EQ(shown.msn, std::vector<bool>(4, msn)) << name;
    EXPECT_EQ(shown.focus, focus) << name;
    EXPECT_EQ(shown.hint, hint) << name;
}

class MsnDialog : public DialogFixture {};

// SetSlots fills outgoing 1, incoming 1, outgoing 2 and incoming 2 in that order, as the expected
// field texts show.
TEST_F(MsnDialog, InitialisationSetsEveryText)
{
    SetSlots("111", "222", "333", "444");
    std::string caption;
    std::vector<std::pair<int, std::string>> texts;
    bool topmost = false;
    const INT_PTR result = RunMsnDialog([&](HWND dialog) {
        char title[128];
        GetWindowTextA(dialog, title, sizeof title);
        caption = title;
        for (int id : {IDC_CHANNEL1_LABEL, IDC_CHANNEL2_LABEL, IDC_BUILD_TEXT, IDC_MSN_GROUP, IDC_OUTGOING_HEADER,
                       IDC_INCOMING_HEADER, IDC_CONTROLLER_LABEL, IDOK, IDCANCEL, IDC_OUTGOING_MSN1,
                       IDC_INCOMING_MSN1, IDC_OUTGOING_MSN2, IDC_INCOMING_MSN2})
            texts.push_back({id, ControlText(dialog, id)});
        // The extended style must carry WS_EX_TOPMOST right after initialisation.
        topmost = (GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(caption, "Kestin NDIS WAN CAPI Driver Properties");
    const std::vector<std::pair<int, std::string>> expected = {
        {IDC_CHANNEL1_LABEL, "B channel &1"},
        {IDC_CHANNEL2_LABEL, "B channel &2"},
        {IDC_BUILD_TEXT, "Build: 02.03.00"},
        {IDC_MSN_GROUP, "Multiple Subscriber Number (MSN)"},
        {IDC_OUTGOING_HEADER, "Outgoing MSN"},
        {IDC_INCOMING_HEADER, "Incoming MSN"},
        {IDC_CONTROLLER_LABEL, "ISDN-Controller &Number:"},
        {IDOK, "&OK"},
        {IDCANCEL, "&Cancel"},
        {IDC_OUTGOING_MSN1, "111"},
        {IDC_INCOMING_MSN1, "222"},
        {IDC_OUTGOING_MSN2, "333"},
        {IDC_INCOMING_MSN2, "444"},
    };
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(topmost);
}

struct InitCase {
    const char* name;
    // count is the number of controllers and number the stored 1-based controller number; the list
    // shows "1" to count, and number 2 selects index 1.
    uint32_t count, number;
    // B channels per controller; an empty vector is the case in which CAPI is gone.
    std::vector<uint16_t> channels;
    bool listShown;
    std::vector<std::string> entries;
    // -1 means no entry is selected.
    int selection;
    bool okEnabled, msnEnabled;
    int focus;
    std::string hint;
};

TEST_F(MsnDialog, InitialisationFollowsTheControllers)
{
    // "one controller, number 1" hides the list and uses no suffix. "two controllers, number 5"
    // selects nothing, because 5 lies outside 1 to 2, which disables OK and gives the focus to the
    // list.
    const InitCase cases[] = {
        {"one controller, number 1", 1, 1, {2}, false, {}, -1, true, true, IDC_OUTGOING_MSN1, OutgoingHint(1, "")},
        {"three controllers, number 2", 3, 2, {2, 2, 2}, true, {"1", "2", "3"}, 1, true, true, IDC_OUTGOING_MSN1,
         OutgoingHint(1, " of Controller 2")},
        {"two controllers, number 5", 2, 5, {2, 2}, true, {"1", "2"}, -1, false, true, IDC_CONTROLLER_LIST,
         MissingControllerHint},
        {"one controller, number 2", 1, 2, {2}, true, {"1"}, -1, false, true, IDC_CONTROLLER_LIST,
         MissingControllerHint},
        {"primary-rate controller 2 of 3", 3, 2, {2, 30, 2}, true, {"1", "2", "3"}, 1, true, false,
         IDC_CONTROLLER_LIST, PrimaryRateHint},
        {"CAPI gone, number 2 of 2", 2, 2, {}, true, {"1", "2"}, 1, true, true, IDC_OUTGOING_MSN1,
         OutgoingHint(1, " of Controller 2")},
    };
    for (const InitCase& c : cases) {
        Prepare(c.count, c.number, c.channels);
        bool labelShown = false, listShown = false;
        size_t listColours = 0;
        std::vector<std::string> entries;
        // Starts at -2, a value no case expects, so a callback that never ran cannot pass for "no
        // selection" (-1).
        int selection = -2;
        Enabling shown;
        RunMsnDialog([&](HWND dialog) {
            labelShown = ControlVisible(dialog, IDC_CONTROLLER_LABEL);
            listShown = ControlVisible(dialog, IDC_CONTROLLER_LIST);
            if (listShown)
                listColours = ColoursShown(dialog, IDC_CONTROLLER_LIST);
            entries = ControllerEntries(dialog);
            selection = ControllerSelection(dialog);
            shown = ReadEnabling(dialog);
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(labelShown, c.listShown) << c.name;
        EXPECT_EQ(listShown, c.listShown) << c.name;
        // Filled with its drawing held back, the list must draw itself again: field, frame and button.
        if (c.listShown)
            EXPECT_GE(listColours, 3u) << c.name << ": the list is not drawn";
        EXPECT_EQ(entries, c.entries) << c.name;
        EXPECT_EQ(selection, c.selection) << c.name;
        ExpectEnabling(shown, c.okEnabled, c.msnEnabled, c.focus, c.hint, c.name);
    }
}

// The list is filled in one go, drawn once: with the most controllers a profile can count it still
// holds every one, in order, and the stored one is selected.
TEST_F(MsnDialog, TheListHoldsEveryControllerUpTo65535)
{
    // 65535 controllers with 65535 stored, so index 65534 must be selected.
    Prepare(65535, 65535, std::vector<uint16_t>(65535, 2));
    int count = 0, selection = -1;
    std::vector<std::string> sampled;
    std::string shown;
    RunMsnDialog([&](HWND dialog) {
        count = static_cast<int>(SendDlgItemMessageA(dialog, IDC_CONTROLLER_LIST, CB_GETCOUNT, 0, 0));
        selection = ControllerSelection(dialog);
        // Samples the first two entries, the two crossing the 127 and 10000 boundaries, and the
        // last one; each entry's text is its index plus one.
        for (int index : {0, 1, 126, 9999, 65534}) {
            // 16 bytes hold the longest entry, "65535", with room to spare.
            char entry[16] = "";
            SendDlgItemMessageA(dialog, IDC_CONTROLLER_LIST, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(entry));
            sampled.push_back(entry);
        }
        shown = ControlText(dialog, IDC_CONTROLLER_LIST);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(count, 65535);
    EXPECT_EQ(selection, 65534);
    EXPECT_EQ(sampled, (std::vector<std::string>{"1", "2", "127", "10000", "65535"}));
    EXPECT_EQ(shown, "65535");
}

struct HintCase {
    const char* name;
    uint32_t count, number;
    std::vector<uint16_t> channels;
    std::vector<std::pair<int, std::string>> focusAndHint;  // in order
};

TEST_F(MsnDialog, TheHintFollowsTheFocus)
{
    const std::string of2 = " of Controller 2";
    const HintCase cases[] = {
        {"one controller",
         1, 1, {2},
         {{IDC_INCOMING_MSN1, IncomingHint(1, "")}, {IDC_OUTGOING_MSN2, OutgoingHint(2, "")},
          {IDC_INCOMING_MSN2, IncomingHint(2, "")}, {IDOK, ""}, {IDC_OUTGOING_MSN1, OutgoingHint(1, "")},
          {IDCANCEL, ""}}},
        {"three controllers, 2 selected",
         3, 2, {2, 2, 2},
         {{IDC_OUTGOING_MSN2, OutgoingHint(2, of2)}, {IDC_INCOMING_MSN1, IncomingHint(1, of2)},
          {IDC_INCOMING_MSN2, IncomingHint(2, of2)}, {IDC_CONTROLLER_LIST, ControllerHint}, {IDOK, ""}}},
        {"two controllers, none selected",
         2, 5, {2, 2},
         {{IDC_OUTGOING_MSN1, OutgoingHint(1, " Hallo")}, {IDC_INCOMING_MSN1, IncomingHint(1, "")},
          {IDC_OUTGOING_MSN2, OutgoingHint(2, " Hallo")}, {IDC_INCOMING_MSN2, IncomingHint(2, "")},
          {IDCANCEL, ""}, {IDC_CONTROLLER_LIST, MissingControllerHint}}},
        {"one controller, number 2: list shown, no suffix",
         1, 2, {2},
         {{IDC_OUTGOING_MSN1, OutgoingHint(1, "")}, {IDC_INCOMING_MSN2, IncomingHint(2, "")},
          {IDC_CONTROLLER_LIST, MissingControllerHint}}},
        {"primary-rate controller selected",
         3, 2, {2, 30, 2},
         {{IDCANCEL, ""}, {IDC_CONTROLLER_LIST, PrimaryRateHint}}},
    };
    // Each step moves the focus and reads the hint at once, so the hint can only come from that
    // move.
    for (const HintCase& c : cases) {
        Prepare(c.count, c.number, c.channels);
        std::vector<std::pair<int, std::string>> seen;
        RunMsnDialog([&](HWND dialog) {
            for (const auto& step : c.focusAndHint) {
                MoveFocus(dialog, step.first);
                seen.push_back({step.first, ControlText(dialog, IDC_HINT_TEXT)});
            }
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(seen, c.focusAndHint) << c.name;
    }
}

TEST_F(MsnDialog, ChoosingAControllerEnablesOkAndFollowsItsBChannels)
{
    // Stored number 5 does not exist, so the first record shows OK disabled; index 1 has 30 B
    // channels, and index 2 is controller 3.
    Prepare(3, 5, {2, 30, 2});
    struct Step {
        bool okEnabled;
        std::vector<bool> msnEnabled;
        std::string hint;
    };
    std::vector<Step> steps;
    std::string hintAfter;
    auto record = [&](HWND dialog) {
        Step step{ControlEnabled(dialog, IDOK), {}, ControlText(dialog, IDC_HINT_TEXT)};
        for (int id : MsnFields)
            step.msnEnabled.push_back(ControlEnabled(dialog, id));
        steps.push_back(step);
    };
    // Clears the log first, so the comparison below sees only the queries the dialog makes.
    capi.TakeLog();
    const INT_PTR result = RunMsnDialog([&](HWND dialog) {
        record(dialog);
        SelectController(dialog, 1);  // 30 B channels
        record(dialog);
        SelectController(dialog, 2);
        record(dialog);
        MoveFocus(dialog, IDC_OUTGOING_MSN1);
        hintAfter = ControlText(dialog, IDC_HINT_TEXT);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_FALSE(steps[0].okEnabled);
    EXPECT_EQ(steps[0].hint, MissingControllerHint);
    EXPECT_TRUE(steps[1].okEnabled);
    EXPECT_EQ(steps[1].msnEnabled, std::vector<bool>(4, false));
    EXPECT_EQ(steps[1].hint, PrimaryRateHint);
    EXPECT_TRUE(steps[2].okEnabled);
    EXPECT_EQ(steps[2].msnEnabled, std::vector<bool>(4, true));
    EXPECT_EQ(steps[2].hint, ControllerHint);
    EXPECT_EQ(hintAfter, OutgoingHint(1, " of Controller 3"));
    // One B-channel query per choice, each with a binding of its own.
    EXPECT_EQ(capi.TakeLog(), "attach installed profile(2) detach attach installed profile(3) detach");
}

// More than two B channels make a primary-rate controller: 2 leaves the MSN fields enabled, 3 (the
// smallest primary-rate count) and 30 disable them, whether the controller is selected at
// initialisation or chosen in the list.
TEST_F(MsnDialog, TheFieldsFollowTheBChannelCountOfTheController)
{
    const struct {
        uint16_t bChannels;
        bool enabled;
    } cases[] = {{2, true}, {3, false}, {30, false}};
    for (const auto& c : cases) {
        std::vector<bool> atInitialisation, afterChoice;
        auto fields = [](HWND dialog, std::vector<bool>* enabled) {
            for (int id : MsnFields)
                enabled->push_back(ControlEnabled(dialog, id));
        };
        // Stored number 2 selects the tested controller at initialisation; the second run starts
        // at controller 1 and chooses index 1 by hand.
        Prepare(2, 2, {2, c.bChannels});
        RunMsnDialog([&](HWND dialog) {
            fields(dialog, &atInitialisation);
            Click(dialog, IDCANCEL);
        });
        Prepare(2, 1, {2, c.bChannels});
        RunMsnDialog([&](HWND dialog) {
            SelectController(dialog, 1);
            fields(dialog, &afterChoice);
            Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(atInitialisation, std::vector<bool>(4, c.enabled)) << c.bChannels << " B channels";
        EXPECT_EQ(afterChoice, std::vector<bool>(4, c.enabled)) << c.bChannels << " B channels";
    }
}

// A controller whose B channels the CAPI library does not tell is not shown as a basic-rate one: a
// chosen one gets no MSN fields and a hint that says so, and OK does not take it. Once the library has answered, OK shows what it learned, and only the
// next OK takes it.
TEST_F(MsnDialog, AControllerWhoseCountIsNotKnown)
{
    const std::string notKnownHint =
        "The number of B channels of the ISDN-Controller selected is not known: the CAPI 2.0 library does not "
        "answer.\nPlease select another ISDN-Controller, or cancel.";
    const std::string notKnownNotice =
        "The CAPI 2.0 library did not answer, so the number of B channels of ISDN-Controller 2 is not known. "
        "Nothing was saved: select another ISDN-Controller, press OK again later, or cancel.";
    // Collects the texts of the message boxes shown under the dialog captions, read back through
    // Texts().
    MessageBoxWatcher notices(DialogCaptions);

    Prepare(2, 1, {2, 30});
    Enabling chosen, afterOk, afterAnswer;
    bool openAfterOk = false, openAfterAnswer = false;
    std::vector<std::string> noticesAfterOk;
    const INT_PTR result = RunMsnDialog([&](HWND dialog) {
        // While holdProfile is set, the choice below gets no B-channel answer, so the count stays
        // unknown.
        capi.State().holdProfile = 1;
        SelectController(dialog, 1);
        chosen = ReadEnabling(dialog);
        Click(dialog, IDOK);
        afterOk = ReadEnabling(dialog);
        openAfterOk = IsWindowVisible(dialog) != FALSE;
        noticesAfterOk = notices.Texts();
        // Releases the held answer and waits up to 5000 ms, in 10 ms steps, until no question is
        // pending.
        capi.State().holdProfile = 0;
        for (int waited = 0; CapiHoldsAQuestion() && waited < 5000; waited += 10)
            Sleep(10);
        // This OK shows the now known primary-rate state and keeps the dialog open; only the OK on
        // the next line closes it with controller 2.
        Click(dialog, IDOK);
        afterAnswer = ReadEnabling(dialog);
        openAfterAnswer = IsWindowVisible(dialog) != FALSE;
        Click(dialog, IDOK);
    });
    ExpectEnabling(chosen, true, false, IDC_CONTROLLER_LIST, notKnownHint, "chosen, not answered");
    ExpectEnabling(afterOk, true, false, IDC_CONTROLLER_LIST, notKnownHint, "OK while not answered");
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(noticesAfterOk, std::vector<std::string>{notKnownNotice});
    ExpectEnabling(afterAnswer, true, false, IDC_CONTROLLER_LIST, PrimaryRateHint, "OK once answered");
    EXPECT_TRUE(openAfterAnswer);
    // Still only the one notice: the OK given after the answer shows no second message box.
    EXPECT_EQ(notices.Texts(), std::vector<std::string>{notKnownNotice});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(AdapterSettings.ControllerNumber, 2u);
}

TEST_F(MsnDialog, OkTakesTheSelectionAndTheFieldsAsTyped)
{
    // 99 '4' characters followed by 21 '5' characters; the expected slot holds only the 99 '4'
    // characters, so only the first 99 characters are stored.
    const std::string digits120 = std::string(99, '4') + std::string(21, '5');
    Prepare(3, 1, {2, 2, 2});
    SetSlots("1", "1", "2", "2");
    const INT_PTR result = RunMsnDialog([&](HWND dialog) {
        SelectController(dialog, 2);
        TypeText(dialog, IDC_OUTGOING_MSN1, "0301234");
        TypeText(dialog, IDC_INCOMING_MSN1, "+49 30 1234-x");
        TypeText(dialog, IDC_OUTGOING_MSN2, digits120);
        TypeText(dialog, IDC_INCOMING_MSN2, "");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Index 2 of the list is stored as controller number 3.
    EXPECT_EQ(AdapterSettings.ControllerNumber, 3u);
    EXPECT_STREQ(AdapterSettings.MsnSlots[OutgoingMsn1], "0301234");
    EXPECT_STREQ(AdapterSettings.MsnSlots[IncomingMsn1], "+49 30 1234-x");
    EXPECT_EQ(std::string(AdapterSettings.MsnSlots[OutgoingMsn2]), std::string(99, '4'));
    EXPECT_STREQ(AdapterSettings.MsnSlots[IncomingMsn2], "");
}

// Without a list, OK keeps the number; with the list in use and nothing selected, OK (which is
// disabled) and Enter (which still sends its command) wait for a controller the list offers.
TEST_F(MsnDialog, OkNeverTakesAControllerTheListDoesNotOffer)
{
    const struct {
        const char* name;
        uint32_t count, number;
        bool ends;
    } cases[] = {{"list not in use", 1, 1, true}, {"list in use, nothing selected", 2, 5, false}};
    for (const auto& c : cases) {
        Prepare(c.count, c.number, {2, 2});
        int focus = 0;
        std::string hint;
        const INT_PTR result = RunMsnDialog([&](HWND dialog) {
            TypeText(dialog, IDC_OUTGOING_MSN1, "77");
            MoveFocus(dialog, IDC_OUTGOING_MSN1);
            // Sends the OK command directly, as Enter does, so the command also arrives while the
            // OK button is disabled.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            focus = FocusedControl(dialog);
            hint = ControlText(dialog, IDC_HINT_TEXT);
        });
        // A dialog the command did not end is cancelled by the driver.
        EXPECT_EQ(result, c.ends ? IDOK : IDCANCEL) << c.name;
        EXPECT_EQ(AdapterSettings.ControllerNumber, c.number) << c.name;
        if (!c.ends) {
            EXPECT_EQ(focus, IDC_CONTROLLER_LIST) << c.name;
            EXPECT_EQ(hint, MissingControllerHint) << c.name;
            // The "77" that was typed is not stored when the dialog is cancelled.
            EXPECT_STREQ(AdapterSettings.MsnSlots[OutgoingMsn1], "") << c.name;
        } else {
            EXPECT_STREQ(AdapterSettings.MsnSlots[OutgoingMsn1], "77") << c.name;
        }
    }
}

// Whatever moves the selection, the dialog's state is that of the selection that stands: a list closed
// without a choice goes back to its selection without a selection change, and a field that is
// disabled while it has the focus gives the focus to the list.
TEST_F(MsnDialog, TheStateFollowsTheSelectionThatStands)
{
    const int none = -1;
    const struct {
        const char* name;
        uint32_t count, number;
        std::vector<uint16_t> channels;
        int focusFirst;  // the control given the focus before the selection moves
        int browsed;     // the entry chosen as the keys or the wheel choose one
        int standing;    // the entry the list goes back to without telling (none: keeps `browsed`)
        bool okEnabled, msnEnabled;
        int focus;
        std::string hint;
    } cases[] = {
        {"stored controller missing, browsed, closed without a choice", 2, 5, {2, 2}, IDC_CONTROLLER_LIST, 0, none,
         false, true, IDC_CONTROLLER_LIST, MissingControllerHint},
        {"basic rate browsed to primary rate, closed without a choice", 2, 1, {2, 30}, IDC_CONTROLLER_LIST, 1, 0,
         true, true, IDC_CONTROLLER_LIST, ControllerHint},
        {"primary rate browsed to basic rate, closed without a choice", 2, 2, {2, 30}, IDC_CONTROLLER_LIST, 0, 1,
         true, false, IDC_CONTROLLER_LIST, PrimaryRateHint},
        {"primary rate chosen while an MSN field has the focus", 3, 1, {2, 30, 2}, IDC_INCOMING_MSN2, 1, 1, true,
         false, IDC_CONTROLLER_LIST, PrimaryRateHint},
        {"basic rate chosen while an MSN field has the focus", 3, 1, {2, 2, 2}, IDC_OUTGOING_MSN2, 2, 2, true, true,
         IDC_OUTGOING_MSN2, ControllerHint},
    };
    // In the fourth case, disabling the field that holds the focus moves the focus to the list; in
    // the fifth, a basic-rate choice leaves the focus in the field.
    for (const auto& c : cases) {
        Prepare(c.count, c.number, c.channels);
        Enabling shown;
        RunMsnDialog([&](HWND dialog) {
            MoveFocus(dialog, c.focusFirst);
            SelectController(dialog, c.browsed);
            // CB_SETCURSEL moves the selection without a CBN_SELCHANGE notification, so the dialog
            // is not told of this step.
            if (c.standing != c.browsed)
                SendDlgItemMessageA(dialog, IDC_CONTROLLER_LIST, CB_SETCURSEL, c.standing, 0);
            // No drop-down was really opened, so the close-up notification is sent by hand, with
            // the list's window as lParam as the combo box itself would send it.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONTROLLER_LIST, CBN_CLOSEUP),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_CONTROLLER_LIST)));
            // Lets the dialog finish handling the close-up before its state is read.
            WaitUntilDialogIdle(dialog);
            shown = ReadEnabling(dialog);
            Click(dialog, IDCANCEL);
        });
        ExpectEnabling(shown, c.okEnabled, c.msnEnabled, c.focus, c.hint, c.name);
    }
}

TEST_F(MsnDialog, CancelLeavesTheSettingsAsLoaded)
{
    const struct {
        const char* name;
        std::function<void(HWND)> close;
    } closings[] = {
        {"Cancel button", [](HWND dialog) { Click(dialog, IDCANCEL); }},
        {"system menu", [](HWND dialog) { SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& closing : closings) {
        Prepare(3, 2, {2, 2, 2});
        SetSlots("1", "2", "3", "4");
        // A byte copy taken before the dialog runs; memcmp then compares the whole record, not
        // just its named fields.
        const AdapterSettingsRecord before = AdapterSettings;
        const INT_PTR result = RunMsnDialog([&](HWND dialog) {
            SelectController(dialog, 0);
            for (int id : MsnFields)
                TypeText(dialog, id, "999");
            closing.close(dialog);
        });
        EXPECT_EQ(result, IDCANCEL) << closing.name;
        EXPECT_EQ(memcmp(&before, &AdapterSettings, sizeof before), 0) << closing.name;
    }
}

// The procedure's own return values, on a modeless instance of the same template.
TEST_F(MsnDialog, ProcedureReturnValues)
{
    const struct {
        const char* name;
        uint32_t count, number;
        UINT message;
        WPARAM wParam;
        INT_PTR expected;
    } cases[] = {
        {"init, list not in use", 1, 1, WM_INITDIALOG, 0, TRUE},
        {"init, stored controller missing", 2, 5, WM_INITDIALOG, 0, FALSE},
        {"paint", 1, 1, WM_PAINT, 0, TRUE},
        {"edit focus", 1, 1, WM_COMMAND, MAKEWPARAM(IDC_OUTGOING_MSN1, EN_SETFOCUS), FALSE},
        {"list focus", 2, 1, WM_COMMAND, MAKEWPARAM(IDC_CONTROLLER_LIST, CBN_SETFOCUS), FALSE},
        {"selection change", 2, 1, WM_COMMAND, MAKEWPARAM(IDC_CONTROLLER_LIST, CBN_SELCHANGE), FALSE},
        {"OK focus", 1, 1, WM_COMMAND, MAKEWPARAM(IDOK, BN_SETFOCUS), FALSE},
        {"edit change", 1, 1, WM_COMMAND, MAKEWPARAM(IDC_OUTGOING_MSN1, EN_CHANGE), FALSE},
        {"unknown control", 1, 1, WM_COMMAND, MAKEWPARAM(4711, BN_CLICKED), FALSE},
        {"other message", 1, 1, WM_TIMER, 0, FALSE},
        {"Cancel clicked", 1, 1, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), TRUE},
        {"OK clicked", 1, 1, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), TRUE},
    };
    for (const auto& c : cases) {
        Prepare(c.count, c.number, {2, 2});
        // Passed as lParam of CreateDialogParamA, so it reaches the procedure with WM_INITDIALOG.
        MsnDialogCounts counts = {2, 0};
        HWND dialog = CreateDialogParamA(ModuleHandle, MAKEINTRESOURCEA(IDD_MSN_PROPERTIES), NULL, MsnDialogProc,
                                         reinterpret_cast<LPARAM>(&counts));
        ASSERT_NE(dialog, nullptr);
        // Calling the procedure directly returns its own value rather than the dialog manager's.
        // Returning FALSE from WM_INITDIALOG means the procedure set the focus itself, here on the
        // list when the stored controller is missing.
        EXPECT_EQ(MsnDialogProc(dialog, c.message, c.wParam, 0), c.expected) << c.name;
        // Each case gets a fresh instance, with settings from its own Prepare.
        DestroyWindow(dialog);
    }
}

// What a GDI capture of the logo frame shows, next to the logo stretched the same way off screen.
TEST_F(MsnDialog, TheLogoIsPaintedIntoItsFrame)
{
    std::vector<COLORREF> shown, expected;
    int width = 0, height = 0;
    RunMsnDialog([&](HWND dialog) {
        HWND frame = GetDlgItem(dialog, IDC_LOGO);
        RECT client;
        GetClientRect(frame, &client);
        width = client.right;
        height = client.bottom;

        HDC screen = GetDC(NULL);
        HDC reference = CreateCompatibleDC(screen);
        HBITMAP canvas = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ oldCanvas = SelectObject(reference, canvas);
        HDC source = CreateCompatibleDC(screen);
        HBITMAP logo = LoadBitmapA(ModuleHandle, MAKEINTRESOURCEA(IDB_LOGO));
        HGDIOBJ oldLogo = SelectObject(source, logo);
        BITMAP size;
        GetObjectA(logo, sizeof size, &size);
        // COLORONCOLOR drops rows and columns instead of blending them, so every reference pixel
        // is a colour taken from the logo.
        SetStretchBltMode(reference, COLORONCOLOR);
        StretchBlt(reference, 0, 0, width, height, source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);

        // The first paint may still be on its way: look until the frame shows the logo, for 5 s at most.
        HDC frameDc = GetDC(frame);
        for (int attempt = 0; attempt < 100; ++attempt) {
            UpdateWindow(dialog);
            shown.clear();
            expected.clear();
            // Both captures are read row by row into vectors of the same order, so they compare
            // element by element.
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    shown.push_back(GetPixel(frameDc, x, y));
                    expected.push_back(GetPixel(reference, x, y));
                }
            }
            if (shown == expected)
                break;
            Sleep(50);
        }
        ReleaseDC(frame, frameDc);
        SelectObject(source, oldLogo);
        DeleteObject(logo);
        DeleteDC(source);
        SelectObject(reference, oldCanvas);
        DeleteObject(canvas);
        DeleteDC(reference);
        ReleaseDC(NULL, screen);
        Click(dialog, IDCANCEL);
    });
    // The frame must be larger than 50 by 30 pixels for the comparison to cover a real area.
    ASSERT_GT(width, 50);
    ASSERT_GT(height, 30);
    // The logo is not blank: the reference holds the blue ground, white and orange.
    EXPECT_GT(std::set<COLORREF>(expected.begin(), expected.end()).size(), 20u);
    // Fewer than half of the frame's pixels may be white.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), RGB(255, 255, 255)) * 2 < static_cast<long>(shown.size()), true);
    EXPECT_TRUE(shown == expected) << "the frame does not show the stretched logo";
}

}  // namespace

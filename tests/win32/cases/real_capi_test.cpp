#include "entry_fixture.h"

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

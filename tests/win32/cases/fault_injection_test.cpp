// Every registry call and every allocation of the main paths made to fail in turn, one process each,
// through kestin_fault_host (which wraps kestinwanpe.dll's imports): a result of "" comes only with the
// whole saved state, "CANCEL" with both keys exactly as they were (or with a notice naming what could not
// be put back), never a crash, never a write outside the adapter's two keys, at most one message box.
// Making a restore fail takes two failures: the last write of the save, then each call after it. The
// calls that start the CAPI worker are made to fail too: a count that was never learned is not saved.
#include <gtest/gtest.h>

#include <sstream>

#include "../../capi_double/capi_double_state.h"
#include "dialog_controls.h"
#include "test_support.h"

namespace {

const std::string TapiDevices = "SOFTWARE\\Microsoft\\Tapi Devices";

struct HookedCall {
    int number;  // 0 for the calls that start the CAPI worker
    std::string function;
    std::string target;  // "HKLM\<key path>" or "HKLM\<key path>:<value>"
    bool failed;
};

struct FaultRun {
    bool finished = false;
    bool dialog = false;
    std::string result;
    std::vector<std::string> boxes;  // "<caption>|<text>"
    std::vector<HookedCall> calls;
    int allocations = 0;
    std::string output;
};

FaultRun RunFaultHost(const std::string& folder, const std::string& channels, const std::string& options,
                      const std::string& keyPath)
{
    SetEnvironmentVariableA(CAPI_DOUBLE_CHANNELS_VARIABLE, channels.c_str());
    ProgramRun host;
    const std::string directory = ExecutableDirectory() + "\\..\\" + folder;
    const bool started =
        host.Start("\"" + directory + "\\kestin_fault_host.exe\" " + options + " \"" + keyPath + "\"", directory);
    SetEnvironmentVariableA(CAPI_DOUBLE_CHANNELS_VARIABLE, NULL);
    FaultRun run;
    if (!started)
        return run;
    host.Finish(60000);
    run.output = host.output;
    std::istringstream lines(host.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "call") {
            HookedCall call;
            std::string number, state;
            words >> number >> call.function;
            std::getline(words >> std::ws, call.target);
            state = call.target.substr(call.target.find_last_of(' ') + 1);
            call.target.erase(call.target.find_last_of(' '));
            call.number = number == "-" ? 0 : std::stoi(number);
            call.failed = state == "FAILED";
            run.calls.push_back(call);
        } else if (word == "alloc") {
            ++run.allocations;
        } else if (word == "dialog") {
            run.dialog = true;
        } else if (word == "box") {
            std::string box = line.substr(4);
            for (size_t at; (at = box.find("\\n")) != std::string::npos;)
                box.replace(at, 2, "\n");
            run.boxes.push_back(box);
        } else if (word == "result") {
            run.result = line.size() > 7 ? line.substr(7) : "";
        } else if (word == "end") {
            run.finished = host.exitCode == 0;
        }
    }
    return run;
}

bool Writes(const HookedCall& call)
{
    return call.function.find("RegSet") == 0 || call.function.find("RegDelete") == 0 ||
           call.function == "RegCreateKeyExA";
}

// What the two keys hold: the adapter's service key with everything below it, the adapter's TAPI device
// key, and whether the TAPI device list exists.
struct Stored {
    ValueMap service;
    ValueMap device;
    bool deviceKey;
    bool deviceList;
};
bool operator==(const Stored& a, const Stored& b)
{
    return a.service == b.service && a.device == b.device && a.deviceKey == b.deviceKey &&
           a.deviceList == b.deviceList;
}
std::ostream& operator<<(std::ostream& out, const Stored& stored)
{
    out << "service:";
    for (const auto& value : stored.service)
        out << " " << value.first << "=" << value.second;
    out << "; device key " << (stored.deviceKey ? "there" : "absent") << ":";
    for (const auto& value : stored.device)
        out << " " << value.first << "=" << value.second;
    return out << "; device list " << (stored.deviceList ? "there" : "absent");
}

struct FaultPath {
    const char* name;
    const char* folder;  // beside the tests: the fault host with a CAPI2032.DLL, or without one
    const char* channels;
    ValueMap stored;
    ValueMap deviceStored;  // empty: no device key
    bool deviceList;        // the TAPI device list exists before the call
    std::string options;    // how the administrator uses the dialog
    bool dialog;
    ValueMap saved;         // the parameters key after a successful call
    ValueMap deviceSaved;
};

class FaultInjection : public ::testing::Test, protected ScratchAdapter {
protected:
    FaultInjection() : ScratchAdapter("Kf", '6') {}

    void Seed(const FaultPath& path)
    {
        Reset();
        if (path.deviceList)
            ASSERT_TRUE(CreateKeyPath(TapiDevices));
        else
            DeleteKeyTree(TapiDevices);
        // Values beside and above the parameters key that no call may touch.
        WriteValues(serviceKey, {{"Start", Dword(3)}});
        WriteValues(keyPath, path.stored);
        if (!path.deviceStored.empty())
            WriteValues(tapiKey, path.deviceStored);
    }
    Stored Now() const
    {
        return Stored{SnapshotTree(serviceKey), SnapshotTree(tapiKey), KeyExists(tapiKey), KeyExists(TapiDevices)};
    }
    // The place a call wrote to, as a notice names it and as the snapshots name it.
    struct Place {
        std::string key;    // path under HKEY_LOCAL_MACHINE
        std::string value;  // empty: the key itself
    };
    static Place PlaceOf(const HookedCall& call)
    {
        const size_t colon = call.target.find(':');
        return Place{call.target.substr(5, colon == std::string::npos ? std::string::npos : colon - 5),
                     colon == std::string::npos ? "" : call.target.substr(colon + 1)};
    }
    // A snapshot without `place`: what a restore that failed may have left as it pleased.
    Stored Without(Stored stored, const Place& place) const
    {
        if (place.key == tapiKey || place.key == TapiDevices) {
            stored.device.clear();
            stored.deviceKey = stored.deviceList = false;
        }
        stored.device.erase("\\:" + place.value);
        stored.service.erase("\\Parameters\\:" + place.value);
        return stored;
    }
    bool MayWrite(const std::string& target) const
    {
        for (const std::string& key : {keyPath, tapiKey}) {
            const std::string prefix = "HKLM\\" + key;
            if (target == prefix || target.compare(0, prefix.size() + 1, prefix + ":") == 0)
                return true;
        }
        return target == "HKLM\\" + TapiDevices;
    }
    // What every run must hold to: it finished, wrote only the adapter's keys, showed a box at most.
    void CheckRun(const FaultRun& run, const std::string& name)
    {
        EXPECT_TRUE(run.finished) << name << ": the host did not finish\n" << run.output;
        EXPECT_LE(run.boxes.size(), 1u) << name;
        for (const HookedCall& call : run.calls) {
            if (Writes(call))
                EXPECT_TRUE(MayWrite(call.target)) << name << ": " << call.function << " " << call.target;
        }
    }

    void WalkEveryRegistryCall(const FaultPath& path);
};

// The notice names the place: 'the value "<value>" of ... <key>' or the key alone.
std::string Names(const std::string& key, const std::string& value)
{
    return value.empty() ? "HKEY_LOCAL_MACHINE\\" + key : "\"" + value + "\" of the registry key\nHKEY_LOCAL_MACHINE\\" + key;
}

// What the notice says could not be done to the place of a failing call.
std::string CouldNotBe(const std::string& function, bool loading)
{
    if (function == "RegOpenKeyExA")
        return loading ? "opened for reading" : "opened for writing";
    if (function == "RegCreateKeyExA")
        return "opened or created";
    if (function.find("RegQueryValueEx") == 0)
        return "read";
    if (function.find("RegSetValueEx") == 0)
        return "written";
    if (function.find("RegDeleteValue") == 0)
        return "deleted";
    return "(" + function + ")";
}

void FaultInjection::WalkEveryRegistryCall(const FaultPath& path)
{
    Seed(path);
    const Stored before = Now();
    const FaultRun nominal = RunFaultHost(path.folder, path.channels, path.options, keyPath);
    CheckRun(nominal, path.name);
    ASSERT_EQ(nominal.result, "") << path.name << "\n" << nominal.output;
    ASSERT_EQ(nominal.dialog, path.dialog) << path.name;
    ASSERT_TRUE(nominal.boxes.empty()) << path.name << ": " << nominal.boxes[0];
    ASSERT_EQ(ReadValues(keyPath), path.saved) << path.name;
    ASSERT_EQ(ReadValues(tapiKey), path.deviceSaved) << path.name;
    const Stored saved = Now();

    std::vector<HookedCall> registryCalls;
    for (const HookedCall& call : nominal.calls) {
        if (call.number != 0)
            registryCalls.push_back(call);
    }
    ASSERT_GT(registryCalls.size(), 10u) << path.name;
    // The load ends with its key's close; on the skip path only its failures are told.
    size_t loadCalls = 0;
    while (loadCalls < registryCalls.size() && registryCalls[loadCalls].function != "RegCloseKey")
        ++loadCalls;
    int lastWrite = 0;
    for (const HookedCall& call : registryCalls) {
        if (call.function == "RegSetValueExA" || call.function == "RegDeleteValueA")
            lastWrite = call.number;
    }

    // One failure: the call fails, or (a close) changes nothing.
    for (const HookedCall& failing : registryCalls) {
        const std::string name = std::string(path.name) + ", call " + std::to_string(failing.number) + " " +
                                 failing.function + " " + failing.target + " failing";
        Seed(path);
        const FaultRun run = RunFaultHost(path.folder, path.channels, path.options + " --fail " +
                                                                     std::to_string(failing.number), keyPath);
        CheckRun(run, name);
        if (failing.function == "RegCloseKey") {
            EXPECT_EQ(run.result, "") << name;
            EXPECT_EQ(Now(), saved) << name;
            EXPECT_TRUE(run.boxes.empty()) << name;
            continue;
        }
        EXPECT_EQ(run.result, "CANCEL") << name;
        EXPECT_EQ(Now(), before) << name;
        const bool told = path.dialog || static_cast<size_t>(failing.number) <= loadCalls;
        ASSERT_EQ(run.boxes.size(), told ? 1u : 0u) << name;
        if (told) {
            const Place place = PlaceOf(failing);
            const std::string what = Names(place.key, place.value) + "\ncannot be " +
                                     CouldNotBe(failing.function, static_cast<size_t>(failing.number) <= loadCalls);
            EXPECT_NE(run.boxes[0].find(what), std::string::npos) << name << "\n" << run.boxes[0];
            EXPECT_EQ(run.boxes[0].find("Not put back as it was"), std::string::npos) << name;
        }
    }

    // The last write fails, and so does one of the calls that follow it: each restore in turn.
    Seed(path);
    const FaultRun undone = RunFaultHost(path.folder, path.channels, path.options + " --fail " +
                                                                     std::to_string(lastWrite), keyPath);
    int restores = 0;
    for (const HookedCall& following : undone.calls) {
        if (following.number <= lastWrite)
            continue;
        const std::string name = std::string(path.name) + ", the last write and call " +
                                 std::to_string(following.number) + " " + following.function + " " +
                                 following.target + " failing";
        Seed(path);
        const FaultRun run = RunFaultHost(path.folder, path.channels, path.options + " --fail " +
                                          std::to_string(lastWrite) + "," + std::to_string(following.number),
                                          keyPath);
        CheckRun(run, name);
        EXPECT_EQ(run.result, "CANCEL") << name;
        ASSERT_EQ(run.boxes.size(), path.dialog ? 1u : 0u) << name;
        if (following.function == "RegCloseKey") {
            EXPECT_EQ(Now(), before) << name;
            if (path.dialog)
                EXPECT_EQ(run.boxes[0].find("Not put back as it was"), std::string::npos) << name;
            continue;
        }
        ++restores;
        const Place place = PlaceOf(following);
        EXPECT_EQ(Without(Now(), place), Without(before, place)) << name;
        if (path.dialog) {
            const std::string& box = run.boxes[0];
            const size_t list = box.find("Not put back as it was");
            ASSERT_NE(list, std::string::npos) << name << "\n" << box;
            EXPECT_NE(box.find(Names(place.key, place.value), list), std::string::npos) << name << "\n" << box;
        }
    }
    EXPECT_GT(restores, 0) << path.name << ": nothing was put back after the last write failed";

    // Each allocation fails in turn: whatever cannot be held in memory, "" still comes only with the
    // whole saved state, and "CANCEL" with nothing changed. (A question that cannot be asked counts as
    // unanswered: the dialog may then refuse OK and be cancelled, with no box.)
    ASSERT_GT(nominal.allocations, 0) << path.name;
    int cancelled = 0;
    for (int allocation = 1; allocation <= nominal.allocations; ++allocation) {
        const std::string name = std::string(path.name) + ", allocation " + std::to_string(allocation) + " failing";
        Seed(path);
        const FaultRun run = RunFaultHost(path.folder, path.channels,
                                          path.options + " --fail-alloc " + std::to_string(allocation), keyPath);
        CheckRun(run, name);
        if (run.result == "") {
            EXPECT_EQ(Now(), saved) << name;
            EXPECT_TRUE(run.boxes.empty()) << name;
            continue;
        }
        ++cancelled;
        EXPECT_EQ(run.result, "CANCEL") << name << "\n" << run.output;
        EXPECT_EQ(Now(), before) << name;
    }
    EXPECT_GT(cancelled, 0) << path.name << ": no allocation mattered";
}

const StoredValue Isdn = Text(REG_SZ, std::string("ISDN\0", 5));
const StoredValue StoredMsns = Text(REG_MULTI_SZ, std::string("1;2\0\0", 5));

TEST_F(FaultInjection, DialogChoosingThePrimaryRateController)
{
    WalkEveryRegistryCall({"confirmed dialog, primary-rate controller chosen", "faults", "2,30",
                           {{"CntrlNr", Dword(1)}, {"MSNs", StoredMsns}, {"NetworkNumber", Sz("5551234")},
                            {"Keep", Sz("x")}},
                           {}, false, "--choose 1", true,
                           {{"CntrlNr", Dword(2)}, {"NetworkNumber", Sz("5551234")}, {"WanEndPoints", Dword(30)},
                            {"Keep", Sz("x")}},
                           {{"Address", Text(REG_MULTI_SZ, AddressList("5551234", 30))}, {"Media Type", Isdn}}});
}

TEST_F(FaultInjection, DialogKeepingTheBasicRateController)
{
    WalkEveryRegistryCall({"confirmed dialog, basic-rate controller kept", "faults", "2,30",
                           {{"CntrlNr", Dword(1)}, {"MSNs", StoredMsns}, {"NetworkNumber", Sz("42")},
                            {"WanEndPoints", Dword(30)}},
                           {{"Address", Text(REG_MULTI_SZ, AddressList("42", 30))}, {"Media Type", Sz("X.25")},
                            {"Keep", Dword(1)}},
                           true, "--type 77", true,
                           {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, std::string("77;2\0\0", 6))},
                            {"NetworkNumber", Sz("42")}, {"WanEndPoints", Dword(2)}},
                           {{"Address", Text(REG_MULTI_SZ, AddressList("42", 2))}, {"Media Type", Isdn},
                            {"Keep", Dword(1)}}});
}

TEST_F(FaultInjection, SkipPath)
{
    WalkEveryRegistryCall({"lone primary-rate controller", "faults", "30",
                           {{"MSNs", StoredMsns}, {"NetworkNumber", Sz("5551234")}},
                           {}, true, "", false,
                           {{"NetworkNumber", Sz("5551234")}, {"WanEndPoints", Dword(30)}},
                           {{"Address", Text(REG_MULTI_SZ, AddressList("5551234", 30))}, {"Media Type", Isdn}}});
}

TEST_F(FaultInjection, NoCapiLibrary)
{
    WalkEveryRegistryCall({"no CAPI library", "faults-no-capi", "",
                           {{"CntrlNr", Dword(1)}, {"MSNs", StoredMsns}, {"NetworkNumber", Sz("42")},
                            {"WanEndPoints", Dword(30)}},
                           {{"Address", Text(REG_MULTI_SZ, AddressList("42", 30))}, {"Media Type", Isdn}},
                           true, "--type 5", true,
                           {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, std::string("5;2\0\0", 5))},
                            {"NetworkNumber", Sz("42")}, {"WanEndPoints", Dword(2)}},
                           {{"Address", Text(REG_MULTI_SZ, AddressList("42", 2))}, {"Media Type", Isdn}}});
}

// The CAPI worker cannot be started: no question gets an answer, so nothing the dialog would show is
// learned; the administrator is told at once, with no dialog, and nothing is saved.
TEST_F(FaultInjection, NoWorkerNoAnswerNoSave)
{
    const FaultPath path = {"", "faults", "30", {{"MSNs", StoredMsns}, {"NetworkNumber", Sz("5551234")}}, {}, true,
                            "", false, {}, {}};
    for (const char* function : {"CreateThread", "CreateEventA"}) {
        Seed(path);
        const Stored before = Now();
        const FaultRun run = RunFaultHost(path.folder, path.channels, std::string("--fail-every ") + function, keyPath);
        CheckRun(run, function);
        EXPECT_FALSE(run.dialog) << function;
        EXPECT_EQ(run.result, "CANCEL") << function;
        EXPECT_EQ(run.boxes, std::vector<std::string>{std::string(DialogCaption) +
                                                      "|The CAPI 2.0 library does not answer, so the ISDN-Controllers "
                                                      "cannot be configured now. Nothing was changed."})
            << function;
        EXPECT_EQ(Now(), before) << function;
        bool failed = false;
        for (const HookedCall& call : run.calls)
            failed = failed || (call.function == function && call.failed);
        EXPECT_TRUE(failed) << function << " was never called";
    }
}

}  // namespace

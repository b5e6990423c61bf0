// Helpers of the tests that run under wine: the CAPI test double's controls, registry seeding and
// snapshots on the real registry, and a watcher that answers the "GetLastError" message box.
#ifndef KESTINWANPE_TESTS_WIN32_TEST_SUPPORT_H
#define KESTINWANPE_TESTS_WIN32_TEST_SUPPORT_H

#include <windows.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../../capi_double/capi_double_state.h"

// Gives the CAPI2032.DLL test double its answers for the life of the object (all controllers answer,
// CAPI ready). Set the environment before the double is first loaded.
class CapiDoubleControl {
public:
    CapiDoubleControl();
    ~CapiDoubleControl();
    void SetControllers(const std::vector<uint16_t>& bChannels);
    std::string TakeLog();  // the events seen since the last call
    CapiDoubleState& State() { return *state_; }

private:
    CapiDoubleState* state_;
};

bool CapiLibraryLoaded();
// Waits, at most `milliseconds`, until no module of that name is loaded; true when none is.
bool WaitUntilUnloaded(const char* module, DWORD milliseconds);
std::string ExecutableDirectory();
// The system's text for an error code, without its line end; "" when it has none.
std::string SystemText(LONG error);

// A registry value as stored: its type and exact bytes.
struct StoredValue {
    DWORD type;
    std::string bytes;
};
bool operator==(const StoredValue& a, const StoredValue& b);
std::ostream& operator<<(std::ostream& out, const StoredValue& value);

typedef std::map<std::string, StoredValue> ValueMap;

StoredValue Dword(DWORD value);
StoredValue Text(DWORD type, const std::string& bytes);  // bytes as given, no NUL added
StoredValue Sz(const std::string& text);                  // REG_SZ with its NUL

// Paths are relative to HKEY_LOCAL_MACHINE.
bool CreateKeyPath(const std::string& path);
void WriteValues(const std::string& path, const ValueMap& values);
void DeleteKeyTree(const std::string& path);
bool KeyExists(const std::string& path);
ValueMap ReadValues(const std::string& path);  // empty when the key is missing
// Values as the registry keeps them (strings in UTF-16), written and read byte for byte: nothing added,
// nothing converted. The names are ASCII.
void WriteRawValues(const std::string& path, const ValueMap& values);
ValueMap ReadRawValues(const std::string& path);

// Deletes the adapter's values (CntrlNr, MSNs, WanEndPoints) from the root of HKEY_LOCAL_MACHINE, where
// a key path that names no key would lead.
void DeleteAdapterValuesAtRoot();

// Every value under a key, recursively, named "<subkey path>\\:<value name>"; keys without values appear
// as "<subkey path>\\" with type REG_NONE, so that created keys show too.
ValueMap SnapshotTree(const std::string& path);

// A name no other test process uses at the same time: letters only, from the process id.
std::string ProcessTag();

extern const std::string ServicesKey;     // "SYSTEM\CurrentControlSet\Services\"
extern const std::string TapiDevicesKey;  // "SOFTWARE\Microsoft\Tapi Devices\"

std::string Bytes(const char* bytes, size_t length);  // the bytes as given, NULs included

// The TAPI address list of `endpoints` end points of `number`, as stored.
std::string AddressList(const std::string& number, int endpoints);

// An adapter of this test process alone: service "<prefix><tag><digit>" with its parameters key, and
// the TAPI device key "<prefix><tag>" that saving derives from it. Both are deleted on construction,
// by Reset and on destruction.
class ScratchAdapter {
public:
    ScratchAdapter(const std::string& prefix, char digit);
    ~ScratchAdapter();
    void Reset();
    std::string service, serviceKey, keyPath, tapiKey;
};

// A program run with its output captured, carriage returns dropped: Start it, do what needs its process
// id, then Finish.
class ProgramRun {
public:
    ProgramRun();
    ~ProgramRun();
    // Starts `commandLine` in `folder`, with this process's environment; false when it did not start.
    bool Start(const std::string& commandLine, const std::string& folder);
    DWORD ProcessId() const { return process_.dwProcessId; }
    // Reads the output until the program has ended, ending it by force `limit` milliseconds after Start.
    void Finish(DWORD limit);

    DWORD exitCode;
    std::string output;
    DWORD milliseconds;  // from Start until the program ended, or until it was stopped
    bool stopped;        // still running at the limit: ended by force

private:
    ProgramRun(const ProgramRun&);
    ProgramRun& operator=(const ProgramRun&);
    PROCESS_INFORMATION process_;
    HANDLE readEnd_;
    DWORD start_;
};

// Answers every message box of one of `captions` that this process (or process `processId`) shows
// while it runs, keeping its caption, its text and whether it was topmost. The MSN dialog, which carries
// the same caption as its notices, is no message box.
class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(const std::vector<std::string>& captions = {"GetLastError"}, DWORD processId = 0);
    ~MessageBoxWatcher();
    std::vector<std::string> Texts();
    std::vector<std::string> Captions();  // of each box, in the order of Texts
    std::vector<bool> Topmost();
    void Clear();

private:
    void Run();
    HWND FindBox(std::string* caption);
    std::vector<std::string> captions_;
    DWORD processId_;
    std::vector<std::string> boxCaptions_;
    std::vector<bool> topmost_;
    std::atomic<bool> stop_;
    std::atomic<bool> running_;
    std::thread thread_;
    CRITICAL_SECTION lock_;
    std::vector<std::string> texts_;
};

#endif

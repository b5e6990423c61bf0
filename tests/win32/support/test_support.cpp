// Helpers of the tests that run under wine.
#include "test_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <ostream>

#include "resources/resource_ids.h"

// Publishes the address of a newly allocated state block, in hex, through an environment variable,
// so code in this process that reads the variable can reach the same state. It starts with one
// controller of two B channels.
CapiDoubleControl::CapiDoubleControl() : state_(new CapiDoubleState())
{
    char address[32];
    snprintf(address, sizeof address, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(state_)));
    SetEnvironmentVariableA(CAPI_DOUBLE_STATE_VARIABLE, address);
    SetControllers({2});
}

CapiDoubleControl::~CapiDoubleControl()
{
    // The variable is cleared before the state is freed, so it never names freed memory.
    SetEnvironmentVariableA(CAPI_DOUBLE_STATE_VARIABLE, NULL);
    delete state_;
}

// Controller numbers start at 1, so the first count goes into bChannels[1]. For example, {2, 30}
// gives controller 1 two channels and controller 2 thirty, and index 0 is left as it was.
void CapiDoubleControl::SetControllers(const std::vector<uint16_t>& bChannels)
{
    state_->controllerCount = static_cast<uint32_t>(bChannels.size());
    for (size_t i = 0; i < bChannels.size(); ++i)
        state_->bChannels[i + 1] = bChannels[i];
}

// Copies the log up to its first NUL, then empties it by writing a NUL at its start, so each call
// returns only what was logged since the previous call.
std::string CapiDoubleControl::TakeLog()
{
    std::string log = state_->log;
    state_->log[0] = '\0';
    return log;
}

bool CapiLibraryLoaded()
{
    return GetModuleHandleA("CAPI2032.DLL") != NULL;
}

bool WaitUntilUnloaded(const char* module, DWORD milliseconds)
{
    // Polls every 10 ms, so a limit of 100 ms sleeps at most ten times. Only the final check
    // decides the result, so an unload that lands right at the deadline still counts.
    for (DWORD waited = 0; GetModuleHandleA(module) != NULL && waited < milliseconds; waited += 10)
        Sleep(10);
    return GetModuleHandleA(module) == NULL;
}

std::string ExecutableDirectory()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    std::string directory(path, length);
    // Cuts the path at its last backslash, so a path ending in \run.exe loses that part. A path
    // with no backslash makes find_last_of give npos, and the whole path comes back.
    return directory.substr(0, directory.find_last_of('\\'));
}

std::string SystemText(LONG error)
{
    char* text = nullptr;
    // FormatMessageA allocates the text itself, hence the pointer-to-pointer cast and the
    // LocalFree. An unknown code leaves text null, which gives an empty string.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
                   nullptr);
    std::string result = text ? text : "";
    if (text)
        LocalFree(text);
    // System texts end with CR LF and sometimes spaces, and these are trimmed from the end.
    while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == ' '))
        result.pop_back();
    return result;
}

bool operator==(const StoredValue& a, const StoredValue& b)
{
    return a.type == b.type && a.bytes == b.bytes;
}

// Printable ASCII is printed as is and any other byte as \xNN. For example, Dword(1) prints as
// type 4, 4 bytes '\x01\x00\x00\x00'.
std::ostream& operator<<(std::ostream& out, const StoredValue& value)
{
    out << "type " << value.type << ", " << value.bytes.size() << " bytes '";
    for (unsigned char c : value.bytes) {
        if (c >= 0x20 && c < 0x7f) {
            out << c;
        } else {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out << escaped;
        }
    }
    return out << "'";
}

StoredValue Dword(DWORD value)
{
    // Takes the DWORD's bytes in memory order, which on x86 is little-endian, the layout REG_DWORD
    // data has.
    return StoredValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value)};
}

StoredValue Text(DWORD type, const std::string& bytes)
{
    return StoredValue{type, bytes};
}

StoredValue Sz(const std::string& text)
{
    // Adds one NUL so the bytes include the terminator, so Sz("ab") holds 3 bytes. Equality
    // compares these bytes exactly.
    return StoredValue{REG_SZ, text + std::string(1, '\0')};
}

// RegCreateKeyExA also creates any missing keys along the path under HKEY_LOCAL_MACHINE, and it
// opens the key when it already exists.
bool CreateKeyPath(const std::string& path)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Returns without a word when the key cannot be created; the result of each RegSetValueExA call is
// not checked.
void WriteValues(const std::string& path, const ValueMap& values)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS)
        return;
    for (const auto& value : values) {
        RegSetValueExA(key, value.first.c_str(), 0, value.second.type,
                       reinterpret_cast<const BYTE*>(value.second.bytes.data()),
                       static_cast<DWORD>(value.second.bytes.size()));
    }
    RegCloseKey(key);
}

namespace {

// Deletes depth-first, because RegDeleteKeyA removes only keys that have no subkeys. A missing key
// simply ends the call.
void DeleteSubtree(HKEY parent, const char* name)
{
    HKEY key;
    if (RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    char child[256];
    DWORD length = sizeof child;
    // Always enumerates index 0, because the child found last time has been deleted. The length is
    // reset each pass because RegEnumKeyExA overwrites it with the name's length.
    while (RegEnumKeyExA(key, 0, child, &length, NULL, NULL, NULL, NULL) == ERROR_SUCCESS) {
        DeleteSubtree(key, child);
        length = sizeof child;
    }
    RegCloseKey(key);
    RegDeleteKeyA(parent, name);
}

ValueMap ReadOpenKey(HKEY key)
{
    ValueMap values;
    for (DWORD index = 0;; ++index) {
        char name[16384];
        DWORD nameLength = sizeof name;
        DWORD type = 0;
        DWORD size = 0;
        // The null data pointer asks only for the value's type and size. The value is then read
        // into a buffer of that size.
        if (RegEnumValueA(key, index, name, &nameLength, NULL, &type, NULL, &size) != ERROR_SUCCESS)
            break;
        std::string data(size, '\0');
        DWORD filled = size;
        RegQueryValueExA(key, name, NULL, &type, reinterpret_cast<BYTE*>(&data[0]), &filled);
        // The read may fill less than the reported size, for example when the value has shrunk
        // since, so the string is cut to what was filled.
        data.resize(filled);
        values[name] = StoredValue{type, data};
    }
    return values;
}

void SnapshotInto(HKEY key, const std::string& prefix, ValueMap* snapshot)
{
    const ValueMap values = ReadOpenKey(key);
    if (values.empty())
        (*snapshot)[prefix + "\\"] = StoredValue{REG_NONE, ""};
    for (const auto& value : values)
        (*snapshot)[prefix + "\\:" + value.first] = value.second;
    char child[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof child;
        if (RegEnumKeyExA(key, index, child, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        HKEY sub;
        // A subkey that cannot be opened for reading is left out, together with everything below
        // it.
        if (RegOpenKeyExA(key, child, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            SnapshotInto(sub, prefix + "\\" + child, snapshot);
            RegCloseKey(sub);
        }
    }
}

}  // namespace

void DeleteKeyTree(const std::string& path)
{
    // The path is relative to HKEY_LOCAL_MACHINE; a missing key is no error.
    DeleteSubtree(HKEY_LOCAL_MACHINE, path.c_str());
}

void DeleteAdapterValuesAtRoot()
{
    HKEY root;
    // The empty subkey name opens HKEY_LOCAL_MACHINE itself, and each of the three values is
    // removed from it, silently when it is absent.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_ALL_ACCESS, &root) != ERROR_SUCCESS)
        return;
    for (const char* name : {"CntrlNr", "MSNs", "WanEndPoints"})
        RegDeleteValueA(root, name);
    RegCloseKey(root);
}

bool KeyExists(const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

ValueMap ReadValues(const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ValueMap();
    ValueMap values = ReadOpenKey(key);
    RegCloseKey(key);
    return values;
}

namespace {

std::wstring Wide(const std::string& ascii)
{
    // Widens by copying each char into a wchar_t, which keeps the text only for ASCII names.
    return std::wstring(ascii.begin(), ascii.end());
}

// The native call stores the bytes as given; RegSetValueExW would add a terminator to some strings.
struct CountedString {
    // Both lengths are in bytes and exclude any terminator, so "Ab" gives 4.
    USHORT length;
    USHORT maximumLength;
    const wchar_t* buffer;
};
typedef LONG(WINAPI* NtSetValueKeyEntry)(HANDLE key, const CountedString* name, ULONG index, ULONG type,
                                         const void* data, ULONG size);

}  // namespace

void WriteRawValues(const std::string& path, const ValueMap& values)
{
    // NtSetValueKey is looked up once per process. When ntdll has no such export, nothing is
    // written at all.
    static const NtSetValueKeyEntry setValue = reinterpret_cast<NtSetValueKeyEntry>(
        reinterpret_cast<void (*)(void)>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtSetValueKey")));
    HKEY key;
    if (setValue == NULL ||
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS)
        return;
    for (const auto& value : values) {
        const std::wstring name = Wide(value.first);
        const CountedString counted = {static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                                       static_cast<USHORT>(name.size() * sizeof(wchar_t)), name.c_str()};
        // Passes the HKEY where the native call takes a key handle, with index 0, and sends the
        // bytes exactly as given.
        setValue(key, &counted, 0, value.second.type, value.second.bytes.data(),
                 static_cast<ULONG>(value.second.bytes.size()));
    }
    RegCloseKey(key);
}

// Reads through the W calls, so data comes back with the bytes and length that were stored.
ValueMap ReadRawValues(const std::string& path)
{
    ValueMap values;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = sizeof name / sizeof name[0];
        DWORD type = 0, size = 0;
        if (RegEnumValueW(key, index, name, &nameLength, NULL, &type, NULL, &size) != ERROR_SUCCESS)
            break;
        // A buffer of exactly the stored size: RegQueryValueExW adds a terminator only where there is room.
        std::string data(size, '\0');
        DWORD filled = size;
        RegQueryValueExW(key, name, NULL, &type, reinterpret_cast<BYTE*>(&data[0]), &filled);
        data.resize(filled);
        // The name is narrowed by casting each wchar_t to char, so only ASCII names come back
        // unchanged.
        values[std::string(name, name + nameLength)] = StoredValue{type, data};
    }
    RegCloseKey(key);
    return values;
}

ValueMap SnapshotTree(const std::string& path)
{
    ValueMap snapshot;
    HKEY key;
    // A missing key gives an empty map. An existing key that is empty gives the single entry \.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return snapshot;
    SnapshotInto(key, "", &snapshot);
    RegCloseKey(key);
    return snapshot;
}

std::string ProcessTag()
{
    std::string tag;
    // Writes the process id's hex digits as the letters a to p, least significant first. For
    // example, id 0x1F gives "pb": 31 % 16 = 15 gives p, then 1 gives b.
    for (DWORD id = GetCurrentProcessId(); id != 0; id /= 16)
        tag += static_cast<char>('a' + id % 16);
    return tag;
}

MessageBoxWatcher::MessageBoxWatcher(const std::vector<std::string>& captions, DWORD processId)
    : captions_(captions), processId_(processId ? processId : GetCurrentProcessId()), stop_(false), running_(false)
{
    InitializeCriticalSection(&lock_);
    thread_ = std::thread(&MessageBoxWatcher::Run, this);
    // A thread still starting needs the loader lock; a box shown while a DLL loads holds it.
    while (!running_)
        Sleep(1);
}

MessageBoxWatcher::~MessageBoxWatcher()
{
    // Run sees stop_ at its next loop turn or inside its wait for a box to close, so join ends
    // once any pending call returns.
    stop_ = true;
    thread_.join();
    DeleteCriticalSection(&lock_);
}

std::vector<std::string> MessageBoxWatcher::Texts()
{
    // Each accessor copies under the lock, because Run appends to the lists from its own thread.
    EnterCriticalSection(&lock_);
    std::vector<std::string> texts = texts_;
    LeaveCriticalSection(&lock_);
    return texts;
}

std::vector<std::string> MessageBoxWatcher::Captions()
{
    EnterCriticalSection(&lock_);
    std::vector<std::string> captions = boxCaptions_;
    LeaveCriticalSection(&lock_);
    return captions;
}

std::vector<bool> MessageBoxWatcher::Topmost()
{
    EnterCriticalSection(&lock_);
    std::vector<bool> topmost = topmost_;
    LeaveCriticalSection(&lock_);
    return topmost;
}

void MessageBoxWatcher::Clear()
{
    // Clears all three lists together, so index i of each still belongs to the same box.
    EnterCriticalSection(&lock_);
    texts_.clear();
    boxCaptions_.clear();
    topmost_.clear();
    LeaveCriticalSection(&lock_);
}

namespace {

BOOL CALLBACK CollectStaticText(HWND child, LPARAM collected)
{
    char className[32];
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") == 0) {
        char text[1024];
        // Appends the text of each Static child in enumeration order, with no separator; the text
        // of one control is cut at 1023 characters.
        const int length = GetWindowTextA(child, text, sizeof text);
        if (length > 0)
            *reinterpret_cast<std::string*>(collected) += std::string(text, length);
    }
    return TRUE;
}

}  // namespace

// A shown message box of one of the captions, of the watched process, and its caption. Other test
// programs may show boxes of those captions at the same time, and the MSN dialog carries one of them too.
HWND MessageBoxWatcher::FindBox(std::string* found)
{
    for (HWND box = FindWindowExA(NULL, NULL, "#32770", NULL); box != NULL;
         box = FindWindowExA(NULL, box, "#32770", NULL)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        if (owner != processId_ || !IsWindowVisible(box) || GetDlgItem(box, IDOK) == NULL ||
            GetDlgItem(box, IDC_OUTGOING_MSN1) != NULL)
            continue;
        char caption[256] = "";
        GetWindowTextA(box, caption, sizeof caption);
        // The caption must equal one of captions_ whole and with the same case.
        if (std::find(captions_.begin(), captions_.end(), caption) != captions_.end()) {
            *found = caption;
            return box;
        }
    }
    return NULL;
}

void MessageBoxWatcher::Run()
{
    // Only window lookups and messages here: the box may be up while the loader lock is held.
    running_ = true;
    // Each box found is recorded once, then closed with a click on OK. The loop waits until the
    // window is gone, so the same box is never recorded twice.
    while (!stop_) {
        std::string caption;
        const HWND box = FindBox(&caption);
        if (box == NULL) {
            Sleep(20);
            continue;
        }
        std::string text;
        EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
        const bool topmost = (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        // The MSN dialog, ending while it was looked at, can pass for a box: its MSN fields go before
        // its buttons. A dialog hides as it ends, before any control goes, so only a window still shown
        // now was a box all along.
        if (!IsWindowVisible(box))
            continue;
        EnterCriticalSection(&lock_);
        texts_.push_back(text);
        boxCaptions_.push_back(caption);
        topmost_.push_back(topmost);
        LeaveCriticalSection(&lock_);
        // BM_CLICK sent with SendMessageA returns only after the box's thread has handled the
        // click.
        SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        while (IsWindow(box) && !stop_)
            Sleep(10);
    }
}

// exitCode keeps 0xFFFFFFFF until Finish reads the program's real exit code.
ProgramRun::ProgramRun() : exitCode(0xFFFFFFFF), milliseconds(0), stopped(false), process_(), readEnd_(NULL), start_(0)
{
}

ProgramRun::~ProgramRun()
{
    // process_ is zeroed when CreateProcessA fails, so handles are closed only for a program that
    // started.
    if (process_.hProcess != NULL) {
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    if (readEnd_ != NULL)
        CloseHandle(readEnd_);
}

bool ProgramRun::Start(const std::string& commandLine, const std::string& folder)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE writeEnd;
    if (!CreatePipe(&readEnd_, &writeEnd, &inherit, 0))
        return false;
    // The read end is made non-inheritable, so the child inherits only the write end, which it
    // gets as both stdout and stderr.
    SetHandleInformation(readEnd_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // The command line is copied because CreateProcessA may write into the buffer it is given.
    std::string command = commandLine;
    // Taken just before the process is created, so milliseconds includes its startup.
    start_ = GetTickCount();
    const BOOL started =
        CreateProcessA(NULL, &command[0], NULL, NULL, TRUE, 0, NULL, folder.c_str(), &startup, &process_);
    // The parent's copy of the write end is closed, so only the child and whatever it starts still
    // hold it.
    CloseHandle(writeEnd);
    if (!started)
        process_ = PROCESS_INFORMATION();
    return started != FALSE;
}

void ProgramRun::Finish(DWORD limit)
{
    // Read until the program has ended, not until the pipe closes: helper processes wine starts for it
    // may hold the pipe's write end for longer.
    char buffer[4096];
    DWORD got, available;
    // Must follow a successful Start. Every 20 ms the loop checks for exit, updates the elapsed
    // time and drains the pipe.
    for (bool ended = false; !ended;) {
        ended = WaitForSingleObject(process_.hProcess, 20) == WAIT_OBJECT_0;
        milliseconds = GetTickCount() - start_;
        if (!ended && milliseconds > limit) {
            // A program past the limit is killed with exit code 0xDEAD, and stopped records that
            // it was.
            TerminateProcess(process_.hProcess, 0xDEAD);
            WaitForSingleObject(process_.hProcess, INFINITE);
            stopped = ended = true;
        }
        // PeekNamedPipe goes first, so ReadFile runs only when bytes are waiting and never blocks.
        // Each read takes at most one buffer of 4096 bytes.
        while (PeekNamedPipe(readEnd_, NULL, 0, NULL, &available, NULL) && available > 0 &&
               ReadFile(readEnd_, buffer, available < sizeof buffer ? available : sizeof buffer, &got, NULL) && got > 0)
            output.append(buffer, got);
    }
    GetExitCodeProcess(process_.hProcess, &exitCode);
    // Carriage returns are dropped, so output can be compared with text that uses only \n.
    std::string withoutReturns;
    for (char c : output) {
        if (c != '\r')
            withoutReturns += c;
    }
    output = withoutReturns;
}

// Both paths end in a backslash, so a name can be appended directly.
const std::string ServicesKey = "SYSTEM\\CurrentControlSet\\Services\\";
const std::string TapiDevicesKey = "SOFTWARE\\Microsoft\\Tapi Devices\\";

std::string Bytes(const char* bytes, size_t length)
{
    return std::string(bytes, length);
}

std::string AddressList(const std::string& number, int endpoints)
{
    std::string list;
    // Gives one line per endpoint, "number i 0", each ended by a NUL, then one final NUL that ends
    // the list. For example, ("12", 2) gives "12 1 0", NUL, "12 2 0", NUL, NUL.
    for (int i = 1; i <= endpoints; ++i)
        list += number + " " + std::to_string(i) + " 0" + std::string(1, '\0');
    return list + std::string(1, '\0');
}

// ProcessTag makes the names unique per process, so test programs that run at the same time use
// separate keys. Reset at construction removes what an earlier process with the same id left
// behind.
ScratchAdapter::ScratchAdapter(const std::string& prefix, char digit)
    : service(prefix + ProcessTag()),
      serviceKey(ServicesKey + service + digit),
      keyPath(serviceKey + "\\Parameters"),
      tapiKey(TapiDevicesKey + service)
{
    Reset();
}

ScratchAdapter::~ScratchAdapter()
{
    Reset();
}

void ScratchAdapter::Reset()
{
    // Removes the whole service key, Parameters included, and the TAPI key.
    DeleteKeyTree(serviceKey);
    DeleteKeyTree(tapiKey);
}

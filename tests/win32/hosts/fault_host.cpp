// Calls PropertiesDialog as the driver's setup does, with every registry call and every allocation of
// kestinwanpe.dll (and the calls that start its CAPI worker) going through wrappers in its import table,
// any of which can be made to fail:
//   kestin_fault_host.exe [--fail N[,N...]] [--fail-alloc N] [--fail-every FUNCTION] [--choose INDEX]
//                         [--type TEXT] KEY_PATH
// --fail makes the registry calls of those numbers fail (counted from 1, in the order the DLL makes
// them) with ERROR_ACCESS_DENIED; --fail-alloc makes the allocation of that number (malloc, calloc or
// realloc, counted apart) return NULL; --fail-every makes every call of CreateThread or CreateEventA fail.
// When the dialog comes up, --choose selects that entry of the controller list (if shown), --type puts
// the text into the first MSN field (if enabled), and then OK is clicked if it is enabled, else Cancel.
// Prints each wrapped call ("call <n> <function> <key>[:<value>] ok|FAILED", n "-" for the others;
// "alloc <n> <function> <bytes> ok|FAILED"), "dialog" if the dialog came up, each message box ("box
// <caption>|<text>", line ends as \n), "result <text>", and "end" last; a run that lacks "end" did not
// finish.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <string>

#include "dialog_controls.h"
#include "entry/properties_dialog.h"
#include "import_hook.h"
#include "resources/resource_ids.h"
#include "test_support.h"

namespace {

CRITICAL_SECTION Lock;
int RegistryCalls = 0;
std::set<int> FailingCalls;
int Allocations = 0;
int FailingAllocation = 0;
std::string FailingFunction;
std::map<HKEY, std::string> KeyPaths;

std::string Narrow(const wchar_t* text)
{
    std::string narrow;
    for (; text != NULL && *text; ++text)
        narrow += static_cast<char>(*text < 0x80 ? *text : '?');
    return narrow;
}

std::string PathOf(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE)
        return "HKLM";
    const auto known = KeyPaths.find(key);
    return known != KeyPaths.end() ? known->second : "(unknown key)";
}

std::string Below(HKEY parent, const char* name)
{
    return PathOf(parent) + "\\" + (name ? name : "");
}

// Counts a registry call and says whether it is to fail; prints it either way.
bool RegistryCall(const char* function, const std::string& target)
{
    EnterCriticalSection(&Lock);
    const int number = ++RegistryCalls;
    const bool fail = FailingCalls.count(number) != 0;
    printf("call %d %s %s %s\n", number, function, target.c_str(), fail ? "FAILED" : "ok");
    LeaveCriticalSection(&Lock);
    return fail;
}

bool OtherCall(const char* function)
{
    const bool fail = FailingFunction == function;
    printf("call - %s - %s\n", function, fail ? "FAILED" : "ok");
    return fail;
}

#define REAL(function) static decltype(&function) real##function

REAL(RegOpenKeyExA);
LONG WINAPI WrapRegOpenKeyExA(HKEY parent, LPCSTR name, DWORD options, REGSAM access, PHKEY opened)
{
    const std::string path = Below(parent, name);
    if (RegistryCall("RegOpenKeyExA", path))
        return ERROR_ACCESS_DENIED;
    const LONG error = realRegOpenKeyExA(parent, name, options, access, opened);
    if (error == ERROR_SUCCESS)
        KeyPaths[*opened] = path;
    return error;
}

REAL(RegCreateKeyExA);
LONG WINAPI WrapRegCreateKeyExA(HKEY parent, LPCSTR name, DWORD reserved, LPSTR keyClass, DWORD options,
                                REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY opened, LPDWORD disposition)
{
    const std::string path = Below(parent, name);
    if (RegistryCall("RegCreateKeyExA", path))
        return ERROR_ACCESS_DENIED;
    const LONG error =
        realRegCreateKeyExA(parent, name, reserved, keyClass, options, access, security, opened, disposition);
    if (error == ERROR_SUCCESS)
        KeyPaths[*opened] = path;
    return error;
}

REAL(RegQueryValueExA);
LONG WINAPI WrapRegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (RegistryCall("RegQueryValueExA", PathOf(key) + ":" + name))
        return ERROR_ACCESS_DENIED;
    return realRegQueryValueExA(key, name, reserved, type, data, size);
}

REAL(RegQueryValueExW);
LONG WINAPI WrapRegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (RegistryCall("RegQueryValueExW", PathOf(key) + ":" + Narrow(name)))
        return ERROR_ACCESS_DENIED;
    return realRegQueryValueExW(key, name, reserved, type, data, size);
}

REAL(RegSetValueExA);
LONG WINAPI WrapRegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    if (RegistryCall("RegSetValueExA", PathOf(key) + ":" + name))
        return ERROR_ACCESS_DENIED;
    return realRegSetValueExA(key, name, reserved, type, data, size);
}

REAL(RegSetValueExW);
LONG WINAPI WrapRegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    if (RegistryCall("RegSetValueExW", PathOf(key) + ":" + Narrow(name)))
        return ERROR_ACCESS_DENIED;
    return realRegSetValueExW(key, name, reserved, type, data, size);
}

REAL(RegDeleteValueA);
LONG WINAPI WrapRegDeleteValueA(HKEY key, LPCSTR name)
{
    if (RegistryCall("RegDeleteValueA", PathOf(key) + ":" + name))
        return ERROR_ACCESS_DENIED;
    return realRegDeleteValueA(key, name);
}

REAL(RegDeleteValueW);
LONG WINAPI WrapRegDeleteValueW(HKEY key, LPCWSTR name)
{
    if (RegistryCall("RegDeleteValueW", PathOf(key) + ":" + Narrow(name)))
        return ERROR_ACCESS_DENIED;
    return realRegDeleteValueW(key, name);
}

REAL(RegDeleteKeyA);
LONG WINAPI WrapRegDeleteKeyA(HKEY parent, LPCSTR name)
{
    if (RegistryCall("RegDeleteKeyA", Below(parent, name)))
        return ERROR_ACCESS_DENIED;
    return realRegDeleteKeyA(parent, name);
}

REAL(RegCloseKey);
LONG WINAPI WrapRegCloseKey(HKEY key)
{
    // A close that fails leaves the key open.
    if (RegistryCall("RegCloseKey", PathOf(key)))
        return ERROR_ACCESS_DENIED;
    return realRegCloseKey(key);
}

REAL(CreateThread);
HANDLE WINAPI WrapCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD flags, LPDWORD id)
{
    if (OtherCall("CreateThread")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    return realCreateThread(security, stack, start, parameter, flags, id);
}

REAL(CreateEventA);
HANDLE WINAPI WrapCreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manual, BOOL initial, LPCSTR name)
{
    if (OtherCall("CreateEventA")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    return realCreateEventA(security, manual, initial, name);
}

// Counts an allocation and says whether it is to fail; prints it either way.
bool Allocation(const char* function, size_t bytes)
{
    EnterCriticalSection(&Lock);
    const int number = ++Allocations;
    const bool fail = number == FailingAllocation;
    printf("alloc %d %s %lu %s\n", number, function, static_cast<unsigned long>(bytes), fail ? "FAILED" : "ok");
    LeaveCriticalSection(&Lock);
    return fail;
}

REAL(malloc);
void* __cdecl Wrapmalloc(size_t bytes)
{
    return Allocation("malloc", bytes) ? NULL : realmalloc(bytes);
}

REAL(calloc);
void* __cdecl Wrapcalloc(size_t count, size_t bytes)
{
    return Allocation("calloc", count * bytes) ? NULL : realcalloc(count, bytes);
}

REAL(realloc);
void* __cdecl Wraprealloc(void* block, size_t bytes)
{
    return Allocation("realloc", bytes) ? NULL : realrealloc(block, bytes);
}

struct Wrapper {
    const char* library;
    const char* function;
    void* wrapper;
    void** real;
};

#define WRAP(library, function) {library, #function, reinterpret_cast<void*>(&Wrap##function), \
                                 reinterpret_cast<void**>(&real##function)}

const Wrapper Wrappers[] = {
    WRAP("ADVAPI32.dll", RegOpenKeyExA),    WRAP("ADVAPI32.dll", RegCreateKeyExA),
    WRAP("ADVAPI32.dll", RegQueryValueExA), WRAP("ADVAPI32.dll", RegQueryValueExW),
    WRAP("ADVAPI32.dll", RegSetValueExA),   WRAP("ADVAPI32.dll", RegSetValueExW),
    WRAP("ADVAPI32.dll", RegDeleteValueA),  WRAP("ADVAPI32.dll", RegDeleteValueW),
    WRAP("ADVAPI32.dll", RegDeleteKeyA),    WRAP("ADVAPI32.dll", RegCloseKey),
    WRAP("KERNEL32.dll", CreateThread),     WRAP("KERNEL32.dll", CreateEventA),
    WRAP("msvcrt.dll", malloc),             WRAP("msvcrt.dll", calloc),
    WRAP("msvcrt.dll", realloc),
};

// Wraps every registry function the DLL imports; one it imports that has no wrapper is reported, so
// that no registry call escapes the count.
bool WrapImports(HMODULE dll)
{
    bool complete = true;
    for (const std::string& imported : ImportedFunctions(dll, "ADVAPI32.dll")) {
        bool known = false;
        for (const Wrapper& wrapper : Wrappers)
            known = known || imported == wrapper.function;
        if (!known) {
            printf("unwrapped %s\n", imported.c_str());
            complete = false;
        }
    }
    for (const Wrapper& wrapper : Wrappers) {
        void* real = ReplaceImport(dll, wrapper.library, wrapper.function, wrapper.wrapper);
        if (real != NULL)
            *wrapper.real = real;
    }
    return complete;
}

std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
        escaped += c == '\n' ? std::string("\\n") : c == '\r' ? std::string() : std::string(1, c);
    return escaped;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    InitializeCriticalSection(&Lock);
    int choose = -1;
    const char* text = NULL;
    const char* keyPath = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--fail") == 0 && i + 1 < argc) {
            for (char* number = strtok(argv[++i], ","); number != NULL; number = strtok(NULL, ","))
                FailingCalls.insert(atoi(number));
        } else if (strcmp(argv[i], "--fail-alloc") == 0 && i + 1 < argc) {
            FailingAllocation = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--fail-every") == 0 && i + 1 < argc) {
            FailingFunction = argv[++i];
        } else if (strcmp(argv[i], "--choose") == 0 && i + 1 < argc) {
            choose = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--type") == 0 && i + 1 < argc) {
            text = argv[++i];
        } else if (keyPath == NULL) {
            keyPath = argv[i];
        } else {
            fprintf(stderr, "usage: kestin_fault_host [--fail N,...] [--fail-alloc N] [--fail-every F] [--choose I] "
                            "[--type T] KEY\n");
            return 2;
        }
    }
    if (keyPath == NULL)
        return 2;

    HMODULE dll = LoadLibraryA((ExecutableDirectory() + "\\kestinwanpe.dll").c_str());
    PropertiesDialogEntry entry = dll == NULL ? NULL : reinterpret_cast<PropertiesDialogEntry>(
        reinterpret_cast<void (*)(void)>(GetProcAddress(dll, "PropertiesDialog")));
    if (entry == NULL) {
        printf("kestinwanpe.dll not usable\n");
        return 2;
    }
    if (!WrapImports(dll))
        return 2;

    MessageBoxWatcher notices(DialogCaptions);
    MessageBoxWatcher loadErrors({"GetLastError"});
    DialogDriver driver(GetCurrentThreadId(), [&](HWND dialog) {
        if (choose >= 0 && ControlVisible(dialog, IDC_CONTROLLER_LIST))
            SelectController(dialog, choose);
        if (text != NULL && ControlEnabled(dialog, IDC_OUTGOING_MSN1))
            TypeText(dialog, IDC_OUTGOING_MSN1, text);
        Click(dialog, ControlEnabled(dialog, IDOK) ? IDOK : IDCANCEL);
    });
    std::string path = keyPath;
    LPSTR arguments[] = {&path[0]};
    LPSTR result = NULL;
    const BOOL called = entry(1, arguments, &result);
    const bool shown = driver.Stop();

    if (shown)
        printf("dialog\n");
    for (const std::string& box : notices.Texts())
        printf("box %s|%s\n", DialogCaption, Escaped(box).c_str());
    for (const std::string& box : loadErrors.Texts())
        printf("box GetLastError|%s\n", Escaped(box).c_str());
    printf("result %s\n", called && result != NULL ? result : "(none)");
    printf("end\n");
    return 0;
}

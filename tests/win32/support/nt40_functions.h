// Functions Windows NT 4.0 provides in the system DLLs kestinwanpe.dll may import, as the platform's
// documentation gives each function's minimum version (Windows NT 3.1 to 4.0) and as NT 4.0's
// msvcrt.dll exports them. Functions of later versions (RegGetValueA, RegDeleteTreeA, strnlen,
// InitializeCriticalSectionEx, GetTickCount64, ...) are absent on purpose.
#ifndef KESTINWANPE_TESTS_WIN32_NT40_FUNCTIONS_H
#define KESTINWANPE_TESTS_WIN32_NT40_FUNCTIONS_H

// Pairs a library name as it appears in an import table with the functions that DLL offers on NT
// 4.0. The name is in the form ImportedFunctions takes, which compares library names in any case.
struct Nt40Library {
    const char* name;
    const char* const* functions;  // NULL-terminated
};

// Each list ends with a NULL entry, which is how a reader of Nt40Library::functions finds its end.
// The names are spelled as the DLL exports them.
static const char* const Nt40Kernel32[] = {
    "CloseHandle", "CreateEventA", "CreateFileA", "CreateMutexA", "CreateThread", "DeleteCriticalSection", "EnterCriticalSection", "ExitProcess",
    "FormatMessageA", "FreeLibrary", "FreeLibraryAndExitThread", "GetFileAttributesA", "GetCurrentProcess", "GetCurrentProcessId", "GetCurrentThreadId",
    "GetACP", "GetLastError", "GetModuleFileNameA", "GetModuleHandleA", "GetProcAddress", "GetStartupInfoA",
    "GetSystemDirectoryA", "GetSystemTimeAsFileTime", "GetTickCount", "GetUserDefaultLangID", "GetVersion", "GetVersionExA",
    "GetWindowsDirectoryA",
    "InitializeCriticalSection", "InterlockedCompareExchange", "InterlockedDecrement", "InterlockedExchange",
    "InterlockedIncrement", "LeaveCriticalSection", "LoadLibraryA", "LocalAlloc", "LocalFree",
    "MultiByteToWideChar", "OpenFile", "QueryPerformanceCounter", "RaiseException", "ReleaseMutex", "SetEvent", "SetLastError",
    "SetUnhandledExceptionFilter", "Sleep", "TerminateProcess", "TlsAlloc", "TlsFree", "TlsGetValue",
    "TlsSetValue", "UnhandledExceptionFilter", "VirtualProtect", "VirtualQuery", "WaitForSingleObject", "WideCharToMultiByte",
    "lstrlenA", NULL};

// Only ANSI entry points and calls without an A/W pair appear here; no W form of a USER32 call is
// listed.
static const char* const Nt40User32[] = {
    "BeginPaint", "CallNextHookEx", "CreateDialogParamA", "DestroyWindow", "DialogBoxParamA", "EnableWindow", "EndDialog",
    "EndPaint", "GetClientRect", "GetDC", "GetDlgItem", "GetFocus", "GetDlgItemTextA", "GetWindowLongA", "GetWindowTextA",
    "InvalidateRect", "IsWindow", "IsWindowEnabled", "IsWindowVisible", "LoadBitmapA", "LoadCursorA", "LoadIconA",
    "MessageBoxA", "PostMessageA", "ReleaseDC", "SendDlgItemMessageA", "SendMessageA", "SetCursor", "SetDlgItemTextA",
    "SetFocus", "SetWindowLongA", "SetWindowPos", "SetWindowTextA", "SetWindowsHookExA", "ShowWindow",
    "UnhookWindowsHookEx", "UpdateWindow", NULL};

// Only the GDI calls for bitmaps, memory DCs, pixels, stock objects and text drawing settings are
// listed.
static const char* const Nt40Gdi32[] = {
    "BitBlt", "CreateCompatibleBitmap", "CreateCompatibleDC", "DeleteDC", "DeleteObject", "GetObjectA",
    "GetPixel", "GetStockObject", "SelectObject", "SetBkMode", "SetStretchBltMode", "SetTextColor",
    "StretchBlt", NULL};

// The only W forms listed are the value calls RegDeleteValueW, RegQueryValueExW and
// RegSetValueExW. Key calls appear only in their A forms or, like RegCloseKey and RegFlushKey,
// without a pair.
static const char* const Nt40Advapi32[] = {
    "RegCloseKey", "RegCreateKeyExA", "RegDeleteKeyA", "RegDeleteValueA", "RegDeleteValueW", "RegEnumKeyExA",
    "RegEnumValueA", "RegFlushKey", "RegOpenKeyExA", "RegQueryInfoKeyA", "RegQueryValueExA", "RegQueryValueExW",
    "RegSetValueExA", "RegSetValueExW", NULL};

// The C runtime's startup and exit helpers (__getmainargs, _initterm, _cexit, __dllonexit and the
// like) are listed next to the ordinary string, memory, allocation and output calls.
static const char* const Nt40Msvcrt[] = {
    "__dllonexit", "__getmainargs", "__set_app_type", "_amsg_exit", "_cexit", "_errno", "_exit", "_initterm",
    "_iob", "_lock", "_onexit", "_snprintf", "_strdup", "_unlock", "_vsnprintf", "abort", "atexit", "calloc",
    "exit", "fprintf", "free", "fwrite", "malloc", "memchr", "memcmp", "memcpy", "memmove", "memset", "printf",
    "realloc", "signal", "strchr", "strcmp", "strerror", "strlen", "strncmp", "strrchr", "strtoul", "vfprintf",
    NULL};

// These five entries name each DLL by its import-table spelling. Because the tables are static in
// a header, each file that includes it gets its own copy.
static const Nt40Library Nt40Libraries[] = {
    {"KERNEL32.dll", Nt40Kernel32}, {"USER32.dll", Nt40User32}, {"GDI32.dll", Nt40Gdi32},
    {"ADVAPI32.dll", Nt40Advapi32}, {"msvcrt.dll", Nt40Msvcrt},
};

#endif

// What the rest of the DLL asks of the CAPI 2.0 library (CAPI2032.DLL), and how long it waits. The
// only CAPI header its callers include; in the order a caller meets it:
//
// - A call: BeginCapiCall as the export starts, EndCapiCall as it ends. What a call learned of the
//   controllers' B channels stands for the rest of that call, and is forgotten at its end.
// - Its stretches: each wait the administrator sees at once (until the dialog appears or is skipped, a
//   choice in the list, an OK, the save of a skipped dialog) begins with BeginCapiStretch (the call's
//   first begins with the call). The questions of a stretch wait CapiAnswerTimeout at most, together.
// - A question: KnownControllerCount, KnownBChannelCount. Each is CAPI_INSTALLED, then CAPI_GET_PROFILE,
//   asked on a worker thread while the caller waits, with the wait cursor once the wait is noticeable.
//   A library that cannot be found or loaded, or that answers with an error, has answered: no
//   controllers to count, 0 B channels. A question whose stretch runs out first is unanswered.
// - An answer that comes late: an unanswered question stays held inside the library, with the worker,
//   until the library returns it. Meanwhile the library is asked nothing, and nothing is loaded or
//   released that would wait for the system's loader, which such a library may hold. A B-channel count
//   it then brings is learned for the controller it was asked about, by the call that asked.
//
// Glossary: unanswered, a question whose stretch ran out before its answer came; held, an unanswered
// question the library has not yet returned from.
#ifndef KESTINWANPE_CAPI_CAPI_LIBRARY_H
#define KESTINWANPE_CAPI_CAPI_LIBRARY_H

#include <windows.h>

#include <stdint.h>

// Milliseconds the questions of one stretch may wait for their answers, together.
const DWORD CapiAnswerTimeout = 5000;

// Entry points of CAPI2032.DLL (CAPI 2.0 for 32-bit Windows), both stdcall.
typedef DWORD(WINAPI* CapiInstalledEntry)(void);
typedef DWORD(WINAPI* CapiGetProfileEntry)(void* buffer, DWORD controller);

// Info value meaning "CAPI not installed".
const DWORD CapiNotInstalled = 0x1109;

// The CAPI profile; only its first two little-endian words are read.
struct CapiProfile {
    unsigned char bytes[64];
};

// A reference to the library, loaded on construction when the file is found in the program's folder,
// the system folder or the Windows folder (in that order, by its full path), unless a question is held.
// All bindings share one handle and the two entry points: a binding made inside another takes a
// reference of its own and, on destruction, releases it and clears the shared handle, so the enclosing
// binding then releases nothing and its reference keeps the library loaded for the process (a call
// leaves the library loaded, by design). A question given up hands the binding's reference to the
// worker, which releases it once the library returns.
class CapiLibrary {
public:
    CapiLibrary();
    ~CapiLibrary();

    static HMODULE Module;
    static CapiInstalledEntry InstalledEntry;
    static CapiGetProfileEntry GetProfileEntry;

private:
    CapiLibrary(const CapiLibrary&);
    CapiLibrary& operator=(const CapiLibrary&);
};

void BeginCapiCall();
void EndCapiCall();
void BeginCapiStretch();

// The number of installed controllers, on the binding the caller holds: *count becomes the number the
// library reports, and stays as it was when the library reports none or has answered without one.
// False when the question is unanswered.
bool KnownControllerCount(uint32_t* count);

// The B channels of `controller` as this call knows them, on a binding of its own: the answer to the
// question asked now, or, when that fails in any way, the count learned earlier in the call; without
// either, 0 when the library has answered. False when the question is unanswered and nothing was learned.
bool KnownBChannelCount(uint32_t controller, uint32_t* count);

// True while a question is held inside the library.
bool CapiHoldsAQuestion();

#endif

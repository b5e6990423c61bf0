// Run-time binding to the CAPI 2.0 library and the two questions asked of it: how many controllers
// are installed, and how many B channels a controller has.
#ifndef KESTINWANPE_CAPI_CAPI_LIBRARY_H
#define KESTINWANPE_CAPI_CAPI_LIBRARY_H

#include <windows.h>

#include <stdint.h>

// Entry points of CAPI2032.DLL (CAPI 2.0 for 32-bit Windows), both stdcall.
typedef DWORD(WINAPI* CapiInstalledEntry)(void);
typedef DWORD(WINAPI* CapiGetProfileEntry)(void* buffer, DWORD controller);

// Info value meaning "CAPI not installed".
const DWORD CapiNotInstalled = 0x1109;

// The CAPI profile; only its first two little-endian words are read.
struct CapiProfile {
    unsigned char bytes[64];
};

// Loads CAPI2032.DLL on construction when the file is found in the program's folder, the system folder
// or the Windows folder (in that order), and releases it on destruction.
// All bindings share one state: the library handle and the two entry points.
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

// True when a library is held and its CAPI_INSTALLED reports CAPI ready (asked with a bound on the wait,
// see bounded_question.h); false too when it did not answer.
bool CapiInstalled();

// CAPI_GET_PROFILE's info value, or CapiNotInstalled when the entry point is missing or the question
// could not be asked or answered in time.
DWORD CapiGetProfile(DWORD controller, CapiProfile* profile);

// The number of installed controllers as this call learns it: *count becomes the number the library
// reports; it stays as it was when there is no library or the library answers with an error. False
// when the library did not answer at all (in time, or because it could not be asked).
bool KnownControllerCount(uint32_t* count);

// The number of installed controllers; false when it cannot be learned.
bool GetControllerCount(uint32_t* count);

// The B-channel count of `controller` as this call knows it: the answer to the question asked now, or,
// when that question fails in any way, the count an earlier answer in this call gave. Without either, a
// library that cannot be found or loaded, or one that answers with an error, counts as 0 B channels;
// false when the library did not answer at all (in time, or because it could not be asked). Holds its
// own binding.
bool KnownBChannelCount(uint32_t controller, uint32_t* count);

// KnownBChannelCount, with 0 for a count that is not known.
uint32_t GetBChannelCount(uint32_t controller);

// A call of the export begins: what earlier calls learned is forgotten, and the questions get their
// wait afresh (the first stretch, see bounded_question.h). EndCapiCall ends the call's questions (see
// EndCapiQuestions) and forgets.
void BeginCapiCall();
void EndCapiCall();

#endif

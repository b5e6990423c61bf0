// A CAPI2032.DLL for tests: CAPI_INSTALLED and CAPI_GET_PROFILE answer from a CapiDoubleState.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "capi_double_state.h"

namespace {

// A test's state comes first: its address, in hex, is taken from the variable when it is set and
// fits the 32-byte buffer; otherwise a state kept in this DLL is used.
CapiDoubleState* FindState()
{
    char text[32];
    const DWORD length = GetEnvironmentVariableA(CAPI_DOUBLE_STATE_VARIABLE, text, sizeof text);
    if (length > 0 && length < sizeof text)
        return reinterpret_cast<CapiDoubleState*>(static_cast<uintptr_t>(strtoul(text, NULL, 16)));

    // Its controller list is parsed again on every call; its other fields start at zero and last
    // only while this copy of the DLL stays loaded.
    static CapiDoubleState standalone;
    standalone.controllerCount = 0;
    char channels[1024];
    const DWORD listed = GetEnvironmentVariableA(CAPI_DOUBLE_CHANNELS_VARIABLE, channels, sizeof channels);
    // Without the variable, one controller with 2 B channels is answered.
    const char* next = listed > 0 && listed < sizeof channels ? channels : "2";
    while (*next != '\0' && standalone.controllerCount < CapiDoubleMaxControllers) {
        char* end;
        const unsigned long count = strtoul(next, &end, 10);
        if (end == next)
            break;
        // Controllers are numbered from 1, as the profile numbers them: "2,30" gives
        // controllerCount 2, bChannels[1] = 2 and bChannels[2] = 30.
        standalone.bChannels[++standalone.controllerCount] = static_cast<uint16_t>(count);
        // Anything but a comma stays at `next`; unless strtoul can read a number there, the loop
        // ends.
        next = *end == ',' ? end + 1 : end;
    }
    return &standalone;
}

void Record(CapiDoubleState* state, const char* event)
{
    const size_t used = strlen(state->log);
    // When the log is full, snprintf cuts the event short and the log stays NUL-terminated.
    snprintf(state->log + used, sizeof state->log - used, "%s%s", used ? " " : "", event);
}

HMODULE Self = NULL;

// A CAPI library whose transport waits for its device or network inside a DLL's attach: the system's
// loader is held meanwhile.
void StallTheLoader(CapiDoubleState* state)
{
    char path[MAX_PATH];
    // Cutting back to the last backslash keeps the folder, so stall_loader.dll is loaded from
    // where this DLL lies.
    DWORD length = GetModuleFileNameA(Self, path, sizeof path);
    while (length > 0 && path[length - 1] != '\\')
        --length;
    snprintf(path + length, sizeof path - length, "stall_loader.dll");
    char milliseconds[16];
    snprintf(milliseconds, sizeof milliseconds, "%lu", static_cast<unsigned long>(state->stallMilliseconds));
    // The stall DLL reads its duration from the environment, which is set before loading it.
    SetEnvironmentVariableA("KESTIN_STALL_MILLISECONDS", milliseconds);
    const HMODULE stalled = LoadLibraryA(path);
    Record(state, stalled != NULL ? "stalled" : "stall-failed");
    // Unloading it lets a later stall run its attach again.
    if (stalled != NULL)
        FreeLibrary(stalled);
}

// Takes as long as the test asks before an answer: the delay, then for as long as the hold is set, or
// for as long as the answers the test allowed are used up.
uint32_t Delay(CapiDoubleState* state, volatile uint32_t* hold)
{
    // One numbering for both entry points, from 1; the interlocked increment gives calls made at
    // the same time different numbers.
    const uint32_t call = static_cast<uint32_t>(InterlockedIncrement(reinterpret_cast<volatile LONG*>(&state->calls)));
    if (call == state->stallLoaderOnCall)
        StallTheLoader(state);
    const size_t delays = sizeof state->callDelays / sizeof state->callDelays[0];
    // callDelays covers calls 1 to 16; a nonzero entry replaces answerDelay for that call. With
    // answerDelay 100 and delayedCalls 2, calls 1 and 2 wait 100 ms and call 3 does not.
    if (call <= delays && state->callDelays[call - 1] != 0)
        Sleep(state->callDelays[call - 1]);
    else if (state->answerDelay != 0 && (state->delayedCalls == 0 || call <= state->delayedCalls))
        Sleep(state->answerDelay);
    // Polled every 5 ms: with answerOnly 3, call 4 waits until the test clears answerOnly or
    // raises it to 4 or more.
    while (*hold || (state->answerOnly != 0 && call > state->answerOnly))
        Sleep(5);
    return call;
}

#ifndef CAPI_DOUBLE_WITHOUT_PROFILE
DWORD Profile(CapiDoubleState* state, void* buffer, DWORD controller, uint32_t call)
{
    // A set profileResult is returned before the controller is checked, and the buffer is left
    // untouched.
    if (state->profileResult != 0)
        return state->profileResult;
    // Controller 0 asks only for the count, so it passes this check and gets no B-channel word.
    if (controller > state->controllerCount)
        return CapiIllegalController;

    // Two little-endian words: bytes 0-1 the controller count, bytes 2-3 the B channels; all 64
    // bytes are copied to the caller.
    unsigned char profile[64] = {0};
    profile[0] = static_cast<unsigned char>(state->controllerCount);
    profile[1] = static_cast<unsigned char>(state->controllerCount >> 8);
    if (controller > 0) {
        uint16_t channels = state->bChannels[controller];
        // laterBChannels is indexed from controller 1, and an entry of 0 keeps bChannels.
        if (state->laterFromCall != 0 && call >= state->laterFromCall && controller <= 4 &&
            state->laterBChannels[controller - 1] != 0)
            channels = state->laterBChannels[controller - 1];
        profile[2] = static_cast<unsigned char>(channels);
        profile[3] = static_cast<unsigned char>(channels >> 8);
    }
    memcpy(buffer, profile, sizeof profile);
    return 0;
}
#endif

}  // namespace

extern "C" DWORD WINAPI CAPI_INSTALLED(void)
{
    CapiDoubleState* state = FindState();
    // `answering` is raised for the whole call, delay included, and lowered only just before the
    // return.
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&state->answering));
    ++state->installedCalls;
    Record(state, "installed");
    Delay(state, &state->holdInstalled);
    const DWORD result = state->installedResult;
    InterlockedDecrement(reinterpret_cast<volatile LONG*>(&state->answering));
    return result;
}

#ifndef CAPI_DOUBLE_WITHOUT_PROFILE
extern "C" DWORD WINAPI CAPI_GET_PROFILE(void* buffer, DWORD controller)
{
    CapiDoubleState* state = FindState();
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&state->answering));
    ++state->profileCalls;
    char event[32];
    snprintf(event, sizeof event, "profile(%lu)", static_cast<unsigned long>(controller));
    Record(state, event);
    const uint32_t call = Delay(state, &state->holdProfile);
    const DWORD result = Profile(state, buffer, controller, call);
    InterlockedDecrement(reinterpret_cast<volatile LONG*>(&state->answering));
    return result;
}
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Kept for StallTheLoader, which finds this DLL's folder through it.
        Self = instance;
        CapiDoubleState* state = FindState();
        ++state->attaches;
        Record(state, "attach");
        // A path that does not fit fills the whole buffer, so loadedFrom is emptied rather than
        // kept cut short.
        if (GetModuleFileNameA(instance, state->loadedFrom, sizeof state->loadedFrom) >= sizeof state->loadedFrom)
            state->loadedFrom[0] = '\0';
    } else if (reason == DLL_PROCESS_DETACH) {
        CapiDoubleState* state = FindState();
        ++state->detaches;
        Record(state, "detach");
    }
    return TRUE;
}

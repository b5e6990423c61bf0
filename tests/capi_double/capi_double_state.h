// What the CAPI2032.DLL test double answers and what it has seen. A test keeps one of these in its own
// memory and names its address in the environment variable below; the double reads it on every call,
// so answers and counts survive the double being unloaded and loaded again.
#ifndef KESTINWANPE_TESTS_CAPI_DOUBLE_STATE_H
#define KESTINWANPE_TESTS_CAPI_DOUBLE_STATE_H

#include <stdint.h>

#define CAPI_DOUBLE_STATE_VARIABLE "KESTIN_CAPI_DOUBLE_STATE"
// Without a state, the double answers the controllers listed here as B-channel counts, e.g. "2,30".
#define CAPI_DOUBLE_CHANNELS_VARIABLE "KESTIN_CAPI_CHANNELS"

const uint32_t CapiDoubleMaxControllers = 65535;
const uint32_t CapiIllegalController = 0x2002;

struct CapiDoubleState {
    // Answers.
    uint32_t installedResult;             // CAPI_INSTALLED's return value
    uint32_t profileResult;               // CAPI_GET_PROFILE's return value when not 0
    uint32_t controllerCount;             // profile word 0
    uint16_t bChannels[CapiDoubleMaxControllers + 1];  // profile word 1, by controller number
    uint32_t answerDelay;                 // milliseconds each entry point waits before it answers
    uint32_t delayedCalls;                // when set: only the first this many calls wait answerDelay
    volatile uint32_t holdInstalled;      // while set, CAPI_INSTALLED does not answer
    volatile uint32_t holdProfile;        // while set, CAPI_GET_PROFILE does not answer
    volatile uint32_t answerOnly;         // when set: the entry points answer this many calls in all, and
                                          // every later call waits for as long as it stays set
    uint32_t callDelays[16];              // when set: milliseconds call n (from 1) waits, instead of answerDelay
    uint32_t stallLoaderOnCall;           // when set: that call (from 1) first loads stall_loader.dll from the
                                          // double's folder, whose attach holds the system's loader
    uint32_t stallMilliseconds;           // how long that attach takes
    uint32_t laterFromCall;               // when set: from that call (from 1) on, controllers 1 to 4 answer
    uint16_t laterBChannels[4];           // these B-channel counts instead (0: unchanged)
    // What was seen.
    uint32_t installedCalls;
    uint32_t profileCalls;
    volatile uint32_t calls;              // calls of either entry point
    uint32_t attaches;
    uint32_t detaches;
    char log[8192];  // events separated by spaces: attach, detach, installed, profile(<controller>)
    char loadedFrom[260];  // the file of the copy that attached last
    volatile uint32_t answering;          // entry points not yet returned
};

#endif

// What the DLL learns from the CAPI library, read the way its callers read it.
#ifndef KESTINWANPE_TESTS_WIN32_CAPI_ANSWERS_H
#define KESTINWANPE_TESTS_WIN32_CAPI_ANSWERS_H

#include "capi/capi_library.h"

// The controller count the library reports; false when it is not known or the library reports none.
inline bool ControllersReported(uint32_t* count)
{
    uint32_t controllers = 0;
    if (!KnownControllerCount(&controllers) || controllers == 0)
        return false;
    *count = controllers;
    return true;
}

// The B channels of `controller` as the call knows them; 0 when they are not known.
inline uint32_t BChannelsOrNone(uint32_t controller)
{
    uint32_t count = 0;
    return KnownBChannelCount(controller, &count) ? count : 0;
}

#endif

// The waiting side of the CAPI questions (see capi_library.h for the protocol): each question is handed
// to the worker (question_worker.h), and its answer waited for within what is left of the stretch,
// with the wait cursor once the wait is noticeable. A question whose stretch runs out is unanswered
// and stays held inside the library; the library is asked nothing until it returns it.
#ifndef KESTINWANPE_CAPI_BOUNDED_QUESTION_H
#define KESTINWANPE_CAPI_BOUNDED_QUESTION_H

#include "capi/capi_library.h"

// CAPI_INSTALLED of `*library` (the caller's binding's reference), through `entry`. False, with *info
// untouched, when the question could not be asked or is unanswered; an unanswered question is held by
// the worker with that reference, and *library becomes NULL.
bool AskCapiInstalled(HMODULE* library, CapiInstalledEntry entry, DWORD* info);

// CAPI_GET_PROFILE of `*library` for `controller`, through `entry`: its info value, and the profile it
// filled. False, with both untouched, as AskCapiInstalled.
bool AskCapiProfile(HMODULE* library, CapiGetProfileEntry entry, DWORD controller, CapiProfile* profile,
                    DWORD* info);

// The answer to a CAPI_GET_PROFILE question that this call left held, once the library has returned
// it: the controller asked about, the info value and the profile. True once for each such answer.
bool TakeLateProfile(DWORD* controller, CapiProfile* profile, DWORD* info);

// A call begins: no question of it is held yet, and its first stretch begins.
void BeginCapiQuestions();

// Ends the call's questions: ends the worker, waiting for its end (at most CapiAnswerTimeout), so that
// nothing of this module runs once the caller is done; an answer still to come is not for the next
// call. A later question starts a new worker. Never call it from DllMain: a thread's end waits for the
// loader.
void EndCapiQuestions();

#endif

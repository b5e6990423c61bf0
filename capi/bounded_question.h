// Questions to the CAPI library with a bound on the wait. A remote CAPI whose server accepts and never
// answers would otherwise hold the setup for as long as it keeps the connection, with no window shown.
//
// Each question is answered on a worker thread. All the waiting for answers within one call adds up to
// at most CapiAnswerTimeout, however many questions the call asks; once that is used up, the call's
// further questions go unanswered at once. A question left unanswered while the worker is inside the
// library is left to it, and from then on the process asks the library nothing more. The
// worker holds the module with this code for its whole life, and a question left to it comes with a
// reference of its own to the CAPI library, so neither is unloaded while the worker is inside; it owns
// each answer until the caller takes it, so an abandoned worker never touches memory the caller has
// left. The first question starts the worker; EndCapiQuestions ends it.
#ifndef KESTINWANPE_CAPI_BOUNDED_QUESTION_H
#define KESTINWANPE_CAPI_BOUNDED_QUESTION_H

#include "capi/capi_library.h"

// Milliseconds all the questions of one call may wait for their answers, together.
const DWORD CapiAnswerTimeout = 5000;

// CAPI_INSTALLED of `library` (which the caller's binding holds), through `entry`. False, with *info
// untouched, when the question could not be asked or was not answered in time.
bool AskCapiInstalled(HMODULE library, CapiInstalledEntry entry, DWORD* info);

// CAPI_GET_PROFILE of `library` for `controller`, through `entry`: its info value, and the profile it
// filled. False, with both untouched, when the question could not be asked or was not answered in time.
bool AskCapiProfile(HMODULE library, CapiGetProfileEntry entry, DWORD controller, CapiProfile* profile, DWORD* info);

// True once a question was left to the worker inside the library: every later question fails at once.
bool CapiHasGoneSilent();

// Gives the questions that follow a new CapiAnswerTimeout to wait in, together.
void BeginCapiQuestions();

// Ends the worker, waiting for its end (at most CapiAnswerTimeout), so that nothing of this module runs
// once the caller is done. A later question starts a new one. Never call it from DllMain: a thread's
// end waits for the loader.
void EndCapiQuestions();

#endif

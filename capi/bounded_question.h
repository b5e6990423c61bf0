// Questions to the CAPI library with a bound on the wait. A remote CAPI whose server accepts and never
// answers would otherwise hold the setup for as long as it keeps the connection, with no window shown.
//
// Each question is answered on a worker thread. The waits are counted in stretches, each what the
// administrator waits for at once (the questions before the dialog appears, a choice in the dialog, the
// save): all the waiting for answers within a stretch adds up to at most CapiAnswerTimeout, however many
// questions it asks, and once that is used up its further questions go unanswered at once. A question
// left unanswered while the worker is inside the library is left to it, and the library is asked
// nothing more until the worker gets out; a count it then brings counts for the call that asked. The
// worker holds the module with this code for its whole life, and a question left to it comes with the
// binding's reference to the CAPI library, so neither is unloaded while the worker is inside; it owns
// each answer until the caller takes it, so an abandoned worker never touches memory the caller has
// left. The first question starts the worker; EndCapiQuestions ends it. While the caller waits for an
// answer, it shows the wait cursor.
#ifndef KESTINWANPE_CAPI_BOUNDED_QUESTION_H
#define KESTINWANPE_CAPI_BOUNDED_QUESTION_H

#include "capi/capi_library.h"

// Milliseconds the questions of one stretch may wait for their answers, together.
const DWORD CapiAnswerTimeout = 5000;

// CAPI_INSTALLED of `*library` (the caller's binding's reference), through `entry`. False, with *info
// untouched, when the question could not be asked or was not answered in time; a question given up is
// left to the worker with that reference, and *library becomes NULL.
bool AskCapiInstalled(HMODULE* library, CapiInstalledEntry entry, DWORD* info);

// CAPI_GET_PROFILE of `*library` for `controller`, through `entry`: its info value, and the profile it
// filled. False, with both untouched, as AskCapiInstalled.
bool AskCapiProfile(HMODULE* library, CapiGetProfileEntry entry, DWORD controller, CapiProfile* profile,
                    DWORD* info);

// True while a question left to the worker is still inside the library: every question fails at once.
bool CapiIsStuck();

// The answer to a CAPI_GET_PROFILE question that this call left to the worker, once the worker has got
// it out of the library: the controller asked about, the info value and the profile. True once for
// each such answer.
bool TakeLateProfile(DWORD* controller, CapiProfile* profile, DWORD* info);

// A call begins: no question of it has been left to the worker yet, and its first stretch begins.
void BeginCapiQuestions();

// Gives the questions that follow a new CapiAnswerTimeout to wait in, together.
void BeginCapiStretch();

// Ends the call's questions: ends the worker, waiting for its end (at most CapiAnswerTimeout), so that
// nothing of this module runs once the caller is done; an answer still to come is not for the next
// call. A later question starts a new worker. Never call it from DllMain: a thread's end waits for the
// loader.
void EndCapiQuestions();

#endif

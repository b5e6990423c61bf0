// Questions to the CAPI library with a bound on the wait. A remote CAPI whose server accepts and never
// answers would otherwise hold the setup for as long as it keeps the connection, with no window shown.
//
// Each question runs on a worker thread of its own; the caller waits for it at most CapiAnswerTimeout.
// A question that has not answered by then is left to its worker, and from then on the process asks the
// library nothing more: a silent server costs one wait, not one per question. The worker keeps the CAPI
// library and the module holding this code loaded until it leaves the library, and owns its answer until
// the caller takes it, so an abandoned worker never touches memory the caller has left.
#ifndef KESTINWANPE_CAPI_BOUNDED_QUESTION_H
#define KESTINWANPE_CAPI_BOUNDED_QUESTION_H

#include "capi/capi_library.h"

// Milliseconds a question may take.
const DWORD CapiAnswerTimeout = 5000;

// CAPI_INSTALLED of `library`, through `entry`. False, with *info untouched, when the question could not
// be asked or was not answered in time.
bool AskCapiInstalled(HMODULE library, CapiInstalledEntry entry, DWORD* info);

// CAPI_GET_PROFILE of `library` for `controller`, through `entry`: its info value, and the profile it
// filled. False, with both untouched, when the question could not be asked or was not answered in time.
bool AskCapiProfile(HMODULE library, CapiGetProfileEntry entry, DWORD controller, CapiProfile* profile, DWORD* info);

// True once a question went unanswered: every later question fails at once.
bool CapiHasGoneSilent();

#endif

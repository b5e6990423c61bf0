// The worker thread that puts questions to the CAPI library, one at a time, and the question record it
// shares with the caller who waits for the answer (see bounded_question.h for the waiting).
#ifndef KESTINWANPE_CAPI_QUESTION_WORKER_H
#define KESTINWANPE_CAPI_QUESTION_WORKER_H

#include "capi/capi_library.h"

// A question's state, and who moves it:
//   Pending       handed to the worker, not yet answered.
//   Answered      the worker moved it from Pending: the answer is in the question, in time.
//   Abandoned     the caller moved it from Pending when its stretch ran out: the question is unanswered
//                 and held inside the library, with the binding's reference in `library`.
//   AnsweredLate  the worker moved it from Abandoned once the library returned, having released that
//                 reference: the answer is in the question, for the call that asked it.
enum QuestionState { Pending, Answered, Abandoned, AnsweredLate };

// One question and its answer. The caller and the worker each hold it; whoever lets go last frees it,
// so a worker that answers after the caller has given up writes only into memory of its own.
struct PendingQuestion {
    LONG holders;
    volatile LONG state;             // a QuestionState; whichever side moves it from Pending decides
    CapiInstalledEntry installed;    // the question is CAPI_INSTALLED when this is set,
    CapiGetProfileEntry getProfile;  // else CAPI_GET_PROFILE for `controller`
    DWORD controller;
    DWORD info;
    CapiProfile profile;
    HMODULE library;  // the caller's binding's reference, the worker's to release once Abandoned
};

// A new question, held by the caller alone; NULL when memory ran out.
PendingQuestion* NewQuestion();
void LetGo(PendingQuestion* question);

// The question's state, read after everything the worker wrote before it moved it.
LONG StateOf(PendingQuestion* question);

// Hands `question` (held by the caller) to the worker, starting one when none runs; the worker holds
// it too from now on. False when no worker could be started: nothing was handed over.
bool HandOver(PendingQuestion* question);

// Waits at most `milliseconds` for the worker's signal that a question has been answered, as
// WaitForSingleObject returns. The signal may be left over from an answer the caller took already:
// only the question's state says which.
DWORD AwaitWorkerSignal(DWORD milliseconds);

// Tells the worker to end once it is free, and lets it go; waits at most `wait` for its end. A worker
// holding a question ends by itself once the library returns it. The worker holds the module with its
// code until its very end, so the caller may unload this DLL at once.
void EndWorker(DWORD wait);

#endif

// The worker thread that puts questions to the CAPI library, and its hand-off with the caller.
#include "capi/question_worker.h"

#include <stdlib.h>

#include "common/owner.h"

namespace {

// The thread that answers questions, one at a time, until it is told to end. The caller's side and the
// thread each hold it. Starting a thread costs more under some systems than all of a question's other
// work, so one thread serves every question of a call.
struct Worker {
    LONG holders;
    HANDLE wake;                         // auto-reset: a question is waiting, or the worker is to end
    HANDLE answered;                     // auto-reset: a question has been answered (its state says which)
    PendingQuestion* volatile question;  // handed over by the caller before it sets `wake`
    volatile LONG ending;
    HANDLE thread;  // the caller's handle
    HMODULE code;   // the thread's reference to the module with its code; NULL in a program built with it
};

void LetGo(Worker* worker)
{
    if (InterlockedDecrement(&worker->holders) != 0)
        return;
    CloseHandle(worker->wake);
    CloseHandle(worker->answered);
    free(worker);
}

Worker* CurrentWorker = NULL;

void Answer(PendingQuestion* question)
{
    if (question->getProfile != NULL)
        question->info = question->getProfile(question->profile.bytes, question->controller);
    else
        question->info = question->installed();
}

DWORD WINAPI AnswerQuestions(void* parameter)
{
    Worker* worker = static_cast<Worker*>(parameter);
    while (!worker->ending) {
        WaitForSingleObject(worker->wake, INFINITE);
        PendingQuestion* question = worker->question;
        worker->question = NULL;
        if (question == NULL)
            continue;
        Answer(question);
        if (InterlockedCompareExchange(&question->state, Answered, Pending) == Abandoned) {
            FreeLibrary(question->library);
            InterlockedExchange(&question->state, AnsweredLate);
        }
        SetEvent(worker->answered);
        LetGo(question);
    }
    const HMODULE code = worker->code;
    LetGo(worker);
    // Ending the thread from the module's own code would return into it after it may have been unloaded.
    if (code != NULL)
        FreeLibraryAndExitThread(code, 0);
    return 0;
}

void ReleaseModule(HMODULE module)
{
    FreeLibrary(module);
}

// The worker's reference to the module with its code, taken by loading that module's file again.
typedef Owner<HMODULE, ReleaseModule> ModuleReference;

// True when the loader handed back the very module `loaded` (and not another file of that name).
bool TakeReference(HMODULE loaded, ModuleReference* reference)
{
    if (loaded == NULL)
        return false;
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(loaded, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return false;
    reference->Reset(LoadLibraryA(path));
    return reference->Get() == loaded;
}

// The module whose image holds the worker's code: this DLL, or a program built with this code inside.
HMODULE ModuleOfThisCode()
{
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(reinterpret_cast<const void*>(&AnswerQuestions), &region, sizeof region) == 0)
        return NULL;
    return static_cast<HMODULE>(region.AllocationBase);
}

bool StartWorker()
{
    const HMODULE code = ModuleOfThisCode();
    ModuleReference codeReference;
    if (code == NULL || (code != GetModuleHandleA(NULL) && !TakeReference(code, &codeReference)))
        return false;
    Worker* worker = static_cast<Worker*>(calloc(1, sizeof(Worker)));
    if (worker == NULL)
        return false;
    worker->wake = CreateEventA(NULL, FALSE, FALSE, NULL);
    worker->answered = CreateEventA(NULL, FALSE, FALSE, NULL);
    worker->code = codeReference.Get();
    worker->holders = 2;
    DWORD threadId;
    if (worker->wake != NULL && worker->answered != NULL)
        worker->thread = CreateThread(NULL, 0, AnswerQuestions, worker, 0, &threadId);
    if (worker->thread == NULL) {
        if (worker->wake != NULL)
            CloseHandle(worker->wake);
        if (worker->answered != NULL)
            CloseHandle(worker->answered);
        free(worker);
        return false;
    }
    codeReference.HandOver();
    CurrentWorker = worker;
    return true;
}

}  // namespace

PendingQuestion* NewQuestion()
{
    PendingQuestion* question = static_cast<PendingQuestion*>(calloc(1, sizeof(PendingQuestion)));
    if (question != NULL)
        question->holders = 1;
    return question;
}

void LetGo(PendingQuestion* question)
{
    if (InterlockedDecrement(&question->holders) == 0)
        free(question);
}

LONG StateOf(PendingQuestion* question)
{
    // An interlocked read: the answer the worker wrote before it moved the state is read after it.
    return InterlockedCompareExchange(&question->state, Pending, Pending);
}

bool HandOver(PendingQuestion* question)
{
    if (CurrentWorker == NULL && !StartWorker())
        return false;
    InterlockedIncrement(&question->holders);
    CurrentWorker->question = question;
    SetEvent(CurrentWorker->wake);
    return true;
}

DWORD AwaitWorkerSignal(DWORD milliseconds)
{
    return WaitForSingleObject(CurrentWorker->answered, milliseconds);
}

void EndWorker(DWORD wait)
{
    Worker* worker = CurrentWorker;
    if (worker == NULL)
        return;
    CurrentWorker = NULL;
    worker->ending = 1;
    SetEvent(worker->wake);
    WaitForSingleObject(worker->thread, wait);
    CloseHandle(worker->thread);
    LetGo(worker);
}

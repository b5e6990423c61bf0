// Questions to the CAPI library on a worker thread, waited for with a bound.
#include "capi/bounded_question.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Set when a question went unanswered; the library is asked nothing more.
bool Silent = false;

// One question and its answer. The caller and the worker each hold it; whoever lets go last frees it,
// so a worker that answers after the caller has given up writes only into memory of its own.
struct PendingQuestion {
    LONG holders;
    HANDLE answered;                 // set once the worker has answered and let the library go
    CapiInstalledEntry installed;    // the question is CAPI_INSTALLED when this is set,
    CapiGetProfileEntry getProfile;  // else CAPI_GET_PROFILE for `controller`
    DWORD controller;
    DWORD info;
    CapiProfile profile;
    HMODULE library;  // the worker's own reference for this question
};

void LetGo(PendingQuestion* question)
{
    if (InterlockedDecrement(&question->holders) != 0)
        return;
    if (question->answered != NULL)
        CloseHandle(question->answered);
    free(question);
}

// The thread that answers questions, one at a time, until it is told to end. The caller's side and the
// thread each hold it. Starting a thread costs more under some systems than all of a question's other
// work, so one thread serves every question of a call.
struct Worker {
    LONG holders;
    HANDLE wake;                          // auto-reset: a question is waiting, or the worker is to end
    PendingQuestion* volatile question;   // handed over by the caller before it sets `wake`
    volatile LONG ending;
    HANDLE thread;                        // the caller's handle
    HMODULE code;  // the thread's reference to the module with its code; NULL in a program built with it
};

void LetGo(Worker* worker)
{
    if (InterlockedDecrement(&worker->holders) != 0)
        return;
    CloseHandle(worker->wake);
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
        // The library is let go before the answer is announced: a caller that releases it right after
        // the answer really releases it.
        FreeLibrary(question->library);
        SetEvent(question->answered);
        LetGo(question);
    }
    const HMODULE code = worker->code;
    LetGo(worker);
    // Ending the thread from the module's own code would return into it after it may have been unloaded.
    if (code != NULL)
        FreeLibraryAndExitThread(code, 0);
    return 0;
}

// One reference to a loaded module, taken by loading its file again; released on destruction unless
// handed over.
class ModuleReference {
public:
    ModuleReference() : handle_(NULL) {}
    ~ModuleReference()
    {
        if (handle_ != NULL)
            FreeLibrary(handle_);
    }
    // True when the loader handed back the very module `loaded` (and not another file of that name).
    bool Take(HMODULE loaded)
    {
        if (loaded == NULL)
            return false;
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(loaded, path, sizeof path);
        if (length == 0 || length >= sizeof path)
            return false;
        handle_ = LoadLibraryA(path);
        return handle_ == loaded;
    }
    HMODULE Handle() const { return handle_; }
    // The reference is someone else's to drop now.
    void HandOver() { handle_ = NULL; }

private:
    ModuleReference(const ModuleReference&);
    ModuleReference& operator=(const ModuleReference&);
    HMODULE handle_;
};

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
    if (code == NULL || (code != GetModuleHandleA(NULL) && !codeReference.Take(code)))
        return false;
    Worker* worker = static_cast<Worker*>(calloc(1, sizeof(Worker)));
    if (worker == NULL)
        return false;
    worker->wake = CreateEventA(NULL, FALSE, FALSE, NULL);
    worker->code = codeReference.Handle();
    worker->holders = 2;
    DWORD threadId;
    worker->thread = worker->wake != NULL ? CreateThread(NULL, 0, AnswerQuestions, worker, 0, &threadId) : NULL;
    if (worker->thread == NULL) {
        if (worker->wake != NULL)
            CloseHandle(worker->wake);
        free(worker);
        return false;
    }
    codeReference.HandOver();
    CurrentWorker = worker;
    return true;
}

// Tells the worker to end once it is free, and lets it go; waits at most `wait` for its end.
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

// The caller's hold on a question.
class QuestionHold {
public:
    QuestionHold() : question_(static_cast<PendingQuestion*>(calloc(1, sizeof(PendingQuestion))))
    {
        if (question_ == NULL)
            return;
        question_->holders = 1;
        question_->answered = CreateEventA(NULL, TRUE, FALSE, NULL);
    }
    ~QuestionHold()
    {
        if (question_ != NULL)
            LetGo(question_);
    }
    bool Ready() const { return question_ != NULL && question_->answered != NULL; }
    PendingQuestion* operator->() const { return question_; }
    PendingQuestion* Get() const { return question_; }

private:
    QuestionHold(const QuestionHold&);
    QuestionHold& operator=(const QuestionHold&);
    PendingQuestion* question_;
};

// Hands the question to the worker and waits for its answer, at most CapiAnswerTimeout. True when it
// came in time: the answer is then in the question.
bool Ask(const QuestionHold& question, HMODULE library)
{
    if (Silent || !question.Ready())
        return false;
    ModuleReference libraryReference;
    if (!libraryReference.Take(library) || (CurrentWorker == NULL && !StartWorker()))
        return false;
    question->library = libraryReference.Handle();
    question->holders = 2;
    libraryReference.HandOver();
    CurrentWorker->question = question.Get();
    SetEvent(CurrentWorker->wake);
    if (WaitForSingleObject(question->answered, CapiAnswerTimeout) != WAIT_OBJECT_0) {
        // The worker stays inside the library; it ends by itself if it ever gets out.
        Silent = true;
        EndWorker(0);
        return false;
    }
    return true;
}

}  // namespace

bool AskCapiInstalled(HMODULE library, CapiInstalledEntry entry, DWORD* info)
{
    QuestionHold question;
    if (question.Get() == NULL)
        return false;
    question->installed = entry;
    if (!Ask(question, library))
        return false;
    *info = question->info;
    return true;
}

bool AskCapiProfile(HMODULE library, CapiGetProfileEntry entry, DWORD controller, CapiProfile* profile, DWORD* info)
{
    QuestionHold question;
    if (question.Get() == NULL)
        return false;
    question->getProfile = entry;
    question->controller = controller;
    if (!Ask(question, library))
        return false;
    memcpy(profile, &question->profile, sizeof *profile);
    *info = question->info;
    return true;
}

bool CapiHasGoneSilent()
{
    return Silent;
}

void EndCapiQuestions()
{
    // An idle worker ends at once; one still inside the library has been given up already.
    EndWorker(CapiAnswerTimeout);
}

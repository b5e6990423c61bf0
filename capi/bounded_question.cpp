// Questions to the CAPI library on a worker thread, waited for with a bound.
#include "capi/bounded_question.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Milliseconds the questions of the current stretch may still wait for answers.
DWORD WaitLeft = CapiAnswerTimeout;

// Abandoned: the caller gave up while the worker was inside the library; AnsweredLate: the worker has
// got out since, with the answer.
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
    // The caller's binding's reference to the library: the worker drops it once it is out of the library
    // when the caller has given up (and left it to the worker), else the binding does.
    HMODULE library;
};

void LetGo(PendingQuestion* question)
{
    if (InterlockedDecrement(&question->holders) == 0)
        free(question);
}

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

// The worker's reference to the module with its code, taken by loading that module's file again;
// released on destruction unless handed over to the worker.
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
    worker->answered = CreateEventA(NULL, FALSE, FALSE, NULL);
    worker->code = codeReference.Handle();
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
        if (question_ != NULL)
            question_->holders = 1;
    }
    ~QuestionHold()
    {
        if (question_ != NULL)
            LetGo(question_);
    }
    PendingQuestion* operator->() const { return question_; }
    PendingQuestion* Get() const { return question_; }

private:
    QuestionHold(const QuestionHold&);
    QuestionHold& operator=(const QuestionHold&);
    PendingQuestion* question_;
};

LONG StateOf(PendingQuestion* question)
{
    // An interlocked read: the answer the worker wrote before it moved the state is read after it.
    return InterlockedCompareExchange(&question->state, Pending, Pending);
}

// The question last left to the worker inside the library, held until the worker has got it out; while
// it is inside, the library is asked nothing. Its answer counts only for the call that asked it.
PendingQuestion* LeftInside = NULL;
bool LeftInThisCall = false;

bool StillInside()
{
    return LeftInside != NULL && StateOf(LeftInside) != AnsweredLate;
}

void LeaveInside(PendingQuestion* question)
{
    if (LeftInside != NULL)
        LetGo(LeftInside);
    InterlockedIncrement(&question->holders);
    LeftInside = question;
    LeftInThisCall = true;
}

// The wait cursor, as Windows programs show one while they keep the user waiting, from when it is
// shown until the holder goes; then the cursor shown before comes back. It is loaded before a question
// is handed over: loading it needs the system's loader, which a library stuck in loading a DLL of its
// own holds for as long as it is stuck.
class WaitCursor {
public:
    WaitCursor() : shown_(false), before_(NULL)
    {
        // A shared system cursor: loaded once, never destroyed.
        if (Shape == NULL)
            Shape = LoadCursorA(NULL, IDC_WAIT);
    }
    ~WaitCursor()
    {
        if (shown_)
            SetCursor(before_);
    }
    bool Shown() const { return shown_; }
    void Show()
    {
        before_ = SetCursor(Shape);
        shown_ = true;
    }

private:
    WaitCursor(const WaitCursor&);
    WaitCursor& operator=(const WaitCursor&);
    static HCURSOR Shape;
    bool shown_;
    HCURSOR before_;
};
HCURSOR WaitCursor::Shape = NULL;

// An answer that has not come within this many milliseconds keeps the user waiting: the wait cursor
// shows. A CAPI that answers at once never changes the cursor.
const DWORD WaitCursorDelay = 50;

// Waits until `question` is answered, charging the wait to the stretch's WaitLeft; false when that ran
// out first. The event may still carry the signal of an answer the caller took before the worker
// signalled it: only the question's own state says that this question is answered.
bool AwaitAnswer(Worker* worker, PendingQuestion* question, WaitCursor* cursor)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD waited = GetTickCount() - start;
        const DWORD left = waited < WaitLeft ? WaitLeft - waited : 0;
        if (StateOf(question) == Answered) {
            WaitLeft = left;
            return true;
        }
        if (left == 0)
            break;
        const DWORD signalled =
            WaitForSingleObject(worker->answered, cursor->Shown() || left < WaitCursorDelay ? left : WaitCursorDelay);
        if (signalled == WAIT_FAILED)
            break;
        if (signalled == WAIT_TIMEOUT && !cursor->Shown())
            cursor->Show();
    }
    WaitLeft = 0;
    return false;
}

// Hands the question to the worker and waits for its answer within what is left of the stretch's wait.
// True when it came in time: the answer is then in the question. `*library` is the caller's binding's
// reference to the library. A question given up is left to the worker with that reference (*library
// becomes NULL): the worker drops it once it is out of the library. Nothing between the hand-over and
// the caller's return waits for the system's loader, which the library may hold while it is stuck.
bool Ask(const QuestionHold& question, HMODULE* library)
{
    if (StillInside() || WaitLeft == 0 || question.Get() == NULL || *library == NULL ||
        (CurrentWorker == NULL && !StartWorker()))
        return false;
    Worker* worker = CurrentWorker;
    question->holders = 2;
    question->library = *library;
    {
        WaitCursor cursor;
        worker->question = question.Get();
        SetEvent(worker->wake);
        if (AwaitAnswer(worker, question.Get(), &cursor))
            return true;
    }
    // Too late, unless it was answered in the meantime after all: the worker wrote the answer before it
    // moved the state.
    if (InterlockedCompareExchange(&question->state, Abandoned, Pending) != Pending)
        return true;
    // The worker stays inside the library with the binding's reference; it ends by itself once it gets
    // out, with the answer.
    *library = NULL;
    LeaveInside(question.Get());
    EndWorker(0);
    return false;
}

}  // namespace

bool AskCapiInstalled(HMODULE* library, CapiInstalledEntry entry, DWORD* info)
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

bool AskCapiProfile(HMODULE* library, CapiGetProfileEntry entry, DWORD controller, CapiProfile* profile,
                    DWORD* info)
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

bool CapiIsStuck()
{
    return StillInside();
}

bool TakeLateProfile(DWORD* controller, CapiProfile* profile, DWORD* info)
{
    if (LeftInside == NULL || StillInside())
        return false;
    const bool counts = LeftInThisCall && LeftInside->getProfile != NULL;
    if (counts) {
        *controller = LeftInside->controller;
        memcpy(profile, &LeftInside->profile, sizeof *profile);
        *info = LeftInside->info;
    }
    LetGo(LeftInside);
    LeftInside = NULL;
    return counts;
}

void BeginCapiQuestions()
{
    LeftInThisCall = false;
    BeginCapiStretch();
}

void BeginCapiStretch()
{
    WaitLeft = CapiAnswerTimeout;
}

void EndCapiQuestions()
{
    // An idle worker ends at once; one still inside the library has been given up already.
    EndWorker(CapiAnswerTimeout);
    LeftInThisCall = false;
}

// Questions to the CAPI library on worker threads, waited for with a bound.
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
    CapiInstalledEntry installed;    // the question is CAPI_INSTALLED when this is set,
    CapiGetProfileEntry getProfile;  // else CAPI_GET_PROFILE for `controller`
    DWORD controller;
    DWORD info;
    CapiProfile profile;
    HMODULE library;  // the worker's own references, dropped as it ends
    HMODULE code;     // NULL when this code is part of the program itself, which is never unloaded
};

void LetGo(PendingQuestion* question)
{
    if (InterlockedDecrement(&question->holders) == 0)
        free(question);
}

DWORD WINAPI AnswerQuestion(void* parameter)
{
    PendingQuestion* question = static_cast<PendingQuestion*>(parameter);
    if (question->getProfile != NULL)
        question->info = question->getProfile(question->profile.bytes, question->controller);
    else
        question->info = question->installed();
    const HMODULE library = question->library;
    const HMODULE code = question->code;
    LetGo(question);
    FreeLibrary(library);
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
    if (VirtualQuery(reinterpret_cast<const void*>(&AnswerQuestion), &region, sizeof region) == 0)
        return NULL;
    return static_cast<HMODULE>(region.AllocationBase);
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

// Runs the question on a worker and waits for the worker to end, at most CapiAnswerTimeout. True when
// it ended in time: the answer is then in the question.
bool Ask(const QuestionHold& question, HMODULE library)
{
    if (Silent || question.Get() == NULL)
        return false;
    ModuleReference libraryReference, codeReference;
    const HMODULE code = ModuleOfThisCode();
    if (!libraryReference.Take(library) || code == NULL ||
        (code != GetModuleHandleA(NULL) && !codeReference.Take(code)))
        return false;
    question->library = libraryReference.Handle();
    question->code = codeReference.Handle();
    question->holders = 2;
    DWORD threadId;
    const HANDLE worker = CreateThread(NULL, 0, AnswerQuestion, question.Get(), 0, &threadId);
    if (worker == NULL) {
        question->holders = 1;
        return false;
    }
    libraryReference.HandOver();
    codeReference.HandOver();
    // The worker's end, not just its answer: by then it has dropped its references, so a library
    // released by the caller right after is really released.
    const DWORD waited = WaitForSingleObject(worker, CapiAnswerTimeout);
    CloseHandle(worker);
    if (waited != WAIT_OBJECT_0) {
        Silent = true;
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

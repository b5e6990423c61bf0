// Questions to the CAPI library, waited for with a bound.
#include "capi/bounded_question.h"

#include <string.h>

#include "capi/question_worker.h"
#include "common/owner.h"

namespace {

// Milliseconds the questions of the current stretch may still wait for answers.
DWORD WaitLeft = CapiAnswerTimeout;

// The question held inside the library, until the library returns it; its answer counts only for
// the call that asked it.
PendingQuestion* Held = NULL;
bool HeldAskedInThisCall = false;

bool StillHeld()
{
    return Held != NULL && StateOf(Held) != AnsweredLate;
}

void Hold(PendingQuestion* question)
{
    if (Held != NULL)
        LetGo(Held);
    InterlockedIncrement(&question->holders);
    Held = question;
    HeldAskedInThisCall = true;
}

// The caller's hold on a question.
typedef Owner<PendingQuestion*, LetGo> QuestionHold;

// The wait cursor, as Windows programs show one while they keep the user waiting, from when it is
// shown until the holder goes; then the cursor shown before comes back. It is loaded before a question
// is handed over: loading it needs the system's loader, which a library that holds the question while
// it loads a DLL of its own holds too.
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
// out first.
bool AwaitAnswer(PendingQuestion* question, WaitCursor* cursor)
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
            AwaitWorkerSignal(cursor->Shown() || left < WaitCursorDelay ? left : WaitCursorDelay);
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
// reference to the library. An unanswered question is held with that reference (*library becomes
// NULL): the worker releases it once the library returns. Nothing between the hand-over and the
// caller's return waits for the system's loader, which a library holding a question may hold too.
bool Ask(const QuestionHold& question, HMODULE* library)
{
    if (StillHeld() || WaitLeft == 0 || question.Get() == NULL || *library == NULL)
        return false;
    question->library = *library;
    {
        WaitCursor cursor;
        if (!HandOver(question.Get()))
            return false;
        if (AwaitAnswer(question.Get(), &cursor))
            return true;
    }
    // Too late, unless it was answered in the meantime after all: the worker wrote the answer before it
    // moved the state.
    if (InterlockedCompareExchange(&question->state, Abandoned, Pending) != Pending)
        return true;
    // The worker stays inside the library with the binding's reference; it ends by itself once the
    // library returns, with the answer.
    *library = NULL;
    Hold(question.Get());
    EndWorker(0);
    return false;
}

}  // namespace

bool AskCapiInstalled(HMODULE* library, CapiInstalledEntry entry, DWORD* info)
{
    const QuestionHold question(NewQuestion());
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
    const QuestionHold question(NewQuestion());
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

bool CapiHoldsAQuestion()
{
    return StillHeld();
}

bool TakeLateProfile(DWORD* controller, CapiProfile* profile, DWORD* info)
{
    if (Held == NULL || StillHeld())
        return false;
    const bool counts = HeldAskedInThisCall && Held->getProfile != NULL;
    if (counts) {
        *controller = Held->controller;
        memcpy(profile, &Held->profile, sizeof *profile);
        *info = Held->info;
    }
    LetGo(Held);
    Held = NULL;
    return counts;
}

void BeginCapiQuestions()
{
    HeldAskedInThisCall = false;
    BeginCapiStretch();
}

void BeginCapiStretch()
{
    WaitLeft = CapiAnswerTimeout;
}

void EndCapiQuestions()
{
    // An idle worker ends at once; one holding a question was let go already.
    EndWorker(CapiAnswerTimeout);
    HeldAskedInThisCall = false;
}

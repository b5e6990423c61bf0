// Questions to the CAPI library are waited for with a bound: an answer within it changes nothing, a
// question left unanswered stops the questions until its answer comes. The CAPI test double answers
// late or not at all while the test holds it. Each suite that makes a question go unanswered runs in a
// process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "capi/capi_library.h"
#include "capi_answers.h"
#include "import_hook.h"
#include "test_support.h"

namespace {

// The cursors the code under test (linked into this program) sets, in order.
std::vector<HCURSOR> CursorsSet;
decltype(&SetCursor) RealSetCursor;
HCURSOR WINAPI RecordCursor(HCURSOR cursor)
{
    CursorsSet.push_back(cursor);
    return RealSetCursor(cursor);
}

// While it waits for an answer that does not come at once, the caller shows the wait cursor, and the
// cursor it showed before comes back; an answer that comes at once leaves the cursor alone.
TEST(CapiSlow, AnswersWithinTheBoundChangeNothing)
{
    CapiDoubleControl capi;
    capi.SetControllers({2, 30});
    capi.State().answerDelay = 1000;
    const HCURSOR arrow = LoadCursorA(NULL, IDC_ARROW);
    SetCursor(arrow);
    CursorsSet.clear();
    {
        const ImportReplacement hook(GetModuleHandleA(NULL), "USER32.dll", "SetCursor",
                                     reinterpret_cast<void*>(&RecordCursor));
        RealSetCursor = reinterpret_cast<decltype(&SetCursor)>(hook.Original());
        ASSERT_NE(RealSetCursor, nullptr);
        {
            CapiLibrary binding;
            uint32_t count = 0;
            ASSERT_TRUE(ControllersReported(&count));
            EXPECT_EQ(count, 2u);
        }
        EXPECT_EQ(BChannelsOrNone(2), 30u);
        capi.State().answerDelay = 0;
        EXPECT_EQ(BChannelsOrNone(1), 2u);
    }
    // The worker let the library go before it gave each answer: it was released with the binding.
    EXPECT_EQ(capi.TakeLog(), "attach installed profile(0) detach attach installed profile(2) detach "
                              "attach installed profile(1) detach");
    EXPECT_FALSE(CapiLibraryLoaded());
    EXPECT_FALSE(CapiHoldsAQuestion());
    const HCURSOR wait = LoadCursorA(NULL, IDC_WAIT);
    EXPECT_EQ(CursorsSet, (std::vector<HCURSOR>{wait, arrow, wait, arrow, wait, arrow, wait, arrow}));
    EXPECT_EQ(GetCursor(), arrow);
}

// The wait cursor shows once an answer keeps the caller waiting more than a glance (50 ms): one that
// comes at once leaves the cursor alone, one 150 ms late shows it (the count asks two questions, and the
// cursor comes back after each).
TEST(CapiSlow, TheWaitCursorShowsOnceAnAnswerKeepsTheCallerWaiting)
{
    CapiDoubleControl capi;
    capi.SetControllers({2});
    const HCURSOR arrow = LoadCursorA(NULL, IDC_ARROW);
    const HCURSOR wait = LoadCursorA(NULL, IDC_WAIT);
    const struct {
        DWORD delay;
        std::vector<HCURSOR> set;
    } cases[] = {{0, {}}, {150, {wait, arrow, wait, arrow}}};
    for (const auto& c : cases) {
        capi.State().answerDelay = c.delay;
        SetCursor(arrow);
        CursorsSet.clear();
        const ImportReplacement hook(GetModuleHandleA(NULL), "USER32.dll", "SetCursor",
                                     reinterpret_cast<void*>(&RecordCursor));
        RealSetCursor = reinterpret_cast<decltype(&SetCursor)>(hook.Original());
        BeginCapiStretch();
        uint32_t count = 0;
        EXPECT_TRUE(KnownBChannelCount(1, &count)) << c.delay << " ms";
        EXPECT_EQ(count, 2u) << c.delay << " ms";
        EXPECT_EQ(CursorsSet, c.set) << c.delay << " ms";
    }
}

struct Unanswered {
    const char* entryPoint;
    volatile uint32_t CapiDoubleState::*hold;
    const char* logUntilStuck;
    uint32_t lateCount;  // what controller 2 counts once the late answer has come and CAPI is gone
};

// The B-channel query while one entry point does not answer; every question while it stays unanswered;
// then the late answer, which counts for the call when it is a count.
void CheckOneUnansweredQuestion(const Unanswered& c)
{
    CapiDoubleControl capi;
    capi.SetControllers({2, 30});
    capi.State().*c.hold = 1;
    const HCURSOR arrow = LoadCursorA(NULL, IDC_ARROW);
    SetCursor(arrow);
    CursorsSet.clear();
    const DWORD start = GetTickCount();
    uint32_t count = 7;
    {
        const ImportReplacement hook(GetModuleHandleA(NULL), "USER32.dll", "SetCursor",
                                     reinterpret_cast<void*>(&RecordCursor));
        RealSetCursor = reinterpret_cast<decltype(&SetCursor)>(hook.Original());
        EXPECT_FALSE(KnownBChannelCount(2, &count)) << c.entryPoint;
    }
    // The cursor is back before the caller goes on to tell that the library does not answer.
    EXPECT_EQ(CursorsSet, (std::vector<HCURSOR>{LoadCursorA(NULL, IDC_WAIT), arrow})) << c.entryPoint;
    EXPECT_EQ(GetCursor(), arrow) << c.entryPoint;
    const DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, CapiAnswerTimeout - 100) << c.entryPoint;
    EXPECT_LT(waited, CapiAnswerTimeout + 1000) << c.entryPoint;
    EXPECT_TRUE(CapiHoldsAQuestion());
    EXPECT_EQ(capi.TakeLog(), c.logUntilStuck);

    // The binding has handed its reference to the worker, which is still inside the library and keeps
    // it loaded.
    EXPECT_EQ(CapiLibrary::Module, nullptr);
    EXPECT_EQ(capi.State().answering, 1u);
    EXPECT_TRUE(CapiLibraryLoaded());

    // Nothing more is asked while it is inside, and nothing waits, though a new stretch begins. Nor is
    // the library loaded again: a library holding a question may hold the system's loader too.
    BeginCapiStretch();
    const DWORD before = GetTickCount();
    {
        CapiLibrary binding;
        EXPECT_EQ(CapiLibrary::Module, nullptr);
        uint32_t controllers = 7;
        EXPECT_FALSE(KnownControllerCount(&controllers));
        EXPECT_EQ(controllers, 7u);
    }
    EXPECT_FALSE(KnownBChannelCount(1, &count));
    EXPECT_LT(GetTickCount() - before, 1000u);
    EXPECT_EQ(capi.TakeLog(), "");

    // Once the late answer is given, the worker ends and the library is released; the library is asked
    // again, and a count it gave late stands when it no longer says it is ready.
    capi.State().*c.hold = 0;
    EXPECT_TRUE(WaitUntilUnloaded("CAPI2032.DLL", 5000));
    EXPECT_EQ(capi.State().answering, 0u);
    EXPECT_EQ(capi.TakeLog(), "detach");
    EXPECT_FALSE(CapiHoldsAQuestion());
    capi.State().installedResult = 0x1009;
    // Controller 1 is asked first: the late count is controller 2's, not that of the next controller asked.
    EXPECT_TRUE(KnownBChannelCount(1, &count)) << c.entryPoint;
    EXPECT_EQ(count, 0u) << c.entryPoint;
    EXPECT_TRUE(KnownBChannelCount(2, &count)) << c.entryPoint;
    EXPECT_EQ(count, c.lateCount) << c.entryPoint;
    EXPECT_EQ(capi.TakeLog(), "attach installed detach attach installed detach");
    capi.State().installedResult = 0;
}

TEST(CapiSilentProfile, NothingIsAskedUntilTheLateAnswer)
{
    CheckOneUnansweredQuestion({"CAPI_GET_PROFILE", &CapiDoubleState::holdProfile, "attach installed profile(2)", 30});
}

// A late answer that carries an error teaches no count: once the library stops answering again, the
// controller's count is not known, rather than 0.
TEST(CapiSilentProfile, ALateErrorTeachesNoCount)
{
    CapiDoubleControl capi;
    capi.SetControllers({2, 30});
    BeginCapiCall();
    capi.State().profileResult = 0x2002;
    capi.State().holdProfile = 1;
    uint32_t count = 7;
    EXPECT_FALSE(KnownBChannelCount(2, &count));
    capi.State().holdProfile = 0;
    for (int waited = 0; CapiHoldsAQuestion() && waited < 5000; waited += 10)
        Sleep(10);
    ASSERT_FALSE(CapiHoldsAQuestion());

    capi.State().profileResult = 0;
    capi.State().holdProfile = 1;
    BeginCapiStretch();
    EXPECT_FALSE(KnownBChannelCount(2, &count));
    EXPECT_EQ(count, 7u);
    capi.State().holdProfile = 0;
    for (int waited = 0; CapiHoldsAQuestion() && waited < 5000; waited += 10)
        Sleep(10);
    EndCapiCall();
}

TEST(CapiSilentInstalled, NothingIsAskedUntilTheLateAnswer)
{
    CheckOneUnansweredQuestion({"CAPI_INSTALLED", &CapiDoubleState::holdInstalled, "attach installed", 0});
}

// The worker's signal that it answered may come after the caller has taken the answer: when the answer
// comes just as the caller gives up, the caller finds it in the question. Hooks on this program's own
// imports (the code under test is linked into it) force that timing: the caller's give-up lets the
// held answer through, and the worker's signal is held back until the next question waits.
namespace stale {

std::atomic<bool> armed(false), signalHeld(false), letSignalGo(false);
CapiDoubleState* capiState = nullptr;
decltype(&SetEvent) realSetEvent = nullptr;
decltype(&SetCursor) realSetCursor = nullptr;

BOOL WINAPI HoldTheWorkersSignal(HANDLE event)
{
    if (armed.exchange(false)) {
        signalHeld = true;
        for (int i = 0; i < 4000 && !letSignalGo; ++i)
            Sleep(5);
    }
    return realSetEvent(event);
}

// The caller puts back the cursor it showed before the wait cursor once its wait has ended, before it
// gives up on the question.
HCURSOR WINAPI AnswerAsTheCallerGivesUp(HCURSOR cursor)
{
    if (cursor != LoadCursorA(NULL, IDC_WAIT) && capiState->holdProfile) {
        armed = true;
        capiState->holdProfile = 0;
        for (int i = 0; i < 4000 && !signalHeld; ++i)
            Sleep(5);
    }
    return realSetCursor(cursor);
}

}  // namespace stale

TEST(CapiStaleSignal, AnAnswerReachesOnlyItsOwnQuestion)
{
    CapiDoubleControl capi;
    capi.SetControllers({2, 30});
    stale::capiState = &capi.State();
    const HMODULE program = GetModuleHandleA(NULL);
    const ImportReplacement setEvent(program, "KERNEL32.dll", "SetEvent",
                                     reinterpret_cast<void*>(&stale::HoldTheWorkersSignal));
    const ImportReplacement setCursor(program, "USER32.dll", "SetCursor",
                                      reinterpret_cast<void*>(&stale::AnswerAsTheCallerGivesUp));
    stale::realSetEvent = reinterpret_cast<decltype(&SetEvent)>(setEvent.Original());
    stale::realSetCursor = reinterpret_cast<decltype(&SetCursor)>(setCursor.Original());
    ASSERT_NE(stale::realSetEvent, nullptr);
    ASSERT_NE(stale::realSetCursor, nullptr);

    capi.State().holdProfile = 1;
    uint32_t count = 0;
    EXPECT_TRUE(KnownBChannelCount(2, &count));
    EXPECT_EQ(count, 30u);
    EXPECT_TRUE(stale::signalHeld);
    EXPECT_FALSE(CapiHoldsAQuestion());

    // The same worker, a new wait: the signal for the first answer arrives while the next question waits.
    BeginCapiStretch();
    std::thread letGo([]() {
        Sleep(300);
        stale::letSignalGo = true;
    });
    EXPECT_TRUE(KnownBChannelCount(1, &count));
    EXPECT_EQ(count, 2u) << "the late signal answered the next question";
    letGo.join();
    EXPECT_EQ(capi.TakeLog(), "attach installed profile(2) detach attach installed profile(1) detach");
}

}  // namespace

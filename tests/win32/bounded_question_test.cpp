// Questions to the CAPI library are waited for with a bound: an answer within it changes nothing, a
// question left unanswered is the last one the process asks. The CAPI test double answers late or not
// at all while the test holds it. Giving up is for the life of the process, so each suite that makes a
// question go unanswered runs in a process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "capi/bounded_question.h"
#include "capi/capi_library.h"
#include "import_hook.h"
#include "test_support.h"

namespace {

TEST(CapiSlow, AnswersWithinTheBoundChangeNothing)
{
    CapiDoubleControl capi;
    capi.SetControllers({2, 30});
    capi.State().answerDelay = 1000;
    {
        CapiLibrary binding;
        uint32_t count = 0;
        ASSERT_TRUE(GetControllerCount(&count));
        EXPECT_EQ(count, 2u);
    }
    EXPECT_EQ(GetBChannelCount(2), 30u);
    // The worker let the library go before it gave each answer: it was released with the binding.
    EXPECT_EQ(capi.TakeLog(), "attach installed profile(0) detach attach installed profile(2) detach");
    EXPECT_FALSE(CapiLibraryLoaded());
    EXPECT_FALSE(CapiHasGoneSilent());
}

struct Unanswered {
    const char* entryPoint;
    volatile uint32_t CapiDoubleState::*hold;
    const char* logUntilSilent;
};

// The B-channel query while one entry point does not answer; then every question that follows.
void CheckOneUnansweredQuestion(const Unanswered& c)
{
    CapiDoubleControl capi;
    capi.SetControllers({2, 30});
    capi.State().*c.hold = 1;
    const DWORD start = GetTickCount();
    EXPECT_EQ(GetBChannelCount(2), 0u) << c.entryPoint;
    const DWORD waited = GetTickCount() - start;
    EXPECT_LT(waited, 2 * CapiAnswerTimeout) << c.entryPoint;
    EXPECT_TRUE(CapiHasGoneSilent());
    EXPECT_EQ(capi.TakeLog(), c.logUntilSilent);

    // The binding has let the library go, but the worker is still inside it and keeps it loaded.
    EXPECT_EQ(CapiLibrary::Module, nullptr);
    EXPECT_EQ(capi.State().answering, 1u);
    EXPECT_TRUE(CapiLibraryLoaded());

    // Nothing more is asked, and nothing waits.
    const DWORD before = GetTickCount();
    {
        CapiLibrary binding;
        ASSERT_NE(CapiLibrary::Module, nullptr);
        EXPECT_FALSE(CapiInstalled());
        uint32_t count = 7;
        EXPECT_FALSE(GetControllerCount(&count));
        EXPECT_EQ(count, 7u);
        CapiProfile profile = {};
        EXPECT_EQ(CapiGetProfile(1, &profile), CapiNotInstalled);
    }
    EXPECT_EQ(GetBChannelCount(1), 0u);
    EXPECT_LT(GetTickCount() - before, CapiAnswerTimeout);
    EXPECT_EQ(capi.TakeLog(), "");

    // Once the late answer is given, the worker ends and the library is released.
    capi.State().*c.hold = 0;
    EXPECT_TRUE(WaitUntilUnloaded("CAPI2032.DLL", 5000));
    EXPECT_EQ(capi.State().answering, 0u);
    EXPECT_EQ(capi.TakeLog(), "detach");
}

TEST(CapiSilentProfile, TheUnansweredQuestionIsTheLastOne)
{
    CheckOneUnansweredQuestion({"CAPI_GET_PROFILE", &CapiDoubleState::holdProfile, "attach installed profile(2)"});
}

TEST(CapiSilentInstalled, TheUnansweredQuestionIsTheLastOne)
{
    CheckOneUnansweredQuestion({"CAPI_INSTALLED", &CapiDoubleState::holdInstalled, "attach installed"});
}

// The worker's signal that it answered may come after the caller has taken the answer: when the answer
// comes just as the caller gives up, the caller finds it in the question. Hooks on this program's own
// imports (the code under test is linked into it) force that timing: the caller's give-up lets the
// held answer through, and the worker's signal is held back until the next question waits.
namespace stale {

std::atomic<bool> armed(false), signalHeld(false), letSignalGo(false);
CapiDoubleState* capiState = nullptr;
decltype(&SetEvent) realSetEvent = nullptr;
decltype(&GetModuleFileNameA) realGetModuleFileNameA = nullptr;

BOOL WINAPI HoldTheWorkersSignal(HANDLE event)
{
    if (armed.exchange(false)) {
        signalHeld = true;
        for (int i = 0; i < 4000 && !letSignalGo; ++i)
            Sleep(5);
    }
    return realSetEvent(event);
}

// The caller names the library only when it gives up on a question (to take a reference for the worker).
DWORD WINAPI AnswerAsTheCallerGivesUp(HMODULE module, LPSTR path, DWORD size)
{
    if (module != NULL && module == GetModuleHandleA("CAPI2032.DLL") && capiState->holdProfile) {
        armed = true;
        capiState->holdProfile = 0;
        for (int i = 0; i < 4000 && !signalHeld; ++i)
            Sleep(5);
    }
    return realGetModuleFileNameA(module, path, size);
}

}  // namespace stale

TEST(CapiStaleSignal, AnAnswerReachesOnlyItsOwnQuestion)
{
    CapiDoubleControl capi;
    capi.SetControllers({2, 30});
    stale::capiState = &capi.State();
    const HMODULE program = GetModuleHandleA(NULL);
    stale::realSetEvent = reinterpret_cast<decltype(&SetEvent)>(
        ReplaceImport(program, "KERNEL32.dll", "SetEvent", reinterpret_cast<void*>(&stale::HoldTheWorkersSignal)));
    stale::realGetModuleFileNameA = reinterpret_cast<decltype(&GetModuleFileNameA)>(ReplaceImport(
        program, "KERNEL32.dll", "GetModuleFileNameA", reinterpret_cast<void*>(&stale::AnswerAsTheCallerGivesUp)));
    ASSERT_NE(stale::realSetEvent, nullptr);
    ASSERT_NE(stale::realGetModuleFileNameA, nullptr);

    capi.State().holdProfile = 1;
    uint32_t count = 0;
    EXPECT_TRUE(KnownBChannelCount(2, &count));
    EXPECT_EQ(count, 30u);
    EXPECT_TRUE(stale::signalHeld);
    EXPECT_FALSE(CapiHasGoneSilent());

    // The same worker, a new wait: the signal for the first answer arrives while the next question waits.
    BeginCapiQuestions();
    std::thread letGo([]() {
        Sleep(300);
        stale::letSignalGo = true;
    });
    EXPECT_TRUE(KnownBChannelCount(1, &count));
    EXPECT_EQ(count, 2u) << "the late signal answered the next question";
    letGo.join();
    EXPECT_EQ(capi.TakeLog(), "attach installed profile(2) detach attach installed profile(1) detach");

    ReplaceImport(program, "KERNEL32.dll", "SetEvent", reinterpret_cast<void*>(stale::realSetEvent));
    ReplaceImport(program, "KERNEL32.dll", "GetModuleFileNameA", reinterpret_cast<void*>(stale::realGetModuleFileNameA));
}

}  // namespace

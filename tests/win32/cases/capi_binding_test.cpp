// The CAPI library binding against real DLL loading: the test double (answers set per test), a double
// without CAPI_GET_PROFILE, a file that is no library, Wine's own CAPI2032.DLL and no library at all.
// Each suite runs in a folder of its own that holds the matching CAPI2032.DLL, if any.
#include <gtest/gtest.h>

#include "capi/capi_library.h"
#include "capi_answers.h"
#include "test_support.h"

namespace {

class CapiDouble : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(CapiLibraryLoaded()) << "an earlier test kept the library loaded";
        capi.SetControllers({2, 30, 1});
    }
    void TearDown() override
    {
        EXPECT_TRUE(watcher.Texts().empty()) << "the library failed to load";
        // Nested bindings leave one reference behind by design; drop it so the next test starts clean.
        while (HMODULE stale = GetModuleHandleA("CAPI2032.DLL"))
            FreeLibrary(stale);
    }
    CapiDoubleControl capi;
    MessageBoxWatcher watcher;
};

TEST_F(CapiDouble, BChannelCountLoadsAsksAndReleasesPerCall)
{
    const struct {
        uint32_t controller;
        uint32_t expected;
        const char* log;
    } cases[] = {
        {1, 2, "attach installed profile(1) detach"},
        {2, 30, "attach installed profile(2) detach"},
        {3, 1, "attach installed profile(3) detach"},
        {4, 0, "attach installed profile(4) detach"},  // no such controller: info 0x2002
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BChannelsOrNone(c.controller), c.expected) << "controller " << c.controller;
        EXPECT_EQ(capi.TakeLog(), c.log) << "controller " << c.controller;
        EXPECT_FALSE(CapiLibraryLoaded());
        EXPECT_EQ(CapiLibrary::Module, nullptr);
    }
}

TEST_F(CapiDouble, ControllerCountIsAskedOnTheHeldBinding)
{
    {
        CapiLibrary binding;
        EXPECT_TRUE(CapiLibraryLoaded());
        EXPECT_NE(CapiLibrary::InstalledEntry, nullptr);
        EXPECT_NE(CapiLibrary::GetProfileEntry, nullptr);
        uint32_t count = 0;
        ASSERT_TRUE(ControllersReported(&count));
        EXPECT_EQ(count, 3u);
        EXPECT_EQ(capi.TakeLog(), "attach installed profile(0)");
        EXPECT_TRUE(CapiLibraryLoaded());
    }
    EXPECT_EQ(capi.TakeLog(), "detach");
    EXPECT_FALSE(CapiLibraryLoaded());
    EXPECT_EQ(CapiLibrary::Module, nullptr);
    EXPECT_EQ(CapiLibrary::GetProfileEntry, nullptr);
}

TEST_F(CapiDouble, FailedQueriesFallBack)
{
    const struct {
        const char* name;
        uint32_t installedResult;
        uint32_t profileResult;
        uint32_t controllers;
        const char* bChannelLog;
    } cases[] = {
        {"CAPI not ready", 0x1009, 0, 3, "attach installed detach"},
        {"profile query refused", 0, 0x1108, 3, "attach installed profile(1) detach"},
        {"no controllers", 0, 0, 0, "attach installed profile(1) detach"},
    };
    for (const auto& c : cases) {
        capi.State().installedResult = c.installedResult;
        capi.State().profileResult = c.profileResult;
        capi.State().controllerCount = c.controllers;
        {
            CapiLibrary binding;
            uint32_t count = 77;
            EXPECT_FALSE(ControllersReported(&count)) << c.name;
            EXPECT_EQ(count, 77u) << c.name;
            // The library answered, with nothing a call could use: the count the call had stands.
            uint32_t known = 5;
            EXPECT_TRUE(KnownControllerCount(&known)) << c.name;
            EXPECT_EQ(known, 5u) << c.name;
        }
        capi.TakeLog();
        EXPECT_EQ(BChannelsOrNone(1), 0u) << c.name;
        EXPECT_EQ(capi.TakeLog(), c.bChannelLog) << c.name;
    }
}

TEST_F(CapiDouble, LargestProfileWordsAreReadWhole)
{
    std::vector<uint16_t> channels(65535, 2);
    channels[65534] = 65535;
    capi.SetControllers(channels);
    CapiLibrary binding;
    uint32_t count = 0;
    ASSERT_TRUE(ControllersReported(&count));
    EXPECT_EQ(count, 65535u);
    EXPECT_EQ(BChannelsOrNone(65535), 65535u);
}

TEST_F(CapiDouble, InnerBindingClearsTheSharedHandle)
{
    CapiLibrary* outer = new CapiLibrary;
    EXPECT_EQ(BChannelsOrNone(2), 30u);
    // The inner binding released its own reference and cleared the shared state...
    EXPECT_EQ(CapiLibrary::Module, nullptr);
    EXPECT_EQ(CapiLibrary::GetProfileEntry, nullptr);
    EXPECT_TRUE(CapiLibraryLoaded());
    // ...so the outer one has nothing left to release and the library stays loaded.
    delete outer;
    EXPECT_TRUE(CapiLibraryLoaded());
    EXPECT_EQ(capi.TakeLog(), "attach installed profile(2)");
}

// Once the library has been released, its old CAPI_INSTALLED address must not be called, even when a
// later binding finds no library file and leaves the shared state as it was. The double is the only
// CAPI2032.DLL on the search path here, so hiding it leaves none to find.
class CapiDoubleAlone : public CapiDouble {};

TEST_F(CapiDoubleAlone, ReleasedEntryPointIsNeverCalled)
{
    { CapiLibrary binding; }
    ASSERT_FALSE(CapiLibraryLoaded());
    ASSERT_NE(CapiLibrary::InstalledEntry, nullptr);  // the stale address the binding must not use

    const std::string library = ExecutableDirectory() + "\\CAPI2032.DLL";
    const std::string hidden = ExecutableDirectory() + "\\CAPI2032.hidden";
    ASSERT_TRUE(MoveFileExA(library.c_str(), hidden.c_str(), MOVEFILE_REPLACE_EXISTING));
    const uint32_t callsBefore = capi.State().installedCalls;
    {
        CapiLibrary binding;
        uint32_t count = 0;
        EXPECT_FALSE(ControllersReported(&count));
    }
    EXPECT_EQ(BChannelsOrNone(1), 0u);
    MoveFileA(hidden.c_str(), library.c_str());
    EXPECT_EQ(capi.State().installedCalls, callsBefore);
    EXPECT_FALSE(CapiLibraryLoaded());
}

TEST(CapiWithoutProfile, ProfileQueriesAnswerNotInstalled)
{
    CapiDoubleControl capi;
    {
        CapiLibrary binding;
        ASSERT_TRUE(CapiLibraryLoaded());
        EXPECT_NE(CapiLibrary::InstalledEntry, nullptr);
        EXPECT_EQ(CapiLibrary::GetProfileEntry, nullptr);
        uint32_t count = 5;
        EXPECT_FALSE(ControllersReported(&count));
        EXPECT_EQ(count, 5u);
    }
    EXPECT_EQ(BChannelsOrNone(1), 0u);
    EXPECT_EQ(capi.TakeLog(), "attach installed detach attach installed detach");
}

TEST(CapiUnloadable, EachBindingReportsTheLoadErrorInAMessageBox)
{
    MessageBoxWatcher watcher;
    {
        CapiLibrary binding;
        EXPECT_EQ(CapiLibrary::Module, nullptr);
        uint32_t count = 0;
        EXPECT_FALSE(ControllersReported(&count));
    }
    ASSERT_EQ(watcher.Texts().size(), 1u);
    EXPECT_EQ(BChannelsOrNone(1), 0u);
    const std::vector<std::string> texts = watcher.Texts();
    ASSERT_EQ(texts.size(), 2u);
    for (const std::string& text : texts) {
        EXPECT_FALSE(text.empty());
        // The system text's insert names the library.
        EXPECT_NE(text.find("CAPI2032.DLL"), std::string::npos) << text;
    }
    EXPECT_FALSE(CapiLibraryLoaded());
}

TEST(CapiBuiltin, PlatformLibraryWithoutCapiFallsBack)
{
    MessageBoxWatcher watcher;
    {
        CapiLibrary binding;
        ASSERT_TRUE(CapiLibraryLoaded()) << "the platform's CAPI2032.DLL was not found";
        uint32_t count = 9;
        EXPECT_FALSE(ControllersReported(&count));
        EXPECT_EQ(count, 9u);
    }
    EXPECT_EQ(BChannelsOrNone(1), 0u);
    EXPECT_EQ(BChannelsOrNone(2), 0u);
    EXPECT_TRUE(watcher.Texts().empty());
}

TEST(CapiAbsent, NoLibraryIsSilentAndFallsBack)
{
    OFSTRUCT found;
    ASSERT_EQ(OpenFile("CAPI2032.DLL", &found, OF_EXIST), HFILE_ERROR) << found.szPathName;
    MessageBoxWatcher watcher;
    {
        CapiLibrary binding;
        EXPECT_EQ(CapiLibrary::Module, nullptr);
        EXPECT_EQ(CapiLibrary::InstalledEntry, nullptr);
        uint32_t count = 1;
        EXPECT_FALSE(ControllersReported(&count));
        EXPECT_EQ(count, 1u);
    }
    for (uint32_t controller = 0; controller <= 3; ++controller)
        EXPECT_EQ(BChannelsOrNone(controller), 0u);
    EXPECT_TRUE(watcher.Texts().empty());
}

}  // namespace

// The call in other surroundings: the Windows version asked, no display, a CAPI2032.DLL that cannot
// be loaded.
#include "entry_fixture.h"

namespace {

TEST_F(Entry, RunsOnTheWindowsVersionAsked)
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    const char* expected = getenv("KESTIN_EXPECT_WINDOWS_VERSION");
    if (expected == nullptr)
        GTEST_SKIP() << "no particular version asked";
    EXPECT_EQ(std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion), expected);
}

// The whole call without an X display: the dialog cannot be created, so nothing is saved.
TEST(EntryWithoutDisplay, CannotShowTheDialogAndSavesNothing)
{
    ASSERT_EQ(getenv("DISPLAY"), nullptr);
    CapiDoubleControl capi;
    const std::string keyPath = ServicesKey + "Kd" + ProcessTag() + "\\Parameters";
    const ValueMap stored = {{"CntrlNr", Dword(1)}, {"MSNs", Text(REG_MULTI_SZ, Multi("1\0\0", 3))}};
    DeleteKeyTree(ServicesKey + "Kd" + ProcessTag());
    WriteValues(keyPath, stored);
    HMODULE module = LoadLibraryA("kestinwanpe.dll");
    ASSERT_NE(module, nullptr);
    PropertiesDialogEntry entry = TakeEntry(module);
    std::string path = keyPath;
    LPSTR argv[] = {&path[0]};
    LPSTR result = nullptr;
    EXPECT_TRUE(entry(1, argv, &result));
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "CANCEL");
    EXPECT_EQ(ReadValues(keyPath), stored);
    FreeLibrary(module);
    DeleteKeyTree(ServicesKey + "Kd" + ProcessTag());
}

// A CAPI2032.DLL that cannot be loaded: reported while the module loads (under the loader lock) and at
// every binding during the call, which still completes.
TEST(EntryWithUnloadableCapi, ReportsEachLoadErrorAndCompletes)
{
    const std::string keyPath = ServicesKey + "Ku" + ProcessTag() + "\\Parameters";
    DeleteKeyTree(ServicesKey + "Ku" + ProcessTag());
    CreateKeyPath(keyPath);
    MessageBoxWatcher watcher;
    HMODULE module = LoadLibraryA("kestinwanpe.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(watcher.Texts().size(), 1u) << "no report while loading";
    PropertiesDialogEntry entry = TakeEntry(module);

    const DWORD caller = GetCurrentThreadId();
    std::atomic<bool> done(false);
    std::thread driver([&]() {
        while (!done) {
            if (HWND dialog = FindMsnDialog(caller)) {
                WaitUntilDialogIdle(dialog);
                TypeText(dialog, IDC_OUTGOING_MSN1, "5");
                Click(dialog, IDOK);
                return;
            }
            Sleep(10);
        }
    });
    std::string path = keyPath;
    LPSTR argv[] = {&path[0]};
    LPSTR result = nullptr;
    EXPECT_TRUE(entry(1, argv, &result));
    done = true;
    driver.join();
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "");
    // The call's binding, the skip test's query and the save's query.
    EXPECT_EQ(watcher.Texts().size(), 4u);
    EXPECT_EQ(ReadValues(keyPath)["MSNs"], Text(REG_MULTI_SZ, Multi("5;\0\0", 4)));
    FreeLibrary(module);
    DeleteKeyTree(ServicesKey + "Ku" + ProcessTag());
}

}  // namespace

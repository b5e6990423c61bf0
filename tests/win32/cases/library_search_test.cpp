// Where CAPI2032.DLL is looked for, and from where it is never loaded.
#include "entry_fixture.h"

namespace {

// CAPI2032.DLL is loaded only from the program's folder, the system folder or the Windows folder, in
// that order, and by its full path: a copy planted in the current folder, in a folder on PATH or in a
// folder the program added to the loader's search is never loaded, even when no other CAPI library
// exists. The copies record where they were loaded from.
class LibrarySearch : public Entry {
protected:
    void TearDown() override
    {
        Entry::TearDown();
        for (const std::string& copy : planted)
            DeleteFileA(copy.c_str());
    }
    std::vector<std::string> planted;
};

TEST_F(LibrarySearch, OnlyWhereTheSystemKeepsIt)
{
    const std::string program = ExecutableDirectory();
    ASSERT_EQ(GetFileAttributesA((program + "\\CAPI2032.DLL").c_str()), INVALID_FILE_ATTRIBUTES);
    char folder[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(folder, sizeof folder), 0u);
    const std::string system = folder;
    ASSERT_GT(GetWindowsDirectoryA(folder, sizeof folder), 0u);
    const std::string windows = folder;
    const std::string current = program + "\\planted-current";
    const std::string onPath = program + "\\planted-on-path";
    // A folder the program adds to the loader's search (SetDllDirectoryA), which the loader takes before
    // the system folder.
    const std::string dllDirectory = program + "\\planted-dll-directory";
    CreateDirectoryA(current.c_str(), NULL);
    CreateDirectoryA(onPath.c_str(), NULL);
    CreateDirectoryA(dllDirectory.c_str(), NULL);
    const std::string source = program + "\\..\\search-planted\\CAPI2032.DLL";
    char savedPath[32768];
    const DWORD pathLength = GetEnvironmentVariableA("PATH", savedPath, sizeof savedPath);
    ASSERT_TRUE(pathLength > 0 && pathLength < sizeof savedPath);
    char savedCurrent[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(sizeof savedCurrent, savedCurrent), 0u);

    const struct {
        const char* name;
        std::vector<std::string> folders;  // where a copy lies
        std::string loadedFrom;            // the folder of the copy loaded; empty: none
    } cases[] = {
        {"the current folder only", {current}, ""},
        {"a folder on PATH only", {onPath}, ""},
        {"the current folder and PATH", {current, onPath}, ""},
        {"the program's folder", {program}, program},
        {"the system folder", {system}, system},
        {"the Windows folder", {windows}, windows},
        {"the current folder and the program's folder", {current, program}, program},
        {"PATH and the system folder", {onPath, system}, system},
        {"the system and the Windows folder", {system, windows}, system},
        {"all of them", {current, onPath, program, system, windows}, program},
        {"a DLL directory only", {dllDirectory}, ""},
        {"a DLL directory and the system folder", {dllDirectory, system}, system},
    };
    for (const auto& c : cases) {
        for (const std::string& where : c.folders) {
            planted.push_back(where + "\\CAPI2032.DLL");
            ASSERT_TRUE(CopyFileA(source.c_str(), planted.back().c_str(), FALSE)) << c.name << ": " << where;
        }
        capi.SetControllers({2, 2, 2});
        capi.State().loadedFrom[0] = '\0';
        SetCurrentDirectoryA(current.c_str());
        SetEnvironmentVariableA("PATH", (onPath + ";" + savedPath).c_str());
        SetDllDirectoryA(dllDirectory.c_str());

        Load();
        bool listShown = true;
        std::vector<std::string> entries;
        const Outcome outcome = Call([&](HWND dialog) {
            listShown = ControlVisible(dialog, IDC_CONTROLLER_LIST);
            entries = ControllerEntries(dialog);
            Click(dialog, IDCANCEL);
        });
        Unload();
        while (HMODULE stale = GetModuleHandleA("CAPI2032.DLL"))
            FreeLibrary(stale);
        SetCurrentDirectoryA(savedCurrent);
        SetEnvironmentVariableA("PATH", savedPath);
        SetDllDirectoryA(NULL);
        for (const std::string& copy : planted)
            EXPECT_TRUE(DeleteFileA(copy.c_str())) << c.name << ": " << copy;
        planted.clear();

        const std::string expected = c.loadedFrom.empty() ? "" : c.loadedFrom + "\\CAPI2032.DLL";
        EXPECT_EQ(lstrcmpiA(capi.State().loadedFrom, expected.c_str()), 0)
            << c.name << ": loaded '" << capi.State().loadedFrom << "'";
        EXPECT_EQ(outcome.result, "CANCEL") << c.name;
        EXPECT_EQ(listShown, !c.loadedFrom.empty()) << c.name;
        const std::vector<std::string> offered = {"1", "2", "3"};
        EXPECT_EQ(entries, c.loadedFrom.empty() ? std::vector<std::string>() : offered) << c.name;
    }
    RemoveDirectoryA(current.c_str());
    RemoveDirectoryA(onPath.c_str());
    RemoveDirectoryA(dllDirectory.c_str());
}

}  // namespace

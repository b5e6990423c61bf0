// The CAPI 2.0 library binding: load, resolve and release, and the profile queries.
#include "capi/capi_library.h"

#include <string.h>

#include "capi/bounded_question.h"
#include "capi/learned_counts.h"

namespace {

const char CapiLibraryFile[] = "CAPI2032.DLL";
const char LoadErrorCaption[] = "GetLastError";
const char LoadErrorFallbackText[] = "CAPI2032.DLL could not be loaded.";

// Puts "<folder>\CAPI2032.DLL" into `path`; true when that file exists.
bool LibraryIn(const char* folder, size_t folderLength, char (&path)[MAX_PATH])
{
    if (folderLength == 0 || folderLength + 1 + sizeof CapiLibraryFile > sizeof path)
        return false;
    memcpy(path, folder, folderLength);
    size_t at = folderLength;
    if (path[at - 1] != '\\')
        path[at++] = '\\';
    memcpy(path + at, CapiLibraryFile, sizeof CapiLibraryFile);
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The full path of the CAPI library, looked for only where the system keeps it: the folder of the
// running program (the setup's own), the system folder, the Windows folder. Never the current folder
// or the folders on PATH, where whoever can write a file would have it run inside the setup, with the
// administrator's rights.
bool FindCapiLibrary(char (&path)[MAX_PATH])
{
    char folder[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, folder, sizeof folder);
    if (length > 0 && length < sizeof folder) {
        while (length > 0 && folder[length - 1] != '\\')
            --length;
        if (LibraryIn(folder, length, path))
            return true;
    }
    length = GetSystemDirectoryA(folder, sizeof folder);
    if (length > 0 && length < sizeof folder && LibraryIn(folder, length, path))
        return true;
    length = GetWindowsDirectoryA(folder, sizeof folder);
    return length > 0 && length < sizeof folder && LibraryIn(folder, length, path);
}

// GetProcAddress returns a generic pointer; going through void(*)() keeps -Wcast-function-type quiet.
template <typename Entry>
Entry ResolveEntry(HMODULE module, const char* name)
{
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)(void)>(GetProcAddress(module, name)));
}

void ShowLoadError(DWORD error)
{
    // System messages such as "%1 is not a valid Win32 application." carry inserts; each insert gets
    // the library's name, so the text never reads past an argument list.
    DWORD_PTR inserts[9];
    for (int i = 0; i < 9; ++i)
        inserts[i] = reinterpret_cast<DWORD_PTR>(CapiLibraryFile);
    char* text = NULL;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                   GetModuleHandleA(NULL), error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                   reinterpret_cast<char*>(&text), 0, reinterpret_cast<va_list*>(inserts));
    MessageBoxA(NULL, text ? text : LoadErrorFallbackText, LoadErrorCaption, MB_OK | MB_ICONINFORMATION);
    if (text)
        LocalFree(text);
}

uint32_t ProfileWord(const CapiProfile& profile, size_t index)
{
    return profile.bytes[2 * index] | (static_cast<uint32_t>(profile.bytes[2 * index + 1]) << 8);
}

// The B-channel counts the controllers reported during the current call.
LearnedCounts Learned;

// A question either got a reply (which may be "no library" or an error) or none at all.
enum Reply { Replied, NoReply };

Reply AskInstalled(bool* ready)
{
    *ready = false;
    // An entry point of a library that has since been released must never be called.
    if (CapiLibrary::Module == NULL || CapiLibrary::InstalledEntry == NULL)
        return Replied;
    DWORD info;
    if (!AskCapiInstalled(&CapiLibrary::Module, CapiLibrary::InstalledEntry, &info))
        return NoReply;
    *ready = info == 0;
    return Replied;
}

Reply AskProfile(DWORD controller, CapiProfile* profile, DWORD* info)
{
    *info = CapiNotInstalled;
    if (CapiLibrary::Module == NULL || CapiLibrary::GetProfileEntry == NULL)
        return Replied;
    return AskCapiProfile(&CapiLibrary::Module, CapiLibrary::GetProfileEntry, controller, profile, info) ? Replied
                                                                                                          : NoReply;
}

// CAPI_INSTALLED, then, when CAPI is ready, CAPI_GET_PROFILE for `controller`; *got says whether a
// profile came (info value 0).
Reply AskForProfile(DWORD controller, CapiProfile* profile, bool* got)
{
    memset(profile, 0, sizeof *profile);
    *got = false;
    // A library still holding a question is asked nothing: it has not replied. (Its binding's reference
    // went to the worker, so the binding would otherwise look like no library at all.)
    if (CapiHoldsAQuestion())
        return NoReply;
    bool ready;
    DWORD info = CapiNotInstalled;
    Reply reply = AskInstalled(&ready);
    if (reply == Replied && ready)
        reply = AskProfile(controller, profile, &info);
    *got = reply == Replied && ready && info == 0;
    return reply;
}

}  // namespace

HMODULE CapiLibrary::Module = NULL;
CapiInstalledEntry CapiLibrary::InstalledEntry = NULL;
CapiGetProfileEntry CapiLibrary::GetProfileEntry = NULL;

CapiLibrary::CapiLibrary()
{
    // A library still holding a question may be holding the system's loader too: naming or loading a
    // module would wait for it. Nothing is asked of it meanwhile anyway.
    char path[MAX_PATH];
    if (CapiHoldsAQuestion() || !FindCapiLibrary(path))
        return;

    // By its full path, so that the loader's own search (which looks in the current folder and PATH
    // too) never runs.
    Module = LoadLibraryA(path);
    if (Module != NULL) {
        InstalledEntry = ResolveEntry<CapiInstalledEntry>(Module, "CAPI_INSTALLED");
        GetProfileEntry = ResolveEntry<CapiGetProfileEntry>(Module, "CAPI_GET_PROFILE");
    } else {
        ShowLoadError(GetLastError());
        Module = NULL;
    }
}

CapiLibrary::~CapiLibrary()
{
    if (Module == NULL)
        return;
    GetProfileEntry = NULL;
    FreeLibrary(Module);
    Module = NULL;
}

bool KnownControllerCount(uint32_t* count)
{
    CapiProfile profile;
    bool got;
    if (AskForProfile(0, &profile, &got) == NoReply)
        return false;
    if (got && ProfileWord(profile, 0) > 0)
        *count = ProfileWord(profile, 0);
    return true;
}

bool KnownBChannelCount(uint32_t controller, uint32_t* count)
{
    // A count the library gave after the call had stopped waiting for it counts too.
    DWORD lateController, lateInfo;
    CapiProfile profile;
    if (TakeLateProfile(&lateController, &profile, &lateInfo) && lateController > 0 && lateInfo == 0)
        LearnCount(&Learned, lateController, ProfileWord(profile, 1));

    CapiLibrary binding;
    bool got;
    const Reply reply = AskForProfile(controller, &profile, &got);
    if (got) {
        *count = ProfileWord(profile, 1);
        // Memory too short to keep it only means a later failed question finds nothing learned.
        LearnCount(&Learned, controller, *count);
        return true;
    }
    if (LookUpCount(&Learned, controller, count))
        return true;
    if (reply == NoReply)
        return false;
    *count = 0;
    return true;
}

void BeginCapiCall()
{
    ForgetCounts(&Learned);
    BeginCapiQuestions();
}

void EndCapiCall()
{
    EndCapiQuestions();
    ForgetCounts(&Learned);
}

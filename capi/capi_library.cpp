// The CAPI 2.0 library binding: load, resolve and release, and the profile queries.
#include "capi/capi_library.h"

#include <string.h>

#include "capi/bounded_question.h"

namespace {

const char CapiLibraryFile[] = "CAPI2032.DLL";
const char LoadErrorCaption[] = "GetLastError";
const char LoadErrorFallbackText[] = "CAPI2032.DLL could not be loaded.";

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

}  // namespace

HMODULE CapiLibrary::Module = NULL;
CapiInstalledEntry CapiLibrary::InstalledEntry = NULL;
CapiGetProfileEntry CapiLibrary::GetProfileEntry = NULL;

CapiLibrary::CapiLibrary()
{
    OFSTRUCT found;
    if (OpenFile(CapiLibraryFile, &found, OF_EXIST) == HFILE_ERROR)
        return;

    Module = LoadLibraryA(CapiLibraryFile);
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

bool CapiInstalled()
{
    // An entry point of a library that has since been released must never be called.
    if (CapiLibrary::Module == NULL || CapiLibrary::InstalledEntry == NULL)
        return false;
    DWORD info;
    return AskCapiInstalled(CapiLibrary::Module, CapiLibrary::InstalledEntry, &info) && info == 0;
}

DWORD CapiGetProfile(DWORD controller, CapiProfile* profile)
{
    if (CapiLibrary::GetProfileEntry == NULL)
        return CapiNotInstalled;
    DWORD info;
    if (!AskCapiProfile(CapiLibrary::Module, CapiLibrary::GetProfileEntry, controller, profile, &info))
        return CapiNotInstalled;
    return info;
}

bool GetControllerCount(uint32_t* count)
{
    CapiProfile profile;
    memset(&profile, 0, sizeof profile);
    if (!CapiInstalled() || CapiGetProfile(0, &profile) != 0)
        return false;
    const uint32_t controllers = ProfileWord(profile, 0);
    if (controllers == 0)
        return false;
    *count = controllers;
    return true;
}

uint32_t GetBChannelCount(uint32_t controller)
{
    CapiProfile profile;
    memset(&profile, 0, sizeof profile);
    CapiLibrary binding;
    if (!CapiInstalled() || CapiGetProfile(controller, &profile) != 0)
        return 0;
    return ProfileWord(profile, 1);
}

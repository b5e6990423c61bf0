// Does what the driver's setup does with kestinwanpe.dll: loads it, takes PropertiesDialog and calls it
// with the adapter's parameters key path; then prints what it returned.
//   kestin_setup_host.exe [--dll PATH] [--argc N] KEY_PATH
// --argc passes another argument count (the key path, then empty strings), to try the entry's check.
// Exit status: 0 for the result "", 1 for "CANCEL", 2 for FALSE or a DLL that cannot be used.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "entry/properties_dialog.h"

static int Usage()
{
    fprintf(stderr, "usage: kestin_setup_host [--dll PATH] [--argc N] KEY_PATH\n");
    return 2;
}

int main(int argc, char** argv)
{
    const char* dllPath = "kestinwanpe.dll";
    DWORD argumentCount = 1;
    const char* keyPath = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--dll") == 0 && i + 1 < argc)
            dllPath = argv[++i];
        else if (strcmp(argv[i], "--argc") == 0 && i + 1 < argc)
            argumentCount = strtoul(argv[++i], NULL, 10);
        else if (keyPath == NULL && argv[i][0] != '-')
            keyPath = argv[i];
        else
            return Usage();
    }
    if (keyPath == NULL || argumentCount > 16)
        return Usage();

    HMODULE library = LoadLibraryA(dllPath);
    if (library == NULL) {
        printf("cannot load %s (error %lu)\n", dllPath, GetLastError());
        return 2;
    }
    PropertiesDialogEntry entry =
        reinterpret_cast<PropertiesDialogEntry>(reinterpret_cast<void (*)(void)>(GetProcAddress(library, "PropertiesDialog")));
    if (entry == NULL) {
        printf("%s has no PropertiesDialog export\n", dllPath);
        FreeLibrary(library);
        return 2;
    }

    char empty[] = "";
    LPSTR arguments[16] = {const_cast<LPSTR>(keyPath)};
    for (DWORD i = 1; i < argumentCount; ++i)
        arguments[i] = empty;
    LPSTR result = NULL;
    const BOOL returned = entry(argumentCount, arguments, &result);
    printf("PropertiesDialog(%lu, \"%s\") returned %s\n", static_cast<unsigned long>(argumentCount), keyPath,
           returned ? "TRUE" : "FALSE");
    int status = 2;
    if (returned && result != NULL) {
        printf("result text: \"%s\"\n", result);
        status = strcmp(result, "") == 0 ? 0 : strcmp(result, "CANCEL") == 0 ? 1 : 2;
    }
    FreeLibrary(library);
    return status;
}

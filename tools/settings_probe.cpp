// Loads an adapter's parameters key, shows what was read and what CAPI reports, and saves it back:
// kestin_settings_probe.exe <parameters key path under HKEY_LOCAL_MACHINE>
#include <windows.h>

#include <stdio.h>

#include "capi/capi_library.h"
#include "settings/adapter_settings.h"
#include "settings/parameters_key.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: kestin_settings_probe <parameters key path>\n");
        return 2;
    }
    const char* keyPath = argv[1];
    // Empties the MSN slots before loading, so any slot that LoadParameters does not set starts
    // out empty.
    ClearMsnSlots(&AdapterSettings);
    const bool loaded = LoadParameters(keyPath);
    {
        // binding lives only for this block; ControllerCount is overwritten only when
        // GetControllerCount succeeds, otherwise the value from the key stays.
        CapiLibrary binding;
        uint32_t count;
        if (GetControllerCount(&count))
            AdapterSettings.ControllerCount = count;
    }
    printf("loaded MSNs list: %s\n", loaded ? "yes" : "no");
    printf("controllers: %lu, selected: %lu with %lu B channels\n",
           static_cast<unsigned long>(AdapterSettings.ControllerCount),
           static_cast<unsigned long>(AdapterSettings.ControllerNumber),
           static_cast<unsigned long>(GetBChannelCount(AdapterSettings.ControllerNumber)));
    // Slot order alternates outgoing and incoming per MSN; the loop indexes these four names, so
    // MsnSlotCount must not exceed four.
    const char* names[] = {"outgoing MSN 1", "incoming MSN 1", "outgoing MSN 2", "incoming MSN 2"};
    for (size_t slot = 0; slot < MsnSlotCount; ++slot)
        printf("%s: '%s'\n", names[slot], AdapterSettings.MsnSlots[slot]);
    // Saves to the same key it read; the exit status stays 0 whatever loading or saving did.
    printf("saved: %s\n", SaveParameters(keyPath) ? "yes" : "no");
    return 0;
}

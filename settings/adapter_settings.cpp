// The one settings record of the module, with its load-time values.
#include "settings/adapter_settings.h"

#include <string.h>

AdapterSettingsRecord AdapterSettings = {{{0}}, 1, 1};

void ClearMsnSlots(AdapterSettingsRecord* settings)
{
    memset(settings->MsnSlots, 0, sizeof settings->MsnSlots);
}

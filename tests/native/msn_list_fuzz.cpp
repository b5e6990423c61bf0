// Fuzzes the MSNs value parser: whatever is stored, every slot ends NUL-terminated inside its 100 bytes
// and holds MSN characters only, and formatting the slots then parsing the result gives them back.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "settings/msn_list.h"

namespace {

void CheckSlots(const AdapterSettingsRecord& settings)
{
    for (size_t s = 0; s < MsnSlotCount; ++s) {
        const void* end = memchr(settings.MsnSlots[s], '\0', MsnSlotSize);
        if (end == NULL)
            abort();
        for (const char* c = settings.MsnSlots[s]; c != end; ++c) {
            if (!IsMsnCharacter(static_cast<unsigned char>(*c)))
                abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so that ASan sees any read past the value.
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size ? size : 1));
    memcpy(bytes, data, size);

    AdapterSettingsRecord parsed;
    memset(&parsed, 0, sizeof parsed);
    ParseMsnList(bytes, size, &parsed);
    free(bytes);
    CheckSlots(parsed);

    unsigned char formatted[MsnListBufferSize];
    const size_t length = FormatMsnList(&parsed, formatted);
    if (length > 401)
        abort();
    AdapterSettingsRecord reparsed;
    memset(&reparsed, 0, sizeof reparsed);
    ParseMsnList(formatted, length, &reparsed);
    if (memcmp(parsed.MsnSlots, reparsed.MsnSlots, sizeof parsed.MsnSlots) != 0)
        abort();
    return 0;
}

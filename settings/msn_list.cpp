// Parsing, filtering and formatting of the MSNs value; see msn_list.h for the byte layout.
#include "settings/msn_list.h"

#include <string.h>

#include "settings/bounded_text.h"

bool IsMsnCharacter(unsigned char c)
{
    return c == '+' || (c >= '0' && c <= '9') || c == 'M' || c == 'm';
}

void ParseMsnList(const unsigned char* bytes, size_t length, AdapterSettingsRecord* settings)
{
    char (*slots)[MsnSlotSize] = settings->MsnSlots;
    size_t slot = 0;
    size_t position = 0;
    bool skippingRestOfString1 = false;

    for (size_t i = 0; i < length && slot < MsnSlotCount; ++i) {
        const unsigned char c = bytes[i];
        if (skippingRestOfString1) {
            // A second semicolon in string 1: everything up to its NUL is ignored.
            if (c == '\0') {
                skippingRestOfString1 = false;
                slot = OutgoingMsn2;
                position = 0;
            }
            continue;
        }
        if (c == '\0') {
            slots[slot][position] = '\0';
            position = 0;
            if (slot == OutgoingMsn1 || slot == OutgoingMsn2) {
                // No semicolon: the incoming MSN equals the outgoing one.
                memcpy(slots[slot + 1], slots[slot], MsnSlotSize);
                slot += 2;
            } else {
                slot += 1;
            }
        } else if (IsMsnCharacter(c)) {
            if (position < MsnSlotMaxLength)
                slots[slot][position++] = static_cast<char>(c);
        } else if (c == ';') {
            slots[slot][position] = '\0';
            if (slot == OutgoingMsn1 || slot == OutgoingMsn2) {
                slot += 1;
                position = 0;
            } else if (slot == IncomingMsn1) {
                skippingRestOfString1 = true;
            } else {
                break;
            }
        }
    }
    // A value cut short ends the slot being filled where it stopped.
    if (slot < MsnSlotCount && !skippingRestOfString1)
        slots[slot][position] = '\0';
}

void FilterMsn(char* slot)
{
    size_t kept = 0;
    for (size_t i = 0; i < MsnSlotMaxLength && slot[i] != '\0'; ++i) {
        if (IsMsnCharacter(static_cast<unsigned char>(slot[i])))
            slot[kept++] = slot[i];
    }
    slot[kept] = '\0';
}

namespace {

size_t AppendSlot(unsigned char* buffer, size_t n, const char* slot)
{
    const size_t length = BoundedLength(slot, MsnSlotMaxLength);
    memcpy(buffer + n, slot, length);
    return n + length;
}

bool SlotsEqual(const char* a, const char* b)
{
    return strncmp(a, b, MsnSlotMaxLength) == 0;
}

}  // namespace

size_t FormatMsnList(const AdapterSettingsRecord* settings, unsigned char buffer[MsnListBufferSize])
{
    const char (*slots)[MsnSlotSize] = settings->MsnSlots;
    size_t n = 0;

    // String 1 is never empty: an empty incoming MSN still gets its semicolon.
    n = AppendSlot(buffer, n, slots[OutgoingMsn1]);
    if (slots[IncomingMsn1][0] == '\0') {
        buffer[n++] = ';';
    } else if (!SlotsEqual(slots[IncomingMsn1], slots[OutgoingMsn1])) {
        buffer[n++] = ';';
        n = AppendSlot(buffer, n, slots[IncomingMsn1]);
    }
    buffer[n++] = '\0';

    // String 2 is left out when both of its MSNs are empty.
    if (!SlotsEqual(slots[OutgoingMsn2], slots[IncomingMsn2])) {
        n = AppendSlot(buffer, n, slots[OutgoingMsn2]);
        buffer[n++] = ';';
        n = AppendSlot(buffer, n, slots[IncomingMsn2]);
        buffer[n++] = '\0';
    } else if (slots[OutgoingMsn2][0] != '\0') {
        n = AppendSlot(buffer, n, slots[OutgoingMsn2]);
        buffer[n++] = '\0';
    }
    buffer[n++] = '\0';

    if (n == 3 && buffer[0] == ';') {
        buffer[0] = '\0';
        n = 1;
    }
    return n;
}

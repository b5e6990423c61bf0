// The module-wide settings record: the four MSN slots and the controller numbers.
#ifndef KESTINWANPE_SETTINGS_ADAPTER_SETTINGS_H
#define KESTINWANPE_SETTINGS_ADAPTER_SETTINGS_H

#include <stddef.h>
#include <stdint.h>

// Slot indexes, in the order the slots lie in the record.
enum MsnSlotIndex {
    OutgoingMsn1 = 0,
    IncomingMsn1 = 1,
    OutgoingMsn2 = 2,
    IncomingMsn2 = 3,
    MsnSlotCount = 4
};

// Each slot holds a NUL-terminated ANSI string of at most 99 characters.
const size_t MsnSlotSize = 100;
const size_t MsnSlotMaxLength = MsnSlotSize - 1;

struct AdapterSettingsRecord {
    char MsnSlots[MsnSlotCount][MsnSlotSize];
    uint32_t ControllerCount;   // installed CAPI controllers; replaced only by a successful query
    uint32_t ControllerNumber;  // selected controller, counted from 1
};

extern AdapterSettingsRecord AdapterSettings;

// Empties all four slots (the numbers live as long as the module).
void ClearMsnSlots(AdapterSettingsRecord* settings);

#endif

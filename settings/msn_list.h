// The MSNs value of the parameters key (REG_MULTI_SZ) and the four slots it carries.
//
// Byte layout: string 1 describes B channel 1, string 2 B channel 2, each NUL-terminated, and one more
// NUL closes the list. A string is either "<out>" (the incoming MSN equals the outgoing one) or
// "<out>;<in>", where either part may be empty. String 1 is never written empty (";" stands for a
// channel without MSNs); string 2 is left out when both its MSNs are empty; four empty slots are stored
// as the single byte NUL. MSN characters are '+', '0'-'9', 'M' and 'm'; every other byte is dropped.
#ifndef KESTINWANPE_SETTINGS_MSN_LIST_H
#define KESTINWANPE_SETTINGS_MSN_LIST_H

#include <stddef.h>

#include "settings/adapter_settings.h"

// Size of the work buffer FormatMsnList writes into; the longest value is 401 bytes.
const size_t MsnListBufferSize = 408;

bool IsMsnCharacter(unsigned char c);

// Fills the four slots (which must be empty on entry) from `length` bytes of a stored value.
// Reads nothing past `length`; never writes past a slot.
void ParseMsnList(const unsigned char* bytes, size_t length, AdapterSettingsRecord* settings);

// Drops every non-MSN character of one slot in place, keeping the order of the rest.
void FilterMsn(char* slot);

// Writes the stored form of the four (filtered) slots into `buffer` and returns its length in bytes.
size_t FormatMsnList(const AdapterSettingsRecord* settings, unsigned char buffer[MsnListBufferSize]);

#endif

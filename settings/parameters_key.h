// Loading and saving the adapter's settings in its parameters key (under HKEY_LOCAL_MACHINE), and the
// adapter's TAPI device entry that saving keeps in step.
//
// Values of the parameters key: CntrlNr (REG_DWORD, the selected controller), MSNs (REG_MULTI_SZ, see
// msn_list.h), WanEndPoints (REG_DWORD), NetworkNumber (REG_SZ, read only). Values of the TAPI device key
// (see tapi_key.h): Address (REG_MULTI_SZ) and Media Type (REG_SZ "ISDN").
#ifndef KESTINWANPE_SETTINGS_PARAMETERS_KEY_H
#define KESTINWANPE_SETTINGS_PARAMETERS_KEY_H

#include <windows.h>

// True when the value exists, whatever its type.
bool RegistryValueExists(HKEY key, const char* name);

// The value's data in a buffer of exactly its size (a zero-length value gives a buffer too), with its
// type and size; NULL when it is missing or cannot be read. Free the buffer with FreeRegistryValue.
unsigned char* ReadRegistryValue(HKEY key, const char* name, DWORD* type, DWORD* size);
void FreeRegistryValue(unsigned char* data);

// Reads CntrlNr and MSNs into AdapterSettings; true when an MSNs list was found and parsed. A key path
// that is empty or only backslashes names no key: nothing is read (and nothing written by the save).
bool LoadParameters(const char* keyPath);

// Writes AdapterSettings back, with the end-point count and the TAPI device entry; true when MSNs was
// written (or, for a primary-rate controller, removed). *keyError is ERROR_SUCCESS when the parameters
// key was opened for writing; otherwise it says why not, and nothing was written.
bool SaveParameters(const char* keyPath, LONG* keyError);

#endif

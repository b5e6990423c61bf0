// Loading and saving the adapter's settings in its parameters key (under HKEY_LOCAL_MACHINE), and the
// adapter's TAPI device entry that saving keeps in step.
//
// Values of the parameters key: CntrlNr (REG_DWORD, the selected controller), MSNs (REG_MULTI_SZ, see
// msn_list.h), WanEndPoints (REG_DWORD), NetworkNumber (REG_SZ, read only). Values of the TAPI device key
// (see tapi_key.h): Address (REG_MULTI_SZ) and Media Type (REG_SZ "ISDN").
//
// Only ERROR_FILE_NOT_FOUND means that a key or value is not there; any other error means it could not
// be read, and nothing is decided from it. Out of memory is such an error too.
#ifndef KESTINWANPE_SETTINGS_PARAMETERS_KEY_H
#define KESTINWANPE_SETTINGS_PARAMETERS_KEY_H

#include <windows.h>

#include <stdint.h>

// A key the settings live in, and a value of it (none: the key itself).
enum SettingsKey { InParametersKey, InTapiDeviceList, InTapiDeviceKey };
struct SettingsPlace {
    SettingsKey key;
    const char* value;
};

// What failed, where, and the system's error code.
enum SettingsStep {
    NothingFailed,
    OpeningForReading,
    OpeningForWriting,
    ReadingValue,
    WritingValue,
    DeletingValue,
    CreatingKey
};
struct SettingsFailure {
    SettingsStep step;
    SettingsPlace place;
    LONG error;
};

// What a save that failed part-way could not put back as it was (at most one entry per change a save
// makes: CntrlNr, WanEndPoints, MSNs, Address, Media Type, and the two TAPI keys it may create).
const size_t MaxSettingsChanges = 7;
struct SaveReport {
    SettingsFailure failure;
    SettingsPlace unrestored[MaxSettingsChanges];
    size_t unrestoredCount;
};

// Reads CntrlNr and MSNs into AdapterSettings. A key that is not there, or a key path that is empty or
// only backslashes (it names no key), holds nothing: nothing is read. When the key or a value cannot be
// read, `failure` says which and AdapterSettings is left as it was; otherwise its step is NothingFailed.
void LoadParameters(const char* keyPath, SettingsFailure* failure);

// Writes AdapterSettings back, with the end points of a controller of `bChannels` B channels (the count
// the administrator's choice was confirmed with; more than 2: primary rate) and the TAPI device entry:
// all of it, or, when anything cannot be read or written, nothing. True when everything was saved.
// Otherwise the report says what failed; what the save had changed until then is put back, and whatever
// could not be put back is listed there.
bool SaveParameters(const char* keyPath, uint32_t bChannels, SaveReport* report);

#endif

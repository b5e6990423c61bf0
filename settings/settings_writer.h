// The save's changes to the registry, each remembered once it is made, so that a save that fails
// part-way can put back exactly what it had changed, and nothing else.
#ifndef KESTINWANPE_SETTINGS_SETTINGS_WRITER_H
#define KESTINWANPE_SETTINGS_SETTINGS_WRITER_H

#include <windows.h>

#include "settings/parameters_key.h"
#include "settings/registry_value.h"

// Records a failure in `failure`; false, so that a caller can return it.
bool Failed(SettingsFailure* failure, SettingsStep step, SettingsKey key, const char* value, LONG error);

// Reads `prior` (the value `name` of `key`, which lies in `where`) before the save changes it; false, with
// the report filled, when it cannot be read.
bool ReadPrior(HKEY key, SettingsKey where, const char* name, PriorValue* prior, SaveReport* report);

// The values and keys it is given must outlive it.
class SettingsWriter {
public:
    explicit SettingsWriter(SaveReport* report) : report_(report), count_(0) {}

    // Writes the value of `place` in `key`, which held `prior` before (NULL: a value of a key this save
    // created, which goes with the key).
    bool Write(HKEY key, SettingsPlace place, const PriorValue* prior, DWORD type, const void* data, DWORD size);
    bool Delete(HKEY key, SettingsPlace place, const PriorValue& prior);
    // Opens or creates the key `name` below `parent`, whose path under HKEY_LOCAL_MACHINE is `path`. A key
    // it creates is deleted again by Undo.
    bool OpenOrCreate(HKEY parent, const char* name, const char* path, SettingsKey which, RegistryKey* key,
                      bool* created);
    // Puts back every change made so far, the latest first; what cannot be put back is listed in the
    // report. A change that failed changed nothing, and is not put back.
    void Undo();

private:
    SettingsWriter(const SettingsWriter&);
    SettingsWriter& operator=(const SettingsWriter&);
    struct Change {
        HKEY key;
        SettingsPlace place;
        const PriorValue* prior;
        const char* createdPath;
    };
    void Remember(HKEY key, SettingsPlace place, const PriorValue* prior, const char* createdPath);
    SaveReport* report_;
    Change changes_[MaxSettingsChanges];
    size_t count_;
};

#endif

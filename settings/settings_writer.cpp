// The save's changes and their undo.
#include "settings/settings_writer.h"

// Every field of the failure is overwritten, so a report says only the latest failure; `value` is
// NULL when the failure concerns the key itself.
bool Failed(SettingsFailure* failure, SettingsStep step, SettingsKey key, const char* value, LONG error)
{
    failure->step = step;
    failure->place.key = key;
    failure->place.value = value;
    failure->error = error;
    return false;
}

bool ReadPrior(HKEY key, SettingsKey where, const char* name, PriorValue* prior, SaveReport* report)
{
    const LONG error = prior->Read(key, name);
    // PriorValue::Read answers ERROR_SUCCESS for a value that is not there, so only an unreadable
    // value stops the save; the short-circuit calls Failed only then.
    return error == ERROR_SUCCESS || Failed(&report->failure, ReadingValue, where, name, error);
}

bool SettingsWriter::Write(HKEY key, SettingsPlace place, const PriorValue* prior, DWORD type, const void* data,
                           DWORD size)
{
    const LONG error = RegSetValueExA(key, place.value, 0, type, static_cast<const BYTE*>(data), size);
    if (error != ERROR_SUCCESS)
        return Failed(&report_->failure, WritingValue, place.key, place.value, error);
    // With `prior` NULL, Remember records nothing: the value goes away with the key this save
    // created, whose own entry Undo deletes.
    Remember(key, place, prior, NULL);
    return true;
}

bool SettingsWriter::Delete(HKEY key, SettingsPlace place, const PriorValue& prior)
{
    const LONG error = RegDeleteValueA(key, place.value);
    // A value already absent is the state the delete wants, so it counts as done and its prior is
    // still remembered for Undo.
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
        return Failed(&report_->failure, DeletingValue, place.key, place.value, error);
    Remember(key, place, &prior, NULL);
    return true;
}

bool SettingsWriter::OpenOrCreate(HKEY parent, const char* name, const char* path, SettingsKey which,
                                  RegistryKey* key, bool* created)
{
    const LONG error = key->Create(parent, name, KEY_ALL_ACCESS, created);
    if (error != ERROR_SUCCESS)
        return Failed(&report_->failure, CreatingKey, which, NULL, error);
    // Only a key this call created is remembered, with the path Undo deletes it by from
    // HKEY_LOCAL_MACHINE; a key that already existed is left in place on undo.
    if (*created) {
        const SettingsPlace place = {which, NULL};
        Remember(NULL, place, NULL, path);
    }
    return true;
}

void SettingsWriter::Undo()
{
    // Going from the last change back deletes a device key created below a newly created device
    // list before the list itself, since a key with a subkey cannot be deleted.
    while (count_ > 0) {
        const Change& change = changes_[--count_];
        LONG error = ERROR_SUCCESS;
        if (change.createdPath != NULL)
            error = RegDeleteKeyA(HKEY_LOCAL_MACHINE, change.createdPath);
        else if (change.prior != NULL)
            error = change.prior->PutBack(change.key, change.place.value);
        // ERROR_FILE_NOT_FOUND counts as restored: a key or value already gone is what putting
        // back wants.
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
            report_->unrestored[report_->unrestoredCount++] = change.place;
    }
}

void SettingsWriter::Remember(HKEY key, SettingsPlace place, const PriorValue* prior, const char* createdPath)
{
    if (prior == NULL && createdPath == NULL)
        return;
    // At most MaxSettingsChanges entries, one per change a save can make, as counted in
    // parameters_key.h.
    Change& change = changes_[count_++];
    change.key = key;
    change.place = place;
    change.prior = prior;
    change.createdPath = createdPath;
}

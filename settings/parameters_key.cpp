// Registry I/O of the parameters key and the TAPI device key.
#include "settings/parameters_key.h"

#include <stdlib.h>
#include <string.h>

#include "capi/capi_library.h"
#include "settings/adapter_settings.h"
#include "settings/bounded_text.h"
#include "settings/key_path.h"
#include "settings/msn_list.h"
#include "settings/tapi_key.h"

namespace {

// Query, set-value and create-subkey access plus the standard read rights.
const REGSAM SaveAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | READ_CONTROL;

const char ControllerNumberValue[] = "CntrlNr";
const char MsnListValue[] = "MSNs";
const char WanEndPointsValue[] = "WanEndPoints";
const char NetworkNumberValue[] = "NetworkNumber";
const char AddressValue[] = "Address";
const char MediaTypeValue[] = "Media Type";
const char IsdnMediaType[] = "ISDN";

bool Failed(SettingsFailure* failure, SettingsStep step, SettingsKey key, const char* value, LONG error)
{
    failure->step = step;
    failure->place.key = key;
    failure->place.value = value;
    failure->error = error;
    return false;
}

// An open registry key, closed when the holder goes out of scope.
class RegistryKey {
public:
    RegistryKey() : handle_(NULL) {}
    ~RegistryKey()
    {
        if (handle_ != NULL)
            RegCloseKey(handle_);
    }
    // ERROR_SUCCESS, or why the key could not be opened. A path that names no key below
    // HKEY_LOCAL_MACHINE is refused rather than opened as HKEY_LOCAL_MACHINE itself.
    LONG Open(const char* path, REGSAM access)
    {
        if (!KeyPathNamesAKey(path))
            return ERROR_BAD_PATHNAME;
        return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, &handle_);
    }
    // Opens `name` below `parent`, creating it when it is not there (*created then says so).
    LONG Create(HKEY parent, const char* name, REGSAM access, bool* created)
    {
        char noClass[] = "";
        DWORD disposition = 0;
        const LONG error = RegCreateKeyExA(parent, name, 0, noClass, 0, access, NULL, &handle_, &disposition);
        *created = error == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
        return error;
    }
    HKEY Handle() const { return handle_; }

private:
    RegistryKey(const RegistryKey&);
    RegistryKey& operator=(const RegistryKey&);
    HKEY handle_;
};

// The two queries of one value read, for either character set: the size first, then the data into a
// buffer of that size. ERROR_FILE_NOT_FOUND when the value is not there.
template <typename Char, LONG(WINAPI* Query)(HKEY, const Char*, DWORD*, DWORD*, BYTE*, DWORD*)>
unsigned char* QueryValue(HKEY key, const Char* name, DWORD* type, DWORD* size, LONG* error)
{
    DWORD reported = 0;
    *error = Query(key, name, NULL, NULL, NULL, &reported);
    if (*error != ERROR_SUCCESS)
        return NULL;
    // One byte more than reported, so that a zero-length value still gets a buffer of its own.
    unsigned char* data = static_cast<unsigned char*>(malloc(static_cast<size_t>(reported) + 1));
    if (data == NULL) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return NULL;
    }
    DWORD filled = reported;
    *error = Query(key, name, NULL, type, data, &filled);
    if (*error != ERROR_SUCCESS) {
        free(data);
        return NULL;
    }
    *size = filled;
    return data;
}

// A value read from the registry, freed when the holder goes out of scope.
class RegistryValue {
public:
    RegistryValue(HKEY key, const char* name) : type_(REG_NONE), size_(0)
    {
        data_ = ReadRegistryValue(key, name, &type_, &size_, &error_);
    }
    ~RegistryValue() { FreeRegistryValue(data_); }
    // ERROR_SUCCESS when read, ERROR_FILE_NOT_FOUND when not there, otherwise why it could not be read.
    LONG Error() const { return error_; }
    bool Holds(DWORD type) const { return data_ != NULL && type_ == type; }
    const unsigned char* Data() const { return data_; }
    DWORD Size() const { return size_; }

private:
    RegistryValue(const RegistryValue&);
    RegistryValue& operator=(const RegistryValue&);
    unsigned char* data_;
    DWORD type_;
    DWORD size_;
    LONG error_;
};

bool ReadFailed(const RegistryValue& value)
{
    return value.Error() != ERROR_SUCCESS && value.Error() != ERROR_FILE_NOT_FOUND;
}

// A heap buffer released when the holder goes out of scope.
class OwnedByteString {
public:
    OwnedByteString()
    {
        text.bytes = NULL;
        text.length = 0;
    }
    ~OwnedByteString() { FreeByteString(&text); }
    ByteString text;

private:
    OwnedByteString(const OwnedByteString&);
    OwnedByteString& operator=(const OwnedByteString&);
};

// The names of the values a save changes are ASCII: widening them needs no code page.
class WideName {
public:
    explicit WideName(const char* name)
    {
        size_t i = 0;
        for (; name[i] != '\0' && i + 1 < sizeof text_ / sizeof text_[0]; ++i)
            text_[i] = static_cast<unsigned char>(name[i]);
        text_[i] = L'\0';
    }
    const wchar_t* Get() const { return text_; }

private:
    wchar_t text_[32];
};

// A value as it was before the save changed it: not there, or its type and exact bytes. Read and put
// back with the wide functions, which store the bytes as they are, where the ANSI ones would convert
// the strings.
class PriorValue {
public:
    PriorValue() : data_(NULL), type_(REG_NONE), size_(0) {}
    ~PriorValue() { free(data_); }
    // ERROR_SUCCESS when the value was read or is not there; otherwise why it could not be read.
    LONG Read(HKEY key, const char* name)
    {
        LONG error;
        data_ = QueryValue<wchar_t, RegQueryValueExW>(key, WideName(name).Get(), &type_, &size_, &error);
        return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    }
    bool Exists() const { return data_ != NULL; }
    LONG PutBack(HKEY key, const char* name) const
    {
        const WideName wide(name);
        if (Exists())
            return RegSetValueExW(key, wide.Get(), 0, type_, data_, size_);
        const LONG error = RegDeleteValueW(key, wide.Get());
        return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    }

private:
    PriorValue(const PriorValue&);
    PriorValue& operator=(const PriorValue&);
    unsigned char* data_;
    DWORD type_;
    DWORD size_;
};

bool ReadPrior(HKEY key, SettingsKey where, const char* name, PriorValue* prior, SaveReport* report)
{
    const LONG error = prior->Read(key, name);
    return error == ERROR_SUCCESS || Failed(&report->failure, ReadingValue, where, name, error);
}

// Makes the save's changes and remembers each, so that a save that fails part-way can put back what it
// had changed. The values and keys it is given must outlive it.
class SettingsWriter {
public:
    explicit SettingsWriter(SaveReport* report) : report_(report), count_(0) {}

    // Writes the value of `place` in `key`, which held `prior` before (NULL: a value of a key this save
    // created, which goes with the key).
    bool Write(HKEY key, SettingsPlace place, const PriorValue* prior, DWORD type, const void* data, DWORD size)
    {
        Remember(key, place, prior, NULL);
        const LONG error = RegSetValueExA(key, place.value, 0, type, static_cast<const BYTE*>(data), size);
        return error == ERROR_SUCCESS || Failed(&report_->failure, WritingValue, place.key, place.value, error);
    }
    bool Delete(HKEY key, SettingsPlace place, const PriorValue& prior)
    {
        Remember(key, place, &prior, NULL);
        const LONG error = RegDeleteValueA(key, place.value);
        return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND ||
               Failed(&report_->failure, DeletingValue, place.key, place.value, error);
    }
    // Opens or creates the key `name` below `parent`, whose path under HKEY_LOCAL_MACHINE is `path`. A key
    // it creates is deleted again by Undo.
    bool OpenOrCreate(HKEY parent, const char* name, const char* path, SettingsKey which, RegistryKey* key,
                      bool* created)
    {
        const LONG error = key->Create(parent, name, KEY_ALL_ACCESS, created);
        if (error != ERROR_SUCCESS)
            return Failed(&report_->failure, CreatingKey, which, NULL, error);
        if (*created) {
            const SettingsPlace place = {which, NULL};
            Remember(NULL, place, NULL, path);
        }
        return true;
    }
    // Puts back every change so far, the latest first; what cannot be put back is listed in the report.
    void Undo()
    {
        while (count_ > 0) {
            const Change& change = changes_[--count_];
            LONG error = ERROR_SUCCESS;
            if (change.createdPath != NULL)
                error = RegDeleteKeyA(HKEY_LOCAL_MACHINE, change.createdPath);
            else if (change.prior != NULL)
                error = change.prior->PutBack(change.key, change.place.value);
            if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
                report_->unrestored[report_->unrestoredCount++] = change.place;
        }
    }

private:
    struct Change {
        HKEY key;
        SettingsPlace place;
        const PriorValue* prior;
        const char* createdPath;
    };
    void Remember(HKEY key, SettingsPlace place, const PriorValue* prior, const char* createdPath)
    {
        if (prior == NULL && createdPath == NULL)
            return;
        Change& change = changes_[count_++];
        change.key = key;
        change.place = place;
        change.prior = prior;
        change.createdPath = createdPath;
    }
    SettingsWriter(const SettingsWriter&);
    SettingsWriter& operator=(const SettingsWriter&);
    SaveReport* report_;
    Change changes_[MaxSettingsChanges];
    size_t count_;
};

// The adapter's entry under the platform's TAPI device list: one address per end point, when the
// parameters key holds a network number.
class TapiDeviceEntry {
public:
    TapiDeviceEntry() : wanted_(false) {}

    // Builds what is to be written; false (with the report filled) when it cannot be held in memory.
    bool Prepare(const char* keyPath, const RegistryValue& networkNumber, uint32_t endpoints, SaveReport* report)
    {
        if (!networkNumber.Holds(REG_SZ))
            return true;
        // The stored string may lack its NUL: it ends at its first NUL or at its stored size.
        const char* number = reinterpret_cast<const char*>(networkNumber.Data());
        const size_t numberLength = BoundedLength(number, networkNumber.Size());
        // A key path that names no service would give the shared device list itself: no entry then.
        if (numberLength == 0 || !DeriveTapiDeviceKey(keyPath, &path_.text))
            return true;
        if (!BuildTapiAddressList(number, numberLength, endpoints, &addresses_.text) ||
            addresses_.text.length > MAXDWORD)
            return Failed(&report->failure, WritingValue, InTapiDeviceKey, AddressValue, ERROR_NOT_ENOUGH_MEMORY);
        wanted_ = true;
        return true;
    }

    bool Write(SettingsWriter* writer, SaveReport* report)
    {
        if (!wanted_)
            return true;
        // The device list and the device key are opened or created one after the other, so that a save
        // that fails removes exactly the keys it created.
        bool created;
        if (!writer->OpenOrCreate(HKEY_LOCAL_MACHINE, TapiDevicesKeyPath, TapiDevicesKeyPath, InTapiDeviceList,
                                  &devices_, &created))
            return false;
        const char* deviceName = path_.text.bytes + strlen(TapiDevicesKeyPrefix);
        if (!writer->OpenOrCreate(devices_.Handle(), deviceName, path_.text.bytes, InTapiDeviceKey, &device_, &created))
            return false;
        const HKEY key = device_.Handle();
        // In a key this save created, the values go with the key.
        if (!created && (!ReadPrior(key, InTapiDeviceKey, AddressValue, &addressBefore_, report) ||
                         !ReadPrior(key, InTapiDeviceKey, MediaTypeValue, &mediaTypeBefore_, report)))
            return false;
        const SettingsPlace address = {InTapiDeviceKey, AddressValue};
        const SettingsPlace mediaType = {InTapiDeviceKey, MediaTypeValue};
        return writer->Write(key, address, created ? NULL : &addressBefore_, REG_MULTI_SZ, addresses_.text.bytes,
                             static_cast<DWORD>(addresses_.text.length)) &&
               writer->Write(key, mediaType, created ? NULL : &mediaTypeBefore_, REG_SZ, IsdnMediaType,
                             sizeof IsdnMediaType);
    }

private:
    bool wanted_;
    OwnedByteString path_;
    OwnedByteString addresses_;
    RegistryKey devices_;
    RegistryKey device_;
    PriorValue addressBefore_;
    PriorValue mediaTypeBefore_;
};

// The save's changes, in their order: CntrlNr, the TAPI device entry, WanEndPoints, MSNs.
bool WriteSettings(SettingsWriter* writer, HKEY key, const PriorValue& controllerBefore,
                   const PriorValue& endpointsBefore, const PriorValue& msnsBefore, uint32_t endpoints,
                   TapiDeviceEntry* tapi, SaveReport* report)
{
    const DWORD controller = AdapterSettings.ControllerNumber;
    const SettingsPlace controllerPlace = {InParametersKey, ControllerNumberValue};
    if ((controllerBefore.Exists() || controller > 1) &&
        !writer->Write(key, controllerPlace, &controllerBefore, REG_DWORD, &controller, sizeof controller))
        return false;

    if (!tapi->Write(writer, report))
        return false;

    const DWORD endpointsValue = endpoints;
    const SettingsPlace endpointsPlace = {InParametersKey, WanEndPointsValue};
    const SettingsPlace msnsPlace = {InParametersKey, MsnListValue};
    if (endpoints > 2) {
        // A primary-rate controller takes no MSNs.
        return writer->Write(key, endpointsPlace, &endpointsBefore, REG_DWORD, &endpointsValue, sizeof endpointsValue) &&
               (!msnsBefore.Exists() || writer->Delete(key, msnsPlace, msnsBefore));
    }
    if (endpointsBefore.Exists() &&
        !writer->Write(key, endpointsPlace, &endpointsBefore, REG_DWORD, &endpointsValue, sizeof endpointsValue))
        return false;
    for (size_t slot = 0; slot < MsnSlotCount; ++slot)
        FilterMsn(AdapterSettings.MsnSlots[slot]);
    unsigned char msnList[MsnListBufferSize];
    const size_t length = FormatMsnList(&AdapterSettings, msnList);
    return writer->Write(key, msnsPlace, &msnsBefore, REG_MULTI_SZ, msnList, static_cast<DWORD>(length));
}

}  // namespace

unsigned char* ReadRegistryValue(HKEY key, const char* name, DWORD* type, DWORD* size, LONG* error)
{
    return QueryValue<char, RegQueryValueExA>(key, name, type, size, error);
}

void FreeRegistryValue(unsigned char* data)
{
    free(data);
}

bool LoadParameters(const char* keyPath, SettingsFailure* failure)
{
    memset(failure, 0, sizeof *failure);
    RegistryKey parameters;
    const LONG error = parameters.Open(keyPath, KEY_READ);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_BAD_PATHNAME)
        return false;
    if (error != ERROR_SUCCESS)
        return Failed(failure, OpeningForReading, InParametersKey, NULL, error);

    // Both values are read before either is taken, so that a failed read changes nothing.
    RegistryValue controller(parameters.Handle(), ControllerNumberValue);
    if (ReadFailed(controller))
        return Failed(failure, ReadingValue, InParametersKey, ControllerNumberValue, controller.Error());
    RegistryValue msns(parameters.Handle(), MsnListValue);
    if (ReadFailed(msns))
        return Failed(failure, ReadingValue, InParametersKey, MsnListValue, msns.Error());

    // A REG_DWORD shorter than four bytes holds no number.
    if (controller.Holds(REG_DWORD) && controller.Size() >= sizeof(DWORD)) {
        DWORD number;
        memcpy(&number, controller.Data(), sizeof number);
        if (number > 0)
            AdapterSettings.ControllerNumber = number;
    }
    if (!msns.Holds(REG_MULTI_SZ))
        return false;
    ParseMsnList(msns.Data(), msns.Size(), &AdapterSettings);
    return true;
}

bool SaveParameters(const char* keyPath, SaveReport* report)
{
    memset(report, 0, sizeof *report);
    RegistryKey parameters;
    const LONG error = parameters.Open(keyPath, SaveAccess);
    if (error != ERROR_SUCCESS)
        return Failed(&report->failure, OpeningForWriting, InParametersKey, NULL, error);
    const HKEY key = parameters.Handle();

    // Everything the save decides on, and everything it may have to put back, is read before anything
    // is written.
    PriorValue controllerBefore, endpointsBefore, msnsBefore;
    if (!ReadPrior(key, InParametersKey, ControllerNumberValue, &controllerBefore, report) ||
        !ReadPrior(key, InParametersKey, WanEndPointsValue, &endpointsBefore, report) ||
        !ReadPrior(key, InParametersKey, MsnListValue, &msnsBefore, report))
        return false;
    RegistryValue networkNumber(key, NetworkNumberValue);
    if (ReadFailed(networkNumber))
        return Failed(&report->failure, ReadingValue, InParametersKey, NetworkNumberValue, networkNumber.Error());

    // A count the CAPI library never gave in this call is not saved as a guess.
    const DWORD controller = AdapterSettings.ControllerNumber;
    uint32_t endpoints;
    if (!KnownBChannelCount(controller, &endpoints)) {
        report->failure.controller = controller;
        return Failed(&report->failure, AskingCapi, InParametersKey, NULL, ERROR_TIMEOUT);
    }
    if (endpoints < 2)
        endpoints = 2;
    TapiDeviceEntry tapi;
    if (!tapi.Prepare(keyPath, networkNumber, endpoints, report))
        return false;

    SettingsWriter writer(report);
    const bool saved = WriteSettings(&writer, key, controllerBefore, endpointsBefore, msnsBefore, endpoints, &tapi,
                                     report);
    if (!saved)
        writer.Undo();
    return saved;
}

// Registry I/O of the parameters key and the TAPI device key.
#include "settings/parameters_key.h"

#include <string.h>

#include "settings/adapter_settings.h"
#include "settings/bounded_text.h"
#include "settings/msn_list.h"
#include "settings/registry_value.h"
#include "settings/settings_writer.h"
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
        if (numberLength == 0)
            return true;
        if (!DeriveTapiDeviceKey(keyPath, &path_.text))
            return Failed(&report->failure, CreatingKey, InTapiDeviceKey, NULL, ERROR_NOT_ENOUGH_MEMORY);
        // A key path that names no service would give the shared device list itself: no entry then.
        if (path_.text.bytes == NULL)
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

void LoadParameters(const char* keyPath, SettingsFailure* failure)
{
    memset(failure, 0, sizeof *failure);
    RegistryKey parameters;
    const LONG error = parameters.Open(keyPath, KEY_READ);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_BAD_PATHNAME)
        return;
    if (error != ERROR_SUCCESS) {
        Failed(failure, OpeningForReading, InParametersKey, NULL, error);
        return;
    }

    // Both values are read before either is taken, so that a failed read changes nothing.
    RegistryValue controller(parameters.Handle(), ControllerNumberValue);
    if (controller.Unreadable()) {
        Failed(failure, ReadingValue, InParametersKey, ControllerNumberValue, controller.Error());
        return;
    }
    RegistryValue msns(parameters.Handle(), MsnListValue);
    if (msns.Unreadable()) {
        Failed(failure, ReadingValue, InParametersKey, MsnListValue, msns.Error());
        return;
    }

    // A REG_DWORD shorter than four bytes holds no number.
    if (controller.Holds(REG_DWORD) && controller.Size() >= sizeof(DWORD)) {
        DWORD number;
        memcpy(&number, controller.Data(), sizeof number);
        if (number > 0)
            AdapterSettings.ControllerNumber = number;
    }
    if (msns.Holds(REG_MULTI_SZ))
        ParseMsnList(msns.Data(), msns.Size(), &AdapterSettings);
}

bool SaveParameters(const char* keyPath, uint32_t bChannels, SaveReport* report)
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
    if (networkNumber.Unreadable())
        return Failed(&report->failure, ReadingValue, InParametersKey, NetworkNumberValue, networkNumber.Error());

    const uint32_t endpoints = bChannels < 2 ? 2 : bChannels;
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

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
    bool Create(const char* path)
    {
        char noClass[] = "";
        return RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, noClass, 0, KEY_ALL_ACCESS, NULL, &handle_, NULL) ==
               ERROR_SUCCESS;
    }
    HKEY Handle() const { return handle_; }

private:
    RegistryKey(const RegistryKey&);
    RegistryKey& operator=(const RegistryKey&);
    HKEY handle_;
};

// A value read from the registry, freed when the holder goes out of scope.
class RegistryValue {
public:
    RegistryValue(HKEY key, const char* name) : type_(REG_NONE), size_(0)
    {
        data_ = ReadRegistryValue(key, name, &type_, &size_);
    }
    ~RegistryValue() { FreeRegistryValue(data_); }
    bool Holds(DWORD type) const { return data_ != NULL && type_ == type; }
    const unsigned char* Data() const { return data_; }
    DWORD Size() const { return size_; }

private:
    RegistryValue(const RegistryValue&);
    RegistryValue& operator=(const RegistryValue&);
    unsigned char* data_;
    DWORD type_;
    DWORD size_;
};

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

bool WriteDword(HKEY key, const char* name, DWORD value)
{
    // REG_DWORD is stored little-endian, as the machine keeps it.
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

// Registers one TAPI address per end point under the adapter's TAPI device key, when the parameters key
// holds a network number. Every failure skips the entry without notice.
void WriteTapiDeviceEntry(HKEY parameters, const char* keyPath, uint32_t endpoints)
{
    RegistryValue networkNumber(parameters, NetworkNumberValue);
    if (!networkNumber.Holds(REG_SZ))
        return;
    // The stored string may lack its NUL: it ends at its first NUL or at its stored size.
    const char* number = reinterpret_cast<const char*>(networkNumber.Data());
    const size_t numberLength = BoundedLength(number, networkNumber.Size());
    if (numberLength == 0)
        return;

    OwnedByteString devicePath;
    if (!DeriveTapiDeviceKey(keyPath, &devicePath.text))
        return;
    OwnedByteString addresses;
    if (!BuildTapiAddressList(number, numberLength, endpoints, &addresses.text) || addresses.text.length > MAXDWORD)
        return;

    RegistryKey device;
    if (!device.Create(devicePath.text.bytes))
        return;
    RegSetValueExA(device.Handle(), AddressValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(addresses.text.bytes),
                   static_cast<DWORD>(addresses.text.length));
    RegSetValueExA(device.Handle(), MediaTypeValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(IsdnMediaType),
                   sizeof IsdnMediaType);
}

}  // namespace

bool RegistryValueExists(HKEY key, const char* name)
{
    return RegQueryValueExA(key, name, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
}

unsigned char* ReadRegistryValue(HKEY key, const char* name, DWORD* type, DWORD* size)
{
    DWORD reported = 0;
    if (RegQueryValueExA(key, name, NULL, NULL, NULL, &reported) != ERROR_SUCCESS)
        return NULL;
    // One byte more than reported, so that a zero-length value still gets a buffer of its own.
    unsigned char* data = static_cast<unsigned char*>(malloc(static_cast<size_t>(reported) + 1));
    if (data == NULL)
        return NULL;
    DWORD filled = reported;
    if (RegQueryValueExA(key, name, NULL, type, data, &filled) != ERROR_SUCCESS) {
        free(data);
        return NULL;
    }
    *size = filled;
    return data;
}

void FreeRegistryValue(unsigned char* data)
{
    free(data);
}

bool LoadParameters(const char* keyPath)
{
    RegistryKey parameters;
    if (parameters.Open(keyPath, KEY_READ) != ERROR_SUCCESS)
        return false;

    RegistryValue controller(parameters.Handle(), ControllerNumberValue);
    // A REG_DWORD shorter than four bytes holds no number.
    if (controller.Holds(REG_DWORD) && controller.Size() >= sizeof(DWORD)) {
        DWORD number;
        memcpy(&number, controller.Data(), sizeof number);
        if (number > 0)
            AdapterSettings.ControllerNumber = number;
    }

    RegistryValue msns(parameters.Handle(), MsnListValue);
    if (!msns.Holds(REG_MULTI_SZ))
        return false;
    ParseMsnList(msns.Data(), msns.Size(), &AdapterSettings);
    return true;
}

bool SaveParameters(const char* keyPath, LONG* keyError)
{
    RegistryKey parameters;
    *keyError = parameters.Open(keyPath, SaveAccess);
    if (*keyError != ERROR_SUCCESS)
        return false;
    const HKEY key = parameters.Handle();

    if (RegistryValueExists(key, ControllerNumberValue) || AdapterSettings.ControllerNumber > 1)
        WriteDword(key, ControllerNumberValue, AdapterSettings.ControllerNumber);

    uint32_t endpoints = GetBChannelCount(AdapterSettings.ControllerNumber);
    if (endpoints < 2)
        endpoints = 2;

    if (RegistryValueExists(key, NetworkNumberValue))
        WriteTapiDeviceEntry(key, keyPath, endpoints);

    if (endpoints > 2) {
        // A primary-rate controller takes no MSNs.
        WriteDword(key, WanEndPointsValue, endpoints);
        RegDeleteValueA(key, MsnListValue);
        return true;
    }

    if (RegistryValueExists(key, WanEndPointsValue))
        WriteDword(key, WanEndPointsValue, 2);

    for (size_t slot = 0; slot < MsnSlotCount; ++slot)
        FilterMsn(AdapterSettings.MsnSlots[slot]);
    unsigned char msnList[MsnListBufferSize];
    const size_t length = FormatMsnList(&AdapterSettings, msnList);
    return RegSetValueExA(key, MsnListValue, 0, REG_MULTI_SZ, msnList, static_cast<DWORD>(length)) == ERROR_SUCCESS;
}

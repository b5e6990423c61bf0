// The adapter's entry under the platform's TAPI device list: its key path and its address list.
//
// Key path: "SOFTWARE\Microsoft\Tapi Devices\" followed by the adapter's service name (the component
// before the last one of the parameters key path) without its trailing decimal digits, so that
// "...\Services\IsdnWan3\Parameters" gives "SOFTWARE\Microsoft\Tapi Devices\IsdnWan".
// Address list (REG_MULTI_SZ): one line "<number> <i> 0" for each end point i = 1..n, each followed
// by a NUL, then the closing NUL.
#ifndef KESTINWANPE_SETTINGS_TAPI_KEY_H
#define KESTINWANPE_SETTINGS_TAPI_KEY_H

#include <stddef.h>
#include <stdint.h>

extern const char TapiDevicesKeyPath[];    // "SOFTWARE\Microsoft\Tapi Devices", the platform's device list
extern const char TapiDevicesKeyPrefix[];  // the same with a backslash: what a device key's path begins with

// A heap buffer owned by its holder; `bytes` is null when nothing was built.
struct ByteString {
    char* bytes;
    size_t length;
};

void FreeByteString(ByteString* text);

// Builds the TAPI device key path (NUL-terminated, length without the NUL); trailing backslashes of the
// key path are ignored, as the registry ignores them. A key path that names no service, or a service name
// that is nothing but digits, gives no path (`bytes` null), since the path would then be the shared TAPI
// device list itself. Fails, building nothing, only when memory runs out.
bool DeriveTapiDeviceKey(const char* keyPath, ByteString* path);

// Builds the address list for `endpoints` end points of the line `number` (`numberLength` bytes, no
// NUL among them). Fails only when the list cannot be held in memory.
bool BuildTapiAddressList(const char* number, size_t numberLength, uint32_t endpoints, ByteString* list);

#endif

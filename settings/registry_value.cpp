// Registry keys and values: open, read, and put back as they were.
#include "settings/registry_value.h"

#include <stdlib.h>
#include <string.h>

#include "settings/key_path.h"

namespace {

// RegSetValueExW takes string data whose last character is not NUL but is followed by a NUL for a
// string whose size forgot its terminator, and stores one character more; for data of one byte it even
// looks at the character before the data. A value kept to be put back lies between these guards, so
// that the character after its data is never NUL and nothing before it is read outside the buffer.
const size_t GuardBytes = 2;
const unsigned char GuardByte = 0xFF;

// The two queries of one value read, for either character set: the size first, then the data into a
// buffer of that size with `guard` bytes to spare on either side (and one after it at least, so that a
// zero-length value still gets a buffer of its own). ERROR_FILE_NOT_FOUND when the value is not there.
template <typename Char, LONG(WINAPI* Query)(HKEY, const Char*, DWORD*, DWORD*, BYTE*, DWORD*)>
unsigned char* QueryValue(HKEY key, const Char* name, size_t guard, DWORD* type, DWORD* size, LONG* error)
{
    DWORD reported = 0;
    *error = Query(key, name, NULL, NULL, NULL, &reported);
    if (*error != ERROR_SUCCESS)
        return NULL;
    unsigned char* buffer = static_cast<unsigned char*>(malloc(guard + reported + (guard > 0 ? guard : 1)));
    if (buffer == NULL) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return NULL;
    }
    DWORD filled = reported;
    *error = Query(key, name, NULL, type, buffer + guard, &filled);
    if (*error != ERROR_SUCCESS) {
        free(buffer);
        return NULL;
    }
    *size = filled;
    return buffer;
}

// The names of the values kept to be put back are ASCII: widening them needs no code page.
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

}  // namespace

RegistryKey::~RegistryKey()
{
    if (handle_ != NULL)
        RegCloseKey(handle_);
}

LONG RegistryKey::Open(const char* path, REGSAM access)
{
    if (!KeyPathNamesAKey(path))
        return ERROR_BAD_PATHNAME;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, &handle_);
}

LONG RegistryKey::Create(HKEY parent, const char* name, REGSAM access, bool* created)
{
    char noClass[] = "";
    DWORD disposition = 0;
    const LONG error = RegCreateKeyExA(parent, name, 0, noClass, 0, access, NULL, &handle_, &disposition);
    *created = error == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
    return error;
}

unsigned char* ReadRegistryValue(HKEY key, const char* name, DWORD* type, DWORD* size, LONG* error)
{
    return QueryValue<char, RegQueryValueExA>(key, name, 0, type, size, error);
}

void FreeRegistryValue(unsigned char* data)
{
    free(data);
}

RegistryValue::RegistryValue(HKEY key, const char* name) : type_(REG_NONE), size_(0)
{
    data_ = ReadRegistryValue(key, name, &type_, &size_, &error_);
}

PriorValue::~PriorValue()
{
    free(buffer_);
}

LONG PriorValue::Read(HKEY key, const char* name)
{
    LONG error;
    buffer_ = QueryValue<wchar_t, RegQueryValueExW>(key, WideName(name).Get(), GuardBytes, &type_, &size_, &error);
    if (buffer_ == NULL)
        return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    memset(buffer_, GuardByte, GuardBytes);
    memset(buffer_ + GuardBytes + size_, GuardByte, GuardBytes);
    return ERROR_SUCCESS;
}

LONG PriorValue::PutBack(HKEY key, const char* name) const
{
    const WideName wide(name);
    if (Exists())
        return RegSetValueExW(key, wide.Get(), 0, type_, buffer_ + GuardBytes, size_);
    const LONG error = RegDeleteValueW(key, wide.Get());
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

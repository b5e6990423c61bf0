// Owners of what the registry hands out: an open key, a value read from it, and a value's stored form
// kept so that it can be put back exactly.
//
// Only ERROR_FILE_NOT_FOUND means that a key or value is not there; any other error means it could not
// be read, and nothing is decided from it.
#ifndef KESTINWANPE_SETTINGS_REGISTRY_VALUE_H
#define KESTINWANPE_SETTINGS_REGISTRY_VALUE_H

#include <windows.h>

// An open registry key, closed when the holder goes out of scope.
class RegistryKey {
public:
    RegistryKey() : handle_(NULL) {}
    ~RegistryKey();
    // ERROR_SUCCESS, or why the key could not be opened. A path that names no key below
    // HKEY_LOCAL_MACHINE is refused (ERROR_BAD_PATHNAME) rather than opened as HKEY_LOCAL_MACHINE itself.
    LONG Open(const char* path, REGSAM access);
    // Opens `name` below `parent`, creating it when it is not there (*created then says so).
    LONG Create(HKEY parent, const char* name, REGSAM access, bool* created);
    HKEY Handle() const { return handle_; }

private:
    RegistryKey(const RegistryKey&);
    RegistryKey& operator=(const RegistryKey&);
    HKEY handle_;
};

// The value's data in a buffer of exactly its size (a zero-length value gives a buffer too), with its
// type and size; NULL when it is not there (*error is ERROR_FILE_NOT_FOUND) or cannot be read (*error
// says why). Free the buffer with FreeRegistryValue.
unsigned char* ReadRegistryValue(HKEY key, const char* name, DWORD* type, DWORD* size, LONG* error);
void FreeRegistryValue(unsigned char* data);

// A value read from the registry, freed when the holder goes out of scope.
class RegistryValue {
public:
    RegistryValue(HKEY key, const char* name);
    ~RegistryValue() { FreeRegistryValue(data_); }
    // ERROR_SUCCESS when read, ERROR_FILE_NOT_FOUND when not there, otherwise why it could not be read.
    LONG Error() const { return error_; }
    bool Unreadable() const { return error_ != ERROR_SUCCESS && error_ != ERROR_FILE_NOT_FOUND; }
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

// A value as it was before a change: not there, or its type and exact bytes, whatever their shape (a
// string without its terminator, an odd size, no bytes at all). Read and put back with the wide
// functions, which keep the bytes as they are, where the ANSI ones would convert strings.
class PriorValue {
public:
    PriorValue() : buffer_(NULL), type_(REG_NONE), size_(0) {}
    ~PriorValue();
    // ERROR_SUCCESS when the value was read or is not there; otherwise why it could not be read.
    LONG Read(HKEY key, const char* name);
    bool Exists() const { return buffer_ != NULL; }
    // Stores the value again as it was read, type and bytes, or deletes it if it was not there.
    LONG PutBack(HKEY key, const char* name) const;

private:
    PriorValue(const PriorValue&);
    PriorValue& operator=(const PriorValue&);
    unsigned char* buffer_;  // guard bytes, the data, guard bytes
    DWORD type_;
    DWORD size_;
};

#endif

// Length of a string that may lack its NUL within the bytes it is allowed to use.
#ifndef KESTINWANPE_SETTINGS_BOUNDED_TEXT_H
#define KESTINWANPE_SETTINGS_BOUNDED_TEXT_H

#include <stddef.h>
#include <string.h>

// strnlen is missing from the C runtime of older systems; memchr is everywhere.
inline size_t BoundedLength(const char* text, size_t limit)
{
    const void* end = memchr(text, '\0', limit);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : limit;
}

#endif

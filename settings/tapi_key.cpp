// TAPI device key path and address list; see tapi_key.h for both formats.
#include "settings/tapi_key.h"

#include <stdlib.h>
#include <string.h>

const char TapiDevicesKeyPath[] = "SOFTWARE\\Microsoft\\Tapi Devices";
const char TapiDevicesKeyPrefix[] = "SOFTWARE\\Microsoft\\Tapi Devices\\";

void FreeByteString(ByteString* text)
{
    // With bytes reset to NULL, freeing the same ByteString again, or one never built, frees NULL
    // and does nothing.
    free(text->bytes);
    text->bytes = NULL;
    text->length = 0;
}

namespace {

const char* LastBackslashBefore(const char* begin, const char* end)
{
    // Looks from `end` back to `begin`, `end` itself excluded; the address of the backslash found,
    // or NULL when there is none.
    for (const char* p = end; p > begin; --p) {
        if (p[-1] == '\\')
            return p - 1;
    }
    return NULL;
}

}  // namespace

bool DeriveTapiDeviceKey(const char* keyPath, ByteString* path)
{
    path->bytes = NULL;
    path->length = 0;

    // "A\B\" names the same key as "A\B".
    const char* end = keyPath + strlen(keyPath);
    while (end > keyPath && end[-1] == '\\')
        --end;
    // For "S\Services\IsdnWan3\Parameters", lastComponent points at the backslash before
    // "Parameters", and serviceStart, once incremented, at the "I" of "IsdnWan3".
    const char* lastComponent = LastBackslashBefore(keyPath, end);
    // A path of one component has no service component before it: no device key, which is not a
    // failure.
    if (lastComponent == NULL)
        return true;
    const char* serviceStart = LastBackslashBefore(keyPath, lastComponent);
    if (serviceStart == NULL)
        return true;
    ++serviceStart;

    const char* serviceEnd = lastComponent;
    // Only trailing digits come off: "IsdnWan3" and "IsdnWan12" both give "IsdnWan", while
    // "Isdn3Wan" stays as it is.
    while (serviceEnd > serviceStart && serviceEnd[-1] >= '0' && serviceEnd[-1] <= '9')
        --serviceEnd;
    if (serviceEnd == serviceStart)
        return true;

    // sizeof counts the literal's NUL, hence the minus one.
    const size_t prefixLength = sizeof TapiDevicesKeyPrefix - 1;
    const size_t serviceLength = static_cast<size_t>(serviceEnd - serviceStart);
    char* bytes = static_cast<char*>(malloc(prefixLength + serviceLength + 1));
    if (bytes == NULL)
        return false;
    memcpy(bytes, TapiDevicesKeyPrefix, prefixLength);
    memcpy(bytes + prefixLength, serviceStart, serviceLength);
    bytes[prefixLength + serviceLength] = '\0';
    path->bytes = bytes;
    path->length = prefixLength + serviceLength;
    return true;
}

namespace {

size_t DecimalDigits(uint32_t value)
{
    // Zero still takes one digit.
    size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

char* AppendDecimal(char* out, uint32_t value)
{
    const size_t digits = DecimalDigits(value);
    for (size_t i = digits; i > 0; --i) {
        // Digits are written from the last position back: for 12, out[1] gets '2', then out[0]
        // gets '1'.
        out[i - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + digits;
}

}  // namespace

bool BuildTapiAddressList(const char* number, size_t numberLength, uint32_t endpoints, ByteString* list)
{
    list->bytes = NULL;
    list->length = 0;

    // Each line is "<number> <i> 0" and its NUL; checked so that no count or length wraps around.
    size_t total = 1;
    for (uint32_t i = 0; i < endpoints; ++i) {
        // For end point i+1: the number, a space, the index digits and " 0" with its NUL (3
        // bytes); number "123" with i = 0 gives 3+1+1+3 = 8 bytes, "123 1 0" and NUL.
        const size_t line = numberLength + 1 + DecimalDigits(i + 1) + 3;
        if (line < numberLength || total > SIZE_MAX - line)
            return false;
        total += line;
    }

    char* bytes = static_cast<char*>(malloc(total));
    if (bytes == NULL)
        return false;
    char* out = bytes;
    for (uint32_t i = 0; i < endpoints; ++i) {
        memcpy(out, number, numberLength);
        out += numberLength;
        *out++ = ' ';
        out = AppendDecimal(out, i + 1);
        memcpy(out, " 0", 3);  // with the line's NUL
        out += 3;
    }
    *out = '\0';
    list->bytes = bytes;
    // The length counts each line's NUL and the closing one.
    list->length = total;
    return true;
}

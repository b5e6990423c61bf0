// Key paths as the caller passes them.
#include "settings/key_path.h"

bool KeyPathNamesAKey(const char* keyPath)
{
    for (const char* p = keyPath; *p != '\0'; ++p) {
        if (*p != '\\')
            return true;
    }
    return false;
}

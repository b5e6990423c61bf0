// Key paths as the caller passes them: relative to HKEY_LOCAL_MACHINE, backslash-separated.
#ifndef KESTINWANPE_SETTINGS_KEY_PATH_H
#define KESTINWANPE_SETTINGS_KEY_PATH_H

// False for a path that is empty or made only of backslashes. The registry would open such a path as
// HKEY_LOCAL_MACHINE itself, and the adapter's values do not belong there.
bool KeyPathNamesAKey(const char* keyPath);

#endif

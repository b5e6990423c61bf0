// The notices that the adapter's settings could not be read or saved (naming the key or value and
// giving the system's reason), or that the CAPI library does not answer, in message boxes captioned like
// the dialog.
#ifndef KESTINWANPE_DIALOG_FAILURE_NOTICE_H
#define KESTINWANPE_DIALOG_FAILURE_NOTICE_H

#include "settings/parameters_key.h"

// The stored settings of the parameters key `keyPath` (under HKEY_LOCAL_MACHINE) could not be read, so
// no dialog was shown and nothing was saved.
void ShowLoadFailure(const char* keyPath, const SettingsFailure& failure);

// The settings confirmed in the dialog were not saved: why, and what could not be put back as it was.
void ShowSaveFailure(const char* keyPath, const SaveReport& report);

// The CAPI library did not answer the questions the dialog depends on, so no dialog was shown and
// nothing was changed.
void ShowCapiSilent();

// OK was pressed in `dialog` for `controller`, whose B channels the CAPI library did not tell; the
// dialog stays open.
void ShowCountNotKnown(HWND dialog, uint32_t controller);

#endif

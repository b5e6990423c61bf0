// The notices that the adapter's settings could not be read or saved (naming the key or value and
// giving the system's reason), or that the CAPI library does not answer, in message boxes captioned like
// the dialog.
#ifndef KESTINWANPE_DIALOG_FAILURE_NOTICE_H
#define KESTINWANPE_DIALOG_FAILURE_NOTICE_H

#include "settings/parameters_key.h"

// Loads what a notice needs from the system's loader, before the CAPI library is asked anything: a
// library stuck in loading a DLL of its own holds the loader, and the notice must not wait for it.
void PrepareNotices();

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

// OK was pressed in `dialog` for `controller`, whose B channels (now `bChannels`) put it in the other
// class (basic rate, primary rate) than the dialog showed; the dialog shows the new state and stays open.
void ShowBChannelsChanged(HWND dialog, uint32_t controller, uint32_t bChannels);

#endif

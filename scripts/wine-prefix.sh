#!/usr/bin/env bash
# Makes a wine prefix for the project, once: bash scripts/wine-prefix.sh PREFIX [--without-capi]
# Windows close at once (no window manager wait), crashes show no dialog, and --without-capi removes the platform's
# CAPI2032.DLL so that no CAPI library can be found.
set -eu
prefix=$1
mode=${2:-}
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.kestin-ready" ] && exit 0

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot --init >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# A crashing test program ends at once instead of waiting behind a crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
if [ "$mode" = --without-capi ]; then
    rm -f "$prefix/drive_c/windows/system32/capi2032.dll"
fi
wineserver -w
touch "$prefix/.kestin-ready"

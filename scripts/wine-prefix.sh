#!/usr/bin/env bash
# Makes a wine prefix for the project: bash scripts/wine-prefix.sh PREFIX [--without-capi] [--nt40]
# Windows close at once (no window manager wait) and crashes show no dialog; --without-capi removes the
# platform's CAPI2032.DLL so that no CAPI library can be found, --nt40 makes wine report Windows NT 4.0.
# A prefix is set up again whenever this script or the options change.
set -eu
prefix=$1
shift
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
marker="$prefix/.kestin-ready-$( (cat "$0"; echo "$@") | md5sum | cut -c1-12)"
[ -f "$marker" ] && exit 0

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot --init >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# A crashing test program ends at once instead of waiting behind a crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
for option in "$@"; do
    case $option in
        --without-capi) rm -f "$prefix/drive_c/windows/system32/capi2032.dll" ;;
        --nt40) wine reg add 'HKCU\Software\Wine' /v Version /d nt40 /f >/dev/null 2>&1 ;;
        *) echo "wine-prefix.sh: unknown option $option" >&2; exit 2 ;;
    esac
done
wineserver -w
rm -f "$prefix"/.kestin-ready*
touch "$marker"

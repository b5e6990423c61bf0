#!/usr/bin/env bash
# Makes a wine prefix for the project: bash scripts/wine-prefix.sh PREFIX [--without-capi] [--nt40] [--dpi N]
# Windows close at once (no window manager wait) and crashes show no dialog; --without-capi removes the
# platform's CAPI2032.DLL so that no CAPI library can be found, --nt40 makes wine report Windows NT 4.0,
# --dpi N sets the display's resolution (96 unless told).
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
# Caption buttons are glyphs of the Marlett font; without it wine draws the close button as the letter
# "r". This wine does not load the fonts fonts-wine installs, so the font is installed in the prefix as
# Windows installs one: the file in the Fonts folder and its name in the registry. Wine lists the fonts
# once for each start of the prefix's wineserver, so the file is put in place while none runs: a server
# of this prefix is stopped (waiting for it could last for ever, as test.sh keeps its servers up).
# The dialog's font, MS Sans Serif, is the platform's raster font, in one file for 96 DPI and one for
# 120 and more, which wine registers by itself; without them wine draws the dialog in a wider font.
case $prefix in
    /*) ;;
    *) echo "wine-prefix.sh: $prefix: wine takes only absolute prefix paths" >&2; exit 2 ;;
esac
if [ -d "$prefix/drive_c" ]; then
    wineserver -k 2>/dev/null || true
fi
mkdir -p "$prefix/drive_c/windows/Fonts"
cp /usr/share/wine/fonts/{marlett.ttf,sserife.fon,sseriff.fon} "$prefix/drive_c/windows/Fonts/"
wine wineboot --init >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' /v 'Marlett (TrueType)' /d marlett.ttf /f \
    >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# A crashing test program ends at once instead of waiting behind a crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
while [ $# -gt 0 ]; do
    case $1 in
        --without-capi) rm -f "$prefix/drive_c/windows/system32/capi2032.dll" ;;
        --nt40) wine reg add 'HKCU\Software\Wine' /v Version /d nt40 /f >/dev/null 2>&1 ;;
        --dpi)
            wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$2" /f >/dev/null 2>&1
            shift ;;
        *) echo "wine-prefix.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
wineserver -w
rm -f "$prefix"/.kestin-ready*
touch "$marker"

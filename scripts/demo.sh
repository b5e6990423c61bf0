#!/usr/bin/env bash
# The main job on a sample adapter key: seeds the key in the project's wine prefix, makes the CAPI test
# double answer two controllers (2 and 30 B channels), loads and saves the settings, and prints the
# parameters key and the TAPI device key before and after.
#   bash scripts/demo.sh [--channels 2,30]
set -eu
cd "$(dirname "$0")/.."
channels=2,30
while [ $# -gt 0 ]; do
    case $1 in
        --channels) channels=$2; shift 2 ;;
        *) echo "usage: $0 [--channels N,N,...]" >&2; exit 2 ;;
    esac
done
bash scripts/setup.sh
bash scripts/build.sh >/dev/null

export WINEPREFIX=$PWD/build/win32/wine-prefix WINEDEBUG=-all
bash scripts/wine-prefix.sh "$WINEPREFIX"
key='SYSTEM\CurrentControlSet\Services\KestinWan1\Parameters'
tapi='SOFTWARE\Microsoft\Tapi Devices\KestinWan'
wine reg delete "HKLM\\$key" /f >/dev/null 2>&1 || true
wine reg delete "HKLM\\$tapi" /f >/dev/null 2>&1 || true
wine reg add "HKLM\\$key" /v CntrlNr /t REG_DWORD /d 1 /f >/dev/null
wine reg add "HKLM\\$key" /v MSNs /t REG_MULTI_SZ /d '5551234;5551235\05551236' /f >/dev/null
wine reg add "HKLM\\$key" /v NetworkNumber /t REG_SZ /d 5551234 /f >/dev/null

query() {
    if wine reg query "HKLM\\$1" >/dev/null 2>&1; then
        wine reg query "HKLM\\$1" | tr -d '\r' | sed '/^$/d'
    else
        echo "HKEY_LOCAL_MACHINE\\$1: (no such key)"
    fi
}
show() {
    echo "== $1"
    query "$key"
    query "$tapi"
}
show "before"
echo "== settings probe (CAPI test double: controllers with $channels B channels)"
(cd build/win32/demo && KESTIN_CAPI_CHANNELS=$channels WINEDLLOVERRIDES=capi2032=n \
    wine kestin_settings_probe.exe "$key" | tr -d '\r')
show "after"
wineserver -k 2>/dev/null || true

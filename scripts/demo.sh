#!/usr/bin/env bash
# The main job: the driver's setup calling PropertiesDialog on a sample adapter key.
#   bash scripts/demo.sh [--controllers N,N,...] [--platform-capi]
# Seeds HKLM\SYSTEM\CurrentControlSet\Services\KestinWan1\Parameters in the project's wine prefix,
# makes a CAPI available (the project's CAPI test double answering controllers with the listed B-channel
# counts, 2,30 by default; or with --platform-capi Wine's own CAPI2032.DLL), and runs the setup host on
# the key. With $DISPLAY the dialog is yours to use; without one it runs on a private Xvfb display, a
# screenshot is saved and the dialog is confirmed. The keys are printed before and after.
set -eu
cd "$(dirname "$0")/.."
controllers=2,30
folder=build/win32/demo
overrides=capi2032=n
while [ $# -gt 0 ]; do
    case $1 in
        --controllers) controllers=$2; shift 2 ;;
        --platform-capi) folder=build/win32/demo-platform-capi; overrides=capi2032=b; shift ;;
        *) echo "usage: $0 [--controllers N,N,...] [--platform-capi]" >&2; exit 2 ;;
    esac
done

if [ -z "${KESTIN_IN_XVFB:-}" ]; then
    bash scripts/setup.sh
    echo "Building..."
    bash scripts/build.sh >/dev/null
    if [ -z "${DISPLAY:-}" ]; then
        exec env KESTIN_IN_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
    fi
fi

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
    echo "== $1 (name, type, value)"
    query "$key"
    query "$tapi"
}
show "before"
if [ "$overrides" = capi2032=n ]; then
    echo "== CAPI: the test double, controllers with $controllers B channels"
else
    echo "== CAPI: Wine's own CAPI2032.DLL"
fi

output=$(mktemp)
trap 'rm -f "$output"' EXIT
(cd "$folder" && KESTIN_CAPI_CHANNELS=$controllers WINEDLLOVERRIDES=$overrides \
    wine kestin_setup_host.exe "$key" >"$output" 2>/dev/null) &
host=$!
if [ -n "${KESTIN_IN_XVFB:-}" ]; then
    # Headless: take a picture of the dialog, then confirm it with Enter.
    caption="Kestin NDIS WAN CAPI Driver Properties"
    if window=$(timeout 60 xdotool search --sync --onlyvisible --name "$caption" | head -n 1); then
        sleep 1
        picture=build/demo-dialog.png
        eval "$(xdotool getwindowgeometry --shell "$window")"
        import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$picture"
        echo "== the dialog, as shown on the private display: $PWD/$picture"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 3)) key Return
    else
        echo "== no dialog came up (a lone primary-rate controller is saved without one)"
    fi
else
    echo "== the dialog is on $DISPLAY: choose the controller and MSNs, then OK or Cancel"
fi
status=0
wait "$host" || status=$?
echo "== setup host (exit status $status)"
tr -d '\r' <"$output"
show "after"
wineserver -k 2>/dev/null || true

#!/usr/bin/env bash
# The main job: the driver's setup calling PropertiesDialog on a sample adapter key.
#   bash scripts/demo.sh [--controllers N,N,...] [--fault MODE] [--double | --remote HOST PORT | --system-capi]
# Seeds HKLM\SYSTEM\CurrentControlSet\Services\KestinWan1\Parameters in the project's wine prefix,
# makes a CAPI available and runs the setup host on the key. By default that is the real stack: Wine's
# CAPI2032.DLL, the CAPI 2.0 library's rcapi module and the project's remote-CAPI controller emulator
# with controllers of the listed B-channel counts (2,30), misbehaving as --fault says (silent, slow:S,
# drop-after:N, info:V, cut-short; see tests/capi_server/rcapi_emulator.py). --double uses the CAPI
# test double instead, --remote a remote-CAPI server of yours, --system-capi this machine's own CAPI 2.0
# configuration. With
# $DISPLAY the dialog is yours to use; without one it runs on a private Xvfb display, a screenshot is
# saved, the dialog is confirmed (and cancelled if OK leaves it open), and every notice is answered and
# its text printed. The keys are printed before and after. The dialog and its notices speak the
# language of the locale (LANG=de_DE.UTF-8: German). KESTIN_WINEPREFIX names another wine prefix than the
# project's (build/win32/wine-prefix).
set -eu
cd "$(dirname "$0")/.."
arguments=("$@")
controllers=2,30
fault=none
capi=emulator
while [ $# -gt 0 ]; do
    case $1 in
        --controllers) controllers=$2; shift 2 ;;
        --fault) fault=$2; shift 2 ;;
        --double) capi=double; shift ;;
        --remote) capi=remote; remote_host=$2; remote_port=$3; shift 3 ;;
        --system-capi) capi=system; shift ;;
        *) echo "usage: $0 [--controllers N,N,...] [--fault MODE] [--double | --remote HOST PORT | --system-capi]" >&2; exit 2 ;;
    esac
done

if [ -z "${KESTIN_IN_XVFB:-}" ]; then
    bash scripts/setup.sh
    echo "Building..."
    bash scripts/build.sh >/dev/null
    if [ -z "${DISPLAY:-}" ]; then
        exec env KESTIN_IN_XVFB=1 bash scripts/with-display.sh --screen 1024x768x24 bash "$0" ${arguments[@]+"${arguments[@]}"}
    fi
fi

export WINEPREFIX=${KESTIN_WINEPREFIX:-$PWD/build/win32/wine-prefix} WINEDEBUG=-all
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

run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
. tests/capi_server/emulator.sh
folder=build/win32/demo-platform-capi
overrides=capi2032=b
case $capi in
    emulator)
        start_emulator "$controllers" "$run" --fault "$fault" || exit 1
        trap 'stop_emulator; rm -rf "$run"' EXIT
        export HOME=$run/home
        echo "== CAPI: Wine's CAPI2032.DLL and the CAPI 2.0 library, reaching the remote-CAPI controller"
        echo "   emulator on 127.0.0.1:$EMULATOR_PORT (controllers with $controllers B channels, fault: $fault)" ;;
    double)
        folder=build/win32/demo
        overrides=capi2032=n
        echo "== CAPI: the project's test double (controllers with $controllers B channels)" ;;
    remote)
        mkdir -p "$run/home"
        printf 'REMOTE rcapi %s %s\n' "$remote_host" "$remote_port" >"$run/home/.capi20rc"
        export HOME=$run/home
        echo "== CAPI: Wine's CAPI2032.DLL and the CAPI 2.0 library, reaching $remote_host:$remote_port" ;;
    system)
        echo "== CAPI: Wine's CAPI2032.DLL and this machine's CAPI 2.0 configuration (~/.capi20rc or /etc/capi20.conf)" ;;
esac

output=$run/host-output
host_command=(wine kestin_setup_host.exe "$key")
if [ -n "${KESTIN_IN_XVFB:-}" ]; then
    # Nobody is at this screen: the notices are read and answered; their texts follow the host's output.
    host_command=(wine kestin_notice_answerer.exe kestin_setup_host.exe "$key")
fi
(cd "$folder" && KESTIN_CAPI_CHANNELS=$controllers WINEDLLOVERRIDES=$overrides \
    "${host_command[@]}" >"$output" 2>/dev/null) &
host=$!
if [ -n "${KESTIN_IN_XVFB:-}" ]; then
    # Headless: take a picture of the dialog, then confirm it with Enter. A notice carries the dialog's
    # caption too, but it is answered at once: only a window still there a second later is the dialog.
    # Its caption in English or in German, as the locale has it.
    caption="Kestin NDIS WAN CAPI Driver Properties|Eigenschaften des Kestin NDIS WAN CAPI-Treibers"
    window=
    while [ -z "$window" ] && kill -0 "$host" 2>/dev/null; do
        window=$(xdotool search --onlyvisible --name "$caption" 2>/dev/null | head -n 1 || true)
        if [ -z "$window" ]; then
            sleep 0.2
        else
            sleep 1
            xdotool getwindowname "$window" >/dev/null 2>&1 || window=
        fi
    done
    if [ -n "$window" ]; then
        picture=build/demo-dialog.png
        eval "$(xdotool getwindowgeometry --shell "$window")"
        import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$picture"
        echo "== the dialog, as shown on the private display: $PWD/$picture"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 3)) key Return
        # OK waits five seconds at most for CAPI. A dialog that OK leaves open is cancelled, as an
        # administrator would: its controller's B channels are not known, or now put it in the other
        # class (a server of yours, --remote or --system-capi, reconfigured while the dialog was up).
        # The emulator's fault modes never lead there: the stored controller's count, learned as the
        # dialog opened, stands at OK when the emulator no longer answers.
        for _ in $(seq 100); do
            kill -0 "$host" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$host" 2>/dev/null && xdotool getwindowname "$window" >/dev/null 2>&1; then
            echo "== OK left the dialog open: cancelled"
            xdotool key Escape
        fi
    else
        echo "== no dialog came up (a lone primary-rate controller is saved without one; a CAPI that does"
        echo "   not answer is told in a notice)"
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
if [ "$capi" = emulator ]; then
    stop_emulator
    echo "== what the remote-CAPI controller emulator received"
    cat "$run/log"
fi

#!/usr/bin/env bash
# Takes the picture of the dialog shown in the README: two controllers (2 and 30 B channels), the first
# selected, MSNs filled in, the hint for the first field, on a private Xvfb display, in the language of
# the locale.
#   bash scripts/screenshot.sh [output.png]                              (default docs/msn-dialog.png)
#   LANG=de_DE.UTF-8 bash scripts/screenshot.sh docs/msn-dialog-de.png   (the German one)
set -eu
cd "$(dirname "$0")/.."
output=${1:-docs/msn-dialog.png}
if [ -z "${KESTIN_IN_XVFB:-}" ]; then
    bash scripts/setup.sh
    bash scripts/build.sh >/dev/null
    exec env KESTIN_IN_XVFB=1 bash scripts/with-display.sh --screen 1024x768x24 bash "$0" "$@"
fi
folder=build/win32/tests/win32/dialog
log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd "$folder" && KESTIN_LANG=${LANG:-C.UTF-8} WINEDLLOVERRIDES=capi2032=n KESTIN_CAPI_CHANNELS=2,30 \
    ../../../wine-run kestin_dialog_host.exe 2 1 5551234 5551235 5551236 "" >"$log" 2>/dev/null) &
host=$!
for _ in $(seq 300); do
    grep -q '^ready' "$log" && break
    sleep 0.1
done
sleep 1  # let the first paint finish
read -r x y w h < <(tr -d '\r' <"$log" | awk '$1 == "dialog" { print $3, $4, $5, $6 }')
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$output"
xdotool key Escape
wait "$host" || true
echo "wrote $output (${w}x${h})"

#!/usr/bin/env bash
# Drives the MSN dialog through real X input: xdotool clicks into a field and types, Tab moves the focus
# and the hint follows, Enter confirms; Escape cancels.
#   bash x_input_test.sh <wine-run> <folder of kestin_dialog_host.exe and kestinwanpe.dll>
set -u
wine_run=$1
folder=$2
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() { echo "FAILED: $*"; failed=1; }

# start_host ARGS...: shows the dialog in the background and waits until it is up.
start_host() {
    (cd "$folder" && WINEDLLOVERRIDES=capi2032=n KESTIN_CAPI_CHANNELS=2,2 \
        "$wine_run" kestin_dialog_host.exe "$@" >"$work/raw" 2>"$work/err") &
    host=$!
    for _ in $(seq 300); do
        tr -d '\r' <"$work/raw" >"$work/out"
        grep -q '^ready$' "$work/out" && return 0
        sleep 0.1
    done
    fail "the dialog did not come up"; cat "$work/err"; return 1
}

finish_host() {
    for _ in $(seq 100); do
        kill -0 "$host" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$host" 2>/dev/null; then
        fail "the dialog did not close"; kill "$host"
    fi
    wait "$host"
    tr -d '\r' <"$work/raw" >"$work/out"
}

centre_of() {
    awk -v id="$1" '$1 == "control" && $2 == id { print int($3 + $5 / 2), int($4 + $6 / 2) }' "$work/out"
}

expect_line() {
    grep -qxF -- "$1" "$work/out" || fail "no line '$1'"
}

# expect_in_order LINE...: the lines appear in this order.
expect_in_order() {
    local last=0 line number
    for line in "$@"; do
        number=$(grep -nxF -- "$line" "$work/out" | cut -d: -f1 | awk -v after="$last" '$1 > after { print; exit }')
        if [ -z "$number" ]; then
            fail "no line '$line' after line $last"
            return
        fi
        last=$number
    done
}

hint_out() { echo "hint Enter the MSN for outgoing calls on B channel $1 of Controller 1.\\nIf no MSN is specified, the first MSN from the assigned block will be used."; }
hint_in() { echo "hint Enter the MSN for incoming calls on B channel $1 of Controller 1.\\nIf no MSN is specified, incoming data calls will be signaled to all MSNs."; }

echo "== typing, Tab and Enter"
if start_host 2 1 "" "" "" ""; then
    # shellcheck disable=SC2046
    xdotool mousemove $(centre_of 1000) click 1
    sleep 0.3
    xdotool type --delay 80 "12a3"   # the outgoing field takes digits only
    xdotool key Tab
    xdotool type --delay 80 "4;5x6"  # the incoming field takes any text
    xdotool key Tab
    xdotool type --delay 80 "789"
    xdotool key Return
    finish_host
    # The dialog gives the first field the focus as it opens; the hint is there before the dialog is active.
    expect_line "focus 1000"
    expect_in_order "$(hint_out 1)" "focus 1030" "$(hint_in 1)" "focus 1001" "$(hint_out 2)"
    expect_line "result 1"
    expect_line "controller 1"
    expect_line "slot 0 '123'"
    expect_line "slot 1 '4;5x6'"
    expect_line "slot 2 '789'"
    expect_line "slot 3 ''"
fi

echo "== Escape cancels"
if start_host 2 2 5 6 7 8; then
    # shellcheck disable=SC2046
    xdotool mousemove $(centre_of 1031) click 1
    sleep 0.3
    xdotool type --delay 80 "999"
    xdotool key Escape
    finish_host
    expect_line "result 2"
    expect_line "controller 2"
    expect_line "slot 3 '8'"
fi

if [ $failed -ne 0 ]; then
    echo "X input test failed"
    exit 1
fi
echo "X input test passed"

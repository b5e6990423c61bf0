#!/usr/bin/env bash
# Drives the MSN dialog through real X input: xdotool clicks into a field and types, Tab moves the focus
# and the hint follows, Enter confirms; Escape cancels. Then a table of list actions: the dialog's state
# always follows the selection that stands, and OK saves only a controller the list offers.
#   bash x_input_test.sh <wine-run> <folder of kestin_dialog_host.exe and kestinwanpe.dll>
set -u
wine_run=$1
folder=$2
if [ -z "${DISPLAY:-}" ]; then
    exec bash "$(dirname "$0")/../../../scripts/with-display.sh" bash "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() { echo "FAILED: $*"; failed=1; }

# start_host ARGS...: shows the dialog in the background (B channels of the controllers: $channels)
# and waits until it is up.
channels=2,2
start_host() {
    (cd "$folder" && WINEDLLOVERRIDES=capi2032=n KESTIN_CAPI_CHANNELS=$channels \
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

# list_lines: how many times the host has seen the controller list drop down or close.
list_lines() {
    tr -d '\r' <"$work/raw" | grep -cE '^list (open|closed)$'
}

# act ACTION...: click:ID, wheel:ID (one notch down over the control), key:KEYS, type:TEXT. A click on
# the controller list waits until the list has dropped down or closed: a key sent sooner would go to
# the closed list and choose at once.
act() {
    local action before
    for action in "$@"; do
        case $action in
            click:1035)
                before=$(list_lines)
                # shellcheck disable=SC2046
                xdotool mousemove $(centre_of 1035) click 1
                for _ in $(seq 100); do
                    [ "$(list_lines)" -gt "$before" ] && break
                    sleep 0.05
                done
                [ "$(list_lines)" -gt "$before" ] || fail "the list neither dropped down nor closed" ;;
            # shellcheck disable=SC2046
            click:*) xdotool mousemove $(centre_of "${action#click:}") click 1 ;;
            # shellcheck disable=SC2046
            wheel:*) xdotool mousemove $(centre_of "${action#wheel:}") click 5 ;;
            key:*) xdotool key "${action#key:}" ;;
            type:*) xdotool type --delay 80 "${action#type:}" ;;
        esac
        sleep 0.3
    done
}

# The state lines: "state ok=<OK enabled> msn=<MSN fields enabled> selection=<entry> focus=<control>".
# row NAME CHANNELS "HOST ARGUMENTS" "ACTIONS" "STATES IN ORDER" "FINAL LINES": the actions, then Escape
# for a dialog still open; the states must appear in this order, the final lines at the end.
row() {
    local name=$1 args actions states finals line
    channels=$2
    read -r -a args <<<"$3"
    read -r -a actions <<<"$4"
    IFS='|' read -r -a states <<<"$5"
    IFS='|' read -r -a finals <<<"$6"
    echo "== $name"
    start_host "${args[@]}" || return
    act "${actions[@]}"
    kill -0 "$host" 2>/dev/null && xdotool key Escape
    finish_host
    expect_in_order "${states[@]}"
    # Opened with the focus on the list or elsewhere, the dialog has the keyboard and looks it.
    for line in "caption active" "${finals[@]}"; do
        expect_line "$line"
    done
}

# Closing the list with a click goes back to the selection it had, without a selection change.
row "a list whose stored controller does not exist, browsed and closed without a choice" 2,2 "2 5 5 6 7 8" \
    "click:1035 key:Down click:1035 key:Return" \
    "state ok=1 msn=1 selection=0 focus=1035|state ok=0 msn=1 selection=-1 focus=1035" \
    "result 2|controller 5"
row "from a basic-rate controller browsed to a primary-rate one, closed without a choice" 2,30 "2 1 x x x x" \
    "click:1035 key:Down click:1035 click:1000 type:12 key:Return" \
    "state ok=1 msn=0 selection=1 focus=1035|state ok=1 msn=1 selection=0 focus=1035" \
    "result 1|controller 1|slot 0 'x12'"
row "from a primary-rate controller browsed to a basic-rate one, closed without a choice" 2,30 "2 2 x x x x" \
    "click:1035 key:Up click:1035 key:Return" \
    "state ok=1 msn=1 selection=0 focus=1035|state ok=1 msn=0 selection=1 focus=1035" \
    "result 1|controller 2|slot 0 'x'"
# The wheel over the list changes the controller while the caret is in an MSN field: the field is
# disabled, the focus goes to the list, and the keyboard still works there.
row "the wheel past a primary-rate controller while an MSN field has the focus" 2,30,2 "3 1 x x x x" \
    "click:1000 wheel:1035 key:Down key:Return" \
    "state ok=1 msn=1 selection=0 focus=1000|state ok=1 msn=0 selection=1 focus=1035|state ok=1 msn=1 selection=2 focus=1035" \
    "result 1|controller 3"

if [ $failed -ne 0 ]; then
    echo "X input test failed"
    exit 1
fi
echo "X input test passed"

#!/usr/bin/env bash
# scripts/demo.sh with nobody at the screen, in each fault mode of the remote-CAPI controller emulator:
# every run ends by itself within a bound, with the result the CAPI's behaviour calls for, and prints
# the text of every notice it answered. In English, and in German under a German locale.
#   bash demo_test.sh PREFIX      (a wine prefix of its own: the demo stops its wineserver)
set -u
cd "$(dirname "$0")/../../.."
prefix=$1
failed=0
silent="notice: Kestin NDIS WAN CAPI Driver Properties: The CAPI 2.0 library does not answer, so the ISDN-Controllers cannot be configured now. Nothing was changed."
silent_german="notice: Eigenschaften des Kestin NDIS WAN CAPI-Treibers: Die CAPI 2.0-Bibliothek antwortet nicht, daher können die ISDN-Controller jetzt nicht eingerichtet werden. Es wurde nichts geändert."
language=C.UTF-8

# check MODE RESULT [NOTICE]: the demo in fault mode MODE, in the locale $language, gives RESULT and
# shows NOTICE (or none).
check() {
    local mode=$1 result=$2 notice=${3:-} output status
    output=$(timeout 120 env -u DISPLAY -u LC_ALL -u LC_MESSAGES -u LC_CTYPE LANG=$language KESTIN_IN_XVFB=1 \
        KESTIN_WINEPREFIX="$prefix" bash scripts/with-display.sh --screen 1024x768x24 \
        bash scripts/demo.sh --fault "$mode" 2>&1)
    status=$?
    local problem=
    if [ $status -eq 124 ]; then
        problem="did not end within 120 s"
    elif [ $status -ne 0 ]; then
        problem="ended with status $status"
    elif ! grep -qxF "result text: \"$result\"" <<<"$output"; then
        problem="no result \"$result\""
    elif [ -n "$notice" ] && ! grep -qxF "$notice" <<<"$output"; then
        problem="the notice was not printed"
    elif [ -z "$notice" ] && grep -q '^notice: ' <<<"$output"; then
        problem="a notice nobody expected"
    elif ! grep -q '^== after' <<<"$output"; then
        problem="the keys after the call were not printed"
    fi
    if [ -n "$problem" ]; then
        echo "FAILED: --fault $mode ($language): $problem"
        printf '%s\n' "$output" | sed 's/^/    /'
        failed=1
    else
        echo "passed: --fault $mode ($language)"
    fi
}

bash scripts/wine-prefix.sh "$prefix" || exit 1
check none ""
check slow:1 ""
check silent "CANCEL" "$silent"
check slow:6 "CANCEL" "$silent"
# An error answer is an answer: the controllers count as basic rate.
check drop-after:1 ""
check drop-after:2 ""
check info:0x1109 ""
check cut-short ""
# The German dialog is found, confirmed and saved; the German notice is printed as the terminal shows it.
language=de_DE.UTF-8
check none ""
check silent "CANCEL" "$silent_german"

if [ $failed -ne 0 ]; then
    echo "demo test failed"
    exit 1
fi
echo "demo test passed"

#!/usr/bin/env bash
# Runs a command against the real CAPI stack: Wine's builtin CAPI2032.DLL, the CAPI 2.0 library's rcapi
# module, and the remote-CAPI controller emulator on 127.0.0.1.
#   with_emulator.sh (--channels 2,30 | --gone) [--fault MODE | --faults] [--expect TEXT]... -- COMMAND...
# Starts the emulator (with --gone it is started and stopped at once, so that nothing answers on its
# port), writes .capi20rc into a HOME of this run only, runs COMMAND with that HOME and the builtin
# CAPI2032.DLL, stops the emulator by its process id, prints its log and checks that the log holds
# every --expect text. --fault gives the emulator a fault mode for every connection; with --faults the
# command chooses the mode of each new connection by writing it into the file named in
# KESTIN_CAPI_FAULT_FILE.
set -u
here=$(cd "$(dirname "$0")" && pwd)
channels=
gone=0
faults=0
emulator_options=()
expects=()
while [ $# -gt 0 ]; do
    case $1 in
        --channels) channels=$2; shift 2 ;;
        --gone) gone=1; channels=2; shift ;;
        --fault) emulator_options+=(--fault "$2"); shift 2 ;;
        --faults) faults=1; shift ;;
        --expect) expects+=("$2"); shift 2 ;;
        --) shift; break ;;
        *) echo "with_emulator.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[ -n "$channels" ] && [ $# -gt 0 ] || { echo "usage: with_emulator.sh (--channels LIST | --gone) -- COMMAND..." >&2; exit 2; }

run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
. "$here/emulator.sh"
if [ $faults -eq 1 ]; then
    emulator_options+=(--fault-file "$run/fault")
    export KESTIN_CAPI_FAULT_FILE=$run/fault
fi
start_emulator "$channels" "$run" ${emulator_options[@]+"${emulator_options[@]}"} || exit 1
[ $gone -eq 1 ] && stop_emulator

HOME=$run/home WINEDLLOVERRIDES=capi2032=b "$@"
status=$?
stop_emulator
echo "== emulator log"
cat "$run/log"
for text in "${expects[@]}"; do
    if ! grep -qF -- "$text" "$run/log"; then
        echo "FAILED: the emulator log has no '$text'"
        status=1
    fi
done
exit $status

#!/usr/bin/env bash
# Runs a command on a private X display (Xvfb), so that its windows never reach the desktop you work
# on: the one place the project starts one.
#   bash scripts/with-display.sh [--screen WIDTHxHEIGHTxDEPTH] COMMAND...
set -eu
screen=1280x1024x24
if [ "${1:-}" = --screen ]; then
    screen=$2
    shift 2
fi
exec xvfb-run -a -s "-screen 0 $screen" "$@"

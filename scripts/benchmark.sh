#!/usr/bin/env bash
# Prints the benchmark figures (see tests/win32/benchmark.cpp), on a private Xvfb display.
set -eu
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh >/dev/null
cd build/win32/benchmark
WINEDLLOVERRIDES=capi2032=n KESTIN_WINEPREFIX="$PWD/../wine-prefix-without-capi" KESTIN_WINEPREFIX_MODE=--without-capi \
    xvfb-run -a -s "-screen 0 1280x1024x24" ../wine-run kestin_benchmark.exe | tr -d '\r'

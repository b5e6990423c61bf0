#!/usr/bin/env bash
# Prints the benchmark figures (see tests/win32/hosts/benchmark.cpp), on a private Xvfb display.
set -eu
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh >/dev/null
cd build/win32/benchmark
WINEDLLOVERRIDES=capi2032=n KESTIN_WINEPREFIX="$PWD/../wine-prefix-without-capi" KESTIN_WINEPREFIX_MODE=--without-capi \
    bash ../../../scripts/with-display.sh ../wine-run kestin_benchmark.exe | tr -d '\r'

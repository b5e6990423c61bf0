#!/usr/bin/env bash
# Installs what is missing, builds both trees and runs every test in one ctest run, on a private X
# display (the dialog tests never touch the desktop you work on).
set -eu
cd "$(dirname "$0")/.."
if [ -z "${KESTIN_IN_XVFB:-}" ]; then
    bash scripts/setup.sh
    exec env KESTIN_IN_XVFB=1 bash scripts/with-display.sh bash "$0" "$@"
fi

bash scripts/build.sh
# The wine prefixes are made before the tests start, so that no test waits for one while it holds a
# resource the others need. Wine takes only absolute prefix paths.
makers=()
for prefix in "wine-prefix" "wine-prefix-no-display" "wine-prefix-without-capi --without-capi" \
    "wine-prefix-nt40 --without-capi --nt40" "wine-prefix-faults --without-capi" "wine-prefix-demo" \
    "wine-prefix-dpi96 --dpi 96" "wine-prefix-dpi120 --dpi 120" "wine-prefix-dpi144 --dpi 144" \
    "wine-prefix-language"; do
    # shellcheck disable=SC2086
    bash scripts/wine-prefix.sh "$PWD"/build/win32/$prefix &
    makers+=($!)
done
for maker in "${makers[@]}"; do
    wait "$maker" || { echo "a wine prefix could not be made" >&2; exit 1; }
done
# A wineserver ends a few seconds after its last program; a program starting just then loses its
# connection ("recvmsg: Connection reset by peer"). Each prefix's server stays up until the tests end.
# A server still up from a run that was stopped part-way is kept as it is.
for prefix in build/win32/wine-prefix*/; do
    WINEPREFIX="$PWD/$prefix" wineserver -p </dev/null >/dev/null 2>&1 || true
done
# One run over both trees, so that one summary closes it.
printf 'subdirs("native")\nsubdirs("win32")\n' > build/CTestTestfile.cmake
status=0
(cd build && ctest -j2 --output-on-failure "$@") || status=$?
for prefix in build/win32/wine-prefix*/; do
    [ -d "$prefix" ] && WINEPREFIX="$PWD/$prefix" wineserver -k 2>/dev/null || true
done
exit $status

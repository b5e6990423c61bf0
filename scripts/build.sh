#!/usr/bin/env bash
# Configures and builds both trees (CMakePresets.json): build/native (platform-free code, sanitizers,
# fuzzer) and build/win32 (kestinwanpe.dll, test doubles and the tests that run under wine).
set -eu
cd "$(dirname "$0")/.."
for preset in native win32; do
    # Configured once from its preset; a build re-runs CMake by itself whenever a CMake file changed
    # (configuring again would name the toolchain again, which CMake uses only the first time).
    [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done
